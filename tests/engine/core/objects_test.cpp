// Finding, cloning, weak references, destruction and the lifecycle order.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/reflect_codecs.h"
#include "support/test_types.h"
#include "tests/engine/core/probe.h"

namespace sl::test {

// The local static is built on first use, so a probe can write to it without depending on the
// order in which source files are initialised. Callers get a reference to the one list, and
// entries stay from test to test until somebody clears it.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

SL_REGISTER(Probe)
// Fixture scenes name it.
[[maybe_unused]] const bool probe_listed = test::list_test_type<Probe>();

// These strings are the names that scene files, messages and start_routine use, so renaming one
// breaks the fixtures and tests that spell it. saw_last and awake_position are not listed, because
// they are results that awake writes and tests read directly.
void Probe::reflect(TypeBuilder<Probe>& t) {
  t.field("link", &Probe::link);
  t.field("peer", &Probe::peer);
  t.field("links", &Probe::links);
  t.field("speed", &Probe::speed);
  t.field("period", &Probe::period);
  t.field("count", &Probe::count);
  t.field("look_for", &Probe::look_for);
  t.message("kill_self", &Probe::kill_self);
  t.message("kill_link", &Probe::kill_link);
  t.message("hit", &Probe::hit);
  t.message("tick", &Probe::tick);
  t.routine("blink", &Probe::blink);
  t.routine("count_frames", &Probe::count_frames);
}

// Position and lookup are recorded at the moment of waking, since both may differ by the time a
// test looks. With an empty look_for the search is skipped and saw_last stays as it was, false by
// default, so it says something only for probes that were given a path.
void Probe::awake() {
  note("awake");
  awake_position = transform().position();
  if (!look_for.empty()) saw_last = world().find_path(look_for) != nullptr;
}

// The loop has no exit of its own. It ends when the world drops the routine, which the tests bring
// about by destroying or deactivating its object.
Routine Probe::blink() {
  for (;;) {
    tick();
    co_await wait(period);
  }
}

// The wait follows each tick, so the routine still lasts one more frame after its last tick. With
// frames at 0 or below it finishes without ticking.
Routine Probe::count_frames(int frames) {
  for (int i = 0; i < frames; ++i) {
    tick();
    co_await next_frame();
  }
}

namespace {

// Creates one child with a Probe in its first update.
class Spawner : public Behaviour {
  SL_COMPONENT(Spawner, Behaviour)

