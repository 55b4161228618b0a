/*
 * Builds a working shop for the store and weapon tests. ShopWorld fills the settings, instantiates
 * the panels, connects them to each other by hand and steps once; a test then opens a panel,
 * clicks through it and reads back labels, visibility and saved values. The game_data singleton is
 * shared by the whole process, so it is cleared both before the panels are made and when the world
 * goes away.
 */
#pragma once
// The shop's four panels from the real templates, placed under one canvas as the main menu
// places them, over an in-memory settings store. Buttons are clicked by path, and only while
// they are shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "engine/ui/selectables.h"
#include "frontend/equip_weapon_buttons.h"
#include "frontend/game_data.h"
#include "frontend/inventory.h"
#include "frontend/nec_selection.h"
#include "frontend/store_selection.h"
#include "frontend/weapon_selection.h"
#include "frontend/weapons_upgrade.h"
#include "support/test_world.h"


// Stands in for the loading screen: notes the scene it is asked to load.
class ShopLoadingProbe : public sl::Behaviour {
  SL_COMPONENT(ShopLoadingProbe, sl::Behaviour)

 public:
  // Binds the method to the message name, which is how the shop reaches it without knowing the
  // probe's type.
  static void reflect(sl::TypeBuilder<ShopLoadingProbe>& t) { t.message("start_loading", &ShopLoadingProbe::start_loading); }
  bool wants_frame_hooks() const override { return false; }
  void start_loading(std::string scene) { asked.push_back(scene); }
  std::vector<std::string> asked;
};

struct ShopWorld {
  sl::test::TestWorld w{SCOPELINE_DEFAULT_CONTENT_DIR};
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  sl::SceneObject* canvas = nullptr;
  sl::SceneObject* main = nullptr;
  sl::SceneObject* loading = nullptr;
  sl::SceneObject* ws = nullptr;
  sl::SceneObject* wu = nullptr;
  sl::SceneObject* shop = nullptr;
  sl::SceneObject* nec = nullptr;

  // With `write_coins` false "total_coins" stays absent.
  explicit ShopWorld(int coins = 0, bool write_coins = true) {
    // Coins are stored before the panels exist, so nothing in them can see a different balance
    // first.
    if (write_coins) store->set_int("total_coins", coins);
    w->set_settings(store.get());
    // A record left by an earlier test would belong to another world.
    Singleton<game_data>::set_Instance(nullptr);
    canvas = &w->create_object("MenuCanvas");
    main = &w->create_object("MainPanel", canvas);
    loading = &w->create_object("Loading", canvas);
    loading->add_component<ShopLoadingProbe>();
    // Starts hidden, so a test can tell that pressing play has shown it.
    loading->set_active(false);
    ws = place("weapon_selection_panel", "Weapon_Selection");
    wu = place("weapon_upgrade_panel", "Weapon_Upgrade");
    shop = place("item_store_panel", "Store");
    nec = place("nec_panel", "NotEnoughCoins");
    auto* sel = ws->get_component<weapon_selection>();
    // Each panel comes from its own template, so the references between panels have to be set
    // here, before the first step.
    sel->loading_panel = loading;
    sel->main_menu = main;
    sel->not_enough_coinobj = nec;
    sel->weapon_upgrade_panel = wu;
    wu->get_component<weapons_upgrade>()->weapons_selection_panel = ws;
    for (inventory* row : wu->get_components_in_children<inventory>(true)) row->not_enough_coinobj = nec;
    shop->get_component<store_selection>()->nec_panel = nec;
    w.step();
  }
  // The destructor body runs before the members are destroyed, so the singleton is cleared while
  // the world still exists.
  ~ShopWorld() { Singleton<game_data>::set_Instance(nullptr); }

  // Gives the instance the name the menu uses for it. A missing template is reported as a test
  // failure and returns null.
  sl::SceneObject* place(const std::string& name, const std::string& root) {
    sl::SceneObject* t = w->load_template(name);
    EXPECT_NE(t, nullptr) << name;
    if (!t) return nullptr;
    sl::SceneObject* o = w->instantiate(*t, canvas);
    o->set_name(root);
    return o;
  }

  // A wrong path fails the test here and then returns null. Because of that, expecting shown() to
  // be false cannot pass on a misspelt path.
  sl::SceneObject* at(sl::SceneObject* root, const std::string& path) {
    sl::Transform* t = root->transform().find(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->object() : nullptr;
  }
  bool shown(sl::SceneObject* root, const std::string& path) {
    sl::SceneObject* o = at(root, path);
    return o && o->active_in_hierarchy();
  }
  std::string text(sl::SceneObject* root, const std::string& path) {
    sl::SceneObject* o = at(root, path);
    sl::Text* t = o ? o->get_component<sl::Text>() : nullptr;
    return t ? t->text : std::string("(no text)");
  }
  // A click reaches a button only while it is on screen.
  void click(sl::SceneObject* root, const std::string& path) {
    sl::SceneObject* o = at(root, path);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->active_in_hierarchy()) << path << " is hidden";
    // Invokes the button's event directly, with no pointer input involved, then steps once so that
    // the effects are in place when the caller checks. The ASSERTs above leave only this function;
    // the calling test carries on.
    o->get_component<sl::Button>()->on_click.invoke();
    w.step();
  }
  // Hides the main panel first, as the menu shows one panel at a time.
  void open(sl::SceneObject* panel) {
    main->set_active(false);
    panel->set_active(true);
    w.step();
  }
  int coins() const { return store->get_int("total_coins"); }
};