 public:
  // Without this flag each update would add another object, and the journal comparison over two
  // steps expects the entries of exactly one.
  bool spawned = false;
  void update() override {
    if (spawned) return;
    spawned = true;
    SceneObject& o = world().create_object("Spawned");
    // Adding the component runs awake and enable at once, so both are in the journal before this
    // update returns. Start has to wait for the next frame.
    o.add_component<Probe>();
  }
};

// Paths are used instead of names because siblings can share a name: Squad/Soldier and
// Squad/Soldier#3 would both read as Soldier in a failed comparison.
std::vector<std::string> names(const std::vector<SceneObject*>& objects, const World& w) {
  std::vector<std::string> out;
  for (SceneObject* o : objects) out.push_back(w.path_of(*o));
  return out;
}

// Journal entries that start with `prefix`, in order.
std::vector<std::string> entries(const std::string& prefix) {
  // The match is plain text, so callers include the dot: "A" would also collect the entries of A2,
  // while "A." does not.
  std::vector<std::string> out;
  for (auto& e : journal())
    if (e.starts_with(prefix)) out.push_back(e);
  return out;
}

// Gives the position of the first exact match. A missing entry gives -1, which is below every real
// position, so an order check also needs proof from elsewhere that its earlier entry exists.
long index_of(const std::string& entry) {
  auto it = std::find(journal().begin(), journal().end(), entry);
  return it == journal().end() ? -1 : long(it - journal().begin());
}

}  // namespace

SL_REGISTER(Spawner)

namespace {

// ---- finding

class Finding : public testing::Test {
 protected:
  void SetUp() override {
    // Clearing comes before the load because waking a scene can write to the journal. This way old
    // entries go and new ones stay.
    journal().clear();
    w.load("core_find");
  }
  TestWorld w;
};

// Names need not be unique here: several objects are called Soldier and find gives the first.
// Hidden is inactive and Eye sits below it, so both count as not found, although a path lookup
// does reach them.
TEST_F(Finding, ByNameAndTagSeeActiveObjectsOnly) {
  struct Case {
    const char* name;
    const char* found;  // path, or "" for none
  };
  const Case by_name[] = {{"Soldier", "Squad/Soldier"}, {"Hat", "Squad/Soldier#3/Head/Hat"}, {"Hidden", ""}, {"Eye", ""}, {"Nobody", ""}};
  for (const auto& c : by_name) {
    SceneObject* o = w->find(c.name);
    EXPECT_EQ(o ? w->path_of(*o) : "", c.found) << c.name;
  }
  const Case by_tag[] = {{"enemy", "Squad/Soldier"}, {"loot", "Squad/Soldier#3/Head/Hat"}, {"weapon", ""}};
  for (const auto& c : by_tag) {
    SceneObject* o = w->find_with_tag(c.name);
    EXPECT_EQ(o ? w->path_of(*o) : "", c.found) << c.name;
  }
}

TEST_F(Finding, AllWithTagInCreationOrder) {
  EXPECT_EQ(names(w->find_all_with_tag("enemy"), *w), (std::vector<std::string>{"Squad/Soldier", "Squad/Soldier#3", "Sniper"}));

  // Reparenting changes the hierarchy but not the creation order; later objects come last.
  SceneObject* sniper = w->find("Sniper");
  sniper->transform().set_parent(&w->find("Squad")->transform());
  w->create_object("Late").set_tag("enemy");
  w->find_path("Hidden")->set_active(true);
  // Sniper keeps its third place although its path is now Squad/Sniper. Hidden and Eye appear
  // where their creation puts them, before Late, even though they became active after Late was
  // made.
  EXPECT_EQ(names(w->find_all_with_tag("enemy"), *w),
            (std::vector<std::string>{"Squad/Soldier", "Squad/Soldier#3", "Squad/Sniper", "Hidden", "Hidden/Eye", "Late"}));
}

// The number after # counts siblings of the same name from 1, so Soldier#2 is the second one, and
// path_of leaves the number off for the first. A number of 0 or one past the last sibling finds
// nothing.
TEST_F(Finding, ByChildPathIncludesInactive) {
  struct Case {
    const char* path;
    bool found;
    const char* back;  // path_of the result
  };
  const Case cases[] = {
      {"Squad", true, "Squad"},
      {"Squad/Soldier", true, "Squad/Soldier"},
      {"Squad/Soldier#2", true, "Squad/Soldier#2"},  // inactive
      {"Squad/Soldier#3/Head/Hat", true, "Squad/Soldier#3/Head/Hat"},
      {"Hidden/Eye", true, "Hidden/Eye"},  // under an inactive root
      {"Squad/Soldier#4", false, ""},
      {"Squad/Soldier#0", false, ""},
      {"Squad/Nobody", false, ""},
      {"Nobody", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SceneObject* o = w->find_path(c.path);
    ASSERT_EQ(o != nullptr, c.found) << c.path;
    if (o) {
      EXPECT_EQ(w->path_of(*o), c.back);
    }
  }
  // The same path resolves below any transform.
  Transform* head = w->find_path("Squad")->transform().find("Soldier#3/Head");
  ASSERT_NE(head, nullptr);
  // Addresses are compared, so both routes must end at the same transform and not just at one with
  // an equal name.
  EXPECT_EQ(head->find("Hat"), &w->find_path("Squad/Soldier#3/Head/Hat")->transform());
}

TEST_F(Finding, ByComponentTypeSkipsInactiveObjects) {
  // Eye's probe is inactive; Crate's is disabled but its object is active.
  std::vector<Probe*> probes = w->find_components<Probe>();
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0]->name(), "Crate");
  // The single lookup must agree with the first entry of the full list.
  EXPECT_EQ(w->find_component<Probe>(), probes[0]);
  EXPECT_EQ(w->find_component<Recorder>()->name(), "Sniper");
  // The argument decides whether inactive objects are searched. Hidden is inactive, so its child's
  // probe is reached only with true.
  EXPECT_NE(w->find_path("Hidden")->get_component_in_children<Probe>(true), nullptr);
  EXPECT_EQ(w->find_path("Hidden")->get_component_in_children<Probe>(false), nullptr);
}

// ---- cloning

void expect_near(const Vec3& a, const Vec3& b) {
  // A distance cannot be negative, so this one check bounds the error on all three axes together.
  // The point printed on failure is the actual one, a.
  EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-5f) << a.x << "," << a.y << "," << a.z;
}

// Shows that a link leads into the given tree and not to the template or to another copy.
// ASSERT_TRUE returns from this helper alone, so a null link is never dereferenced here, but the
// calling test goes on.
void expect_points_into(const Probe& p, SceneObject& root, const World& w) {
  ASSERT_TRUE(p.link);
  EXPECT_TRUE(p.link->transform().is_child_of(root.transform())) << w.path_of(*p.link);
}

// Two clones are made so that each can be checked against its own tree and then against the other.
// A link left on the template, or shared between the clones, fails one of the two checks.
TEST(Cloning, ReferencesIntoTheTemplateFollowTheClone) {
  TestWorld w;
  SceneObject* t = w->load_template("core_rifle");
  ASSERT_NE(t, nullptr);
  // Loading a template by the same name again gives the same object, so this pointer can be
  // compared with the reference that the rifle holds.
  SceneObject* round = w->load_template("core_round");
  ASSERT_NE(round, nullptr);

  SceneObject* a = w->instantiate(*t);
  SceneObject* b = w->instantiate(*t);
  ASSERT_TRUE(a && b);
  for (SceneObject* c : {a, b}) {
    SCOPED_TRACE(w->path_of(*c));
    EXPECT_EQ(c->name(), "Rifle(Clone)");
    EXPECT_EQ(c->tag(), "weapon");
    EXPECT_EQ(c->transform().child(0)->object().name(), "Scope");  // only the root is renamed
    EXPECT_EQ(c->transform().find("Scope/Lens")->object().name(), "Lens");

    auto* p = c->get_component<Probe>();
    auto* scope_probe = c->transform().find("Scope")->object().get_component<Probe>();
    ASSERT_TRUE(p && scope_probe);
    EXPECT_EQ(p->link.get(), &c->transform().find("Scope/Lens")->object());
    EXPECT_EQ(p->peer.get(), scope_probe);
    ASSERT_EQ(p->links.size(), 3u);
    EXPECT_EQ(p->links[0].get(), &c->transform().find("Scope")->object());
    EXPECT_EQ(p->links[1].get(), &c->transform().find("Barrel")->object());
    EXPECT_EQ(p->links[2].get(), round);  // a reference to another template stays
    EXPECT_EQ(scope_probe->link.get(), &c->transform().find("Barrel")->object());
    EXPECT_FLOAT_EQ(scope_probe->speed, 2);
  }
  EXPECT_NE(a->get_component<Probe>()->link.get(), b->get_component<Probe>()->link.get());
  // The template itself is untouched, never runs and is never found.
  EXPECT_TRUE(t->get_component<Probe>()->link->is_template());
  EXPECT_FALSE(t->active_in_hierarchy());
  // The clones copy the tag from the template, so a count of 3 would mean that the template itself
  // had been found.
  EXPECT_EQ(w->find_all_with_tag("weapon").size(), 2u);
}

// The source here is a live scene object instead of a template, and the rule is the same. Links to
// Gun and Muzzle move to their counterparts in the copy, while links to Target keep the original
// object.
TEST(Cloning, ReferencesOutsideTheCopiedTreeStay) {
  TestWorld w;
  SceneObject& target = w->create_object("Target");
  SceneObject& gun = w->create_object("Gun");
  SceneObject& muzzle = w->create_object("Muzzle", &gun);
  auto* p = gun.add_component<Probe>();
  p->link = &target;
  p->links = {&muzzle, &gun, &target};

  SceneObject* copy = w->instantiate(gun, Vec3(0, 0, 5), quat_from_euler({0, 90, 0}));
  ASSERT_NE(copy, nullptr);
  auto* cp = copy->get_component<Probe>();
  expect_near(cp->awake_position, {0, 0, 5});  // placed before its first callback
  EXPECT_EQ(cp->link.get(), &target);
  EXPECT_EQ(cp->links[0].get(), &copy->transform().child(0)->object());
  EXPECT_EQ(cp->links[1].get(), copy);
  EXPECT_EQ(cp->links[2].get(), &target);
  EXPECT_NEAR(copy->transform().position().z, 5.0f, 1e-5f);
  // The child has no turn of its own, so its forward direction along x comes from the root's 90
  // degrees about y.
  EXPECT_NEAR(copy->transform().child(0)->forward().x, 1.0f, 1e-5f);

  // A clone of a clone is renamed once more and still points into itself.
  SceneObject* again = w->instantiate(*copy);
  // The suffix is added without regard to one already there: Gun, then Gun(Clone), then
  // Gun(Clone)(Clone).
  EXPECT_EQ(again->name(), "Gun(Clone)(Clone)");
  EXPECT_EQ(again->get_component<Probe>()->links[1].get(), again);
}

// R1 is placed with overrides and Rifle without, so the plain one serves as the control for what
// the template itself provides.
TEST(Cloning, PlacedTemplatesKeepTheirNameAndTakeOverrides) {
  TestWorld w;
  w.load("core_place");
  SceneObject* r1 = w->find_path("R1");
  SceneObject* plain = w->find_path("Rifle");
  ASSERT_TRUE(r1 && plain);
  auto* p = r1->get_component<Probe>();
  EXPECT_EQ(r1->get_components<Probe>().size(), 1u);  // overridden, not added twice
  EXPECT_EQ(p->count, 7);
  expect_points_into(*p, *r1, *w);
  EXPECT_EQ(p->link->tag(), "glass");
  EXPECT_NEAR(r1->transform().position().y, 2.0f, 1e-6f);
  EXPECT_FLOAT_EQ(r1->transform().find("Scope")->object().get_component<Probe>()->speed, 5);
  // Still 2, so the override to 5 changed R1 alone and did not write through to the template or to
  // its other copy.
  EXPECT_FLOAT_EQ(plain->transform().find("Scope")->object().get_component<Probe>()->speed, 2);
  expect_points_into(*plain->get_component<Probe>(), *plain, *w);

  auto* holder = w->find("Holder")->get_component<Probe>();
  // References from a scene object can reach inside a placed template, to an object here and to a
  // component on the next line.
  EXPECT_EQ(holder->link.get(), w->find_path("R1/Scope/Lens"));
  EXPECT_EQ(holder->peer.get(), w->find_path("Rifle/Scope")->get_component<Probe>());
  ASSERT_EQ(holder->links.size(), 3u);
  EXPECT_EQ(holder->links[0].get(), w->load_template("core_rifle"));
  EXPECT_EQ(holder->links[1].get(), w->find("Target"));
  // The null entry keeps its place in the list, which is why the size above is 3 and not 2.
  EXPECT_EQ(holder->links[2].get(), nullptr);
}

// ---- weak references and destruction

TEST(Destruction, RefsReadNullAfterTheFrameEnds) {
  TestWorld w;
  journal().clear();
  SceneObject& o = w->create_object("Doomed");
  SceneObject& child = w->create_object("Part", &o);
  auto* p = o.add_component<Probe>();
  // Only the root is destroyed by name. The refs to its child and its component show that the
  // whole tree goes with it.
  Ref<SceneObject> ro(&o), rc(&child);
  Ref<Probe> rp(p);

  w->destroy(o);
  w->destroy(o);  // twice is harmless
  EXPECT_TRUE(ro && rc && rp);  // still there for the rest of the frame
  EXPECT_TRUE(o.is_destroying());
  w.step();
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rp);
  EXPECT_EQ(rp, nullptr);
  // Two destroy calls, yet on_destroy runs once.
  EXPECT_EQ(entries("Doomed.destroy").size(), 1u);
  EXPECT_EQ(entries("Doomed.update").size(), 0u);  // destroyed before its first update ran
  EXPECT_TRUE(w->roots().empty());

  // A new object in the freed slot does not revive the old handle.
  SceneObject& fresh = w->create_object("Fresh");
  EXPECT_FALSE(ro);
  EXPECT_NE(Ref<SceneObject>(&fresh), ro);
}

TEST(Destruction, ComponentAloneAndWithADelay) {
  TestWorld w;
  SceneObject& o = w->create_object("O");
  Ref<Probe> p(o.add_component<Probe>());
  w->destroy(*p);
  EXPECT_EQ(o.get_component<Probe>(), nullptr);  // hidden at once
  w.step();
  EXPECT_FALSE(p);
  EXPECT_TRUE(o.components().empty());

  Ref<SceneObject> ro(&o);
  w->destroy(o, 0.5f);
  // The delay of 0.5 s equals 30 frames of 1/60 s. After 29 the object must still exist, and the
  // two further steps reach 31/60 s, past the limit by enough that rounding in the summed frame
  // times cannot decide the result.
  w.step(29);  // 29/60 s
  EXPECT_TRUE(ro);
  w.step(2);
  EXPECT_FALSE(ro);
}

// Takes raw pointers, so nothing tells the routine when the probe has gone. The flag lives in the
// test and not in the probe, because it has to be readable after the probe is destroyed.
Routine wait_then_touch(Probe* p, bool* resumed) {
  co_await wait(0.1f);
  *resumed = true;
  p->count = 99;  // would be a use after free if the routine outlived its object
}

// Covers three ways for a waiting routine to lose its owner: the object goes, the component alone
// goes, or an ancestor takes the object with it.
TEST(Destruction, WhileItsRoutineWaits) {
  enum How { object, component, parent };
  for (How how : {object, component, parent}) {
    SCOPED_TRACE(int(how));
    TestWorld w;
    SceneObject& root = w->create_object("Root");
    SceneObject& o = w->create_object("O", &root);
    auto* p = o.add_component<Probe>();
    bool resumed = false;
    p->start_routine(wait_then_touch(p, &resumed));
    // Confirms that the routine is waiting before anything is destroyed; otherwise an unset flag
    // at the end would prove nothing.
    EXPECT_EQ(w->running_routines(*p), 1);
    if (how == object) w->destroy(o);
    if (how == component) w->destroy(*p);
    if (how == parent) w->destroy(root);
    // Thirty frames are 0.5 s, well past the 0.1 s wait, so a surviving routine would have resumed
    // by now.
    w.step(30);
    EXPECT_FALSE(resumed);
  }
}

TEST(Destruction, DuringMessageDelivery) {
  // Parent and Child each point `link` at the other; Child carries two probes. Destruction waits
  // for the end of the frame, so every receiver present when the message went out still hears it.
  enum How { to_child, upwards_from_child, broadcast_from_parent };
  struct Case {
    const char* name;
    const char* message;
    How how;
    std::vector<std::string> heard;
    bool parent_survives;
  };
  const Case cases[] = {
      {"a handler destroys its own object", "kill_self", to_child, {"Child.kill_self", "Child.kill_self"}, true},
      {"a handler destroys the next receiver upwards", "kill_link", upwards_from_child,
       {"Child.kill_link", "Child.kill_link", "Parent.kill_link"}, false},
      {"a handler destroys the next receiver of a broadcast, which destroys the first", "kill_link", broadcast_from_parent,
       {"Parent.kill_link", "Child.kill_link", "Child.kill_link"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    journal().clear();
    SceneObject& parent = w->create_object("Parent");
    SceneObject& child = w->create_object("Child", &parent);
    auto* pp = parent.add_component<Probe>();
    auto* cp = child.add_component<Probe>();
    // This second probe has no link, so its kill_link only writes to the journal. It is the reason
    // Child appears twice in each expected list and leaves two destroy entries.
    child.add_component<Probe>();
    pp->link = &child;
    cp->link = &parent;
    Ref<SceneObject> rparent(&parent), rchild(&child);

    bool taken = false;
    switch (c.how) {
      case to_child: taken = w->send_message(child, c.message); break;
      case upwards_from_child: taken = w->send_message_upwards(child, c.message); break;
      case broadcast_from_parent: taken = w->broadcast_message(parent, c.message); break;
    }
    EXPECT_TRUE(taken);
    std::vector<std::string> heard;
    // Adding the probes already wrote awake and enable entries, so only the handler entries are
    // kept for the comparison.
    for (auto& e : journal())
      if (e.ends_with(".kill_self") || e.ends_with(".kill_link")) heard.push_back(e);
    EXPECT_EQ(heard, c.heard);

    w.step();
    EXPECT_FALSE(rchild);
    // In the kill_link rows both objects are marked, Parent by the first probe on Child and Child
    // by the probe on Parent. With kill_self nothing points at Parent, so it stays.
    EXPECT_EQ(bool(rparent), c.parent_survives);
    EXPECT_EQ(entries("Child.destroy").size(), 2u);  // once per component, destroyed twice or not
    EXPECT_EQ(entries("Parent.destroy").size(), c.parent_survives ? 0u : 1u);
  }
}

TEST(Destruction, SendingToAnObjectDestroyedThisFrameStillArrives) {
  TestWorld w;
  SceneObject& o = w->create_object("O");
  auto* r = o.add_component<Recorder>();
  w->destroy(o);
  // Being marked for destruction is not treated like being inactive: the object hears messages
  // until the step removes it, so r can still be read on the next line.
  EXPECT_TRUE(w->send_message(o, "ping"));
  EXPECT_EQ(r->heard, std::vector<std::string>{"ping"});
  Ref<SceneObject> ro(&o);
  w.step();
  EXPECT_FALSE(ro);
}

// ---- lifecycle and frame order

TEST(Lifecycle, AwakeAndEnableAtCreationStartBeforeFirstUpdate) {
  TestWorld w;
  journal().clear();
  SceneObject& o = w->create_object("P");
  o.add_component<Probe>();
  EXPECT_EQ(journal(), (std::vector<std::string>{"P.awake", "P.enable"}));
  // The frame length is spelled out because the exact list depends on it: 0.02 s gives one fixed
  // update, which runs after start and before update.
  w.step(1, 0.02f);
  EXPECT_EQ(journal(), (std::vector<std::string>{"P.awake", "P.enable", "P.start", "P.fixed", "P.update"}));
  w.step(1, 0.02f);
  EXPECT_EQ(entries("P.start").size(), 1u);
  EXPECT_EQ(entries("P.update").size(), 2u);
}

TEST(Lifecycle, ObjectMadeDuringUpdateStartsBeforeItsFirstUpdate) {
  TestWorld w;
  journal().clear();
  // Spawner itself writes nothing to the journal, so all the entries below belong to the object it
  // makes.
  w->create_object("Maker").add_component<Spawner>();
  w.step(1, 0.02f);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Spawned.awake", "Spawned.enable"}));  // no update in the frame it was made
  w.step(1, 0.02f);
  EXPECT_EQ(journal(), (std::vector<std::string>{"Spawned.awake", "Spawned.enable", "Spawned.start", "Spawned.fixed", "Spawned.update"}));
}

TEST(Lifecycle, DisablingABehaviourStopsItsUpdatesNotItsRoutines) {
  TestWorld w;
  journal().clear();
  SceneObject& o = w->create_object("P");
  auto* p = o.add_component<Probe>();
  // 1000 frames are far more than the 6 steps taken here, so the routine cannot run out and be
  // mistaken for one that was stopped.
  p->start_routine("count_frames", 1000);
  w.step(2);
  // Read from the probe instead of assumed, so the check does not depend on whether starting a
  // routine ticks at once.
  int ticks = p->count;
  p->set_enabled(false);
  p->set_enabled(false);  // no second on_disable
  size_t updates = entries("P.update").size();
  w.step(3);
  EXPECT_EQ(entries("P.update").size(), updates);
  EXPECT_EQ(entries("P.disable").size(), 1u);
  EXPECT_EQ(p->count, ticks + 3);  // the routine runs on
  p->set_enabled(true);
  w.step(1);
  // One enable from creation and one from switching back on.
  EXPECT_EQ(entries("P.enable").size(), 2u);
  EXPECT_EQ(entries("P.update").size(), updates + 1);
}

TEST(Lifecycle, DeactivatingAnObjectStopsItsRoutinesForGood) {
  TestWorld w;
  journal().clear();
  SceneObject& root = w->create_object("Root");
  SceneObject& o = w->create_object("P", &root);
  auto* p = o.add_component<Probe>();
  p->start_routine("blink");
  w.step(3);
  EXPECT_EQ(w->running_routines(*p), 1);
  root.set_active(false);  // through a parent
  // Checked without a step in between: deactivation drops routines immediately, unlike
  // destruction, which waits for the end of the frame.
  EXPECT_EQ(w->running_routines(*p), 0);
  EXPECT_EQ(entries("P.disable").size(), 1u);
  int ticks = p->count;
  root.set_active(true);
  // Thirty frames are 0.5 s, about five of the 0.1 s periods, so a routine that had come back
  // would have raised the count.
  w.step(30);
  EXPECT_EQ(p->count, ticks);  // not restarted by reactivation
  // Starting one while inactive is refused with an error.
  root.set_active(false);
  int errors = log::error_count();
  // A refused start returns a null handle; the routine is not kept for a later activation.
  EXPECT_TRUE(p->start_routine("blink").is_null());
  EXPECT_EQ(log::error_count(), errors + 1);
}

// Awake and start wait for different things: awake for the object to be active, start for the
// behaviour to be enabled as well.
TEST(Lifecycle, DisabledAtCreationStartsWhenFirstEnabled) {
  TestWorld w;
  journal().clear();
  SceneObject& o = w->create_object("P");
  o.set_active(false);
  auto* p = o.add_component<Probe>();
  EXPECT_TRUE(journal().empty());  // awake waits for the object to be active
  o.set_active(true);
  // Switched off before the first step, so start and update get no chance to run. Activation had
  // already enabled the probe, which is why a disable entry follows the enable.
  p->set_enabled(false);
  w.step(2);
  EXPECT_EQ(journal(), (std::vector<std::string>{"P.awake", "P.enable", "P.disable"}));
  p->set_enabled(true);
  w.step(1, 0.02f);
  EXPECT_EQ(entries("P.start").size(), 1u);
  EXPECT_LT(index_of("P.start"), index_of("P.update"));
}

TEST(Lifecycle, SceneObjectsAllExistBeforeAwakeAndWakeInFileOrder) {
  TestWorld w;
  journal().clear();
  w.load("core_order");
  // B has awake but no enable, and further down no start either: waking does not depend on the
  // component being enabled.
  EXPECT_EQ(journal(), (std::vector<std::string>{"A.awake", "A.enable", "A2.awake", "A2.enable", "B.awake", "C.awake", "C.enable"}));
  // True only if the path in look_for resolved while awake was running, so the object it names was
  // already built at that moment.
  EXPECT_TRUE(w->find("A")->get_component<Probe>()->saw_last);
  EXPECT_TRUE(w->find("A2")->get_component<Probe>()->saw_last);
  EXPECT_TRUE(w->find("B")->get_component<Probe>()->saw_last);
  // Every component had awake before any start, and the inactive one had neither.
  w.step(1, 0.02f);
  // The last awake of the scene is compared with the first object's start, so waking is finished
  // for the whole scene before any starting begins.
  EXPECT_LT(index_of("C.awake"), index_of("A.start"));
  EXPECT_EQ(entries("Off.").size(), 0u);
  EXPECT_EQ(entries("B.start").size(), 0u);
}

}  // namespace
}  // namespace sl::test
