// Store links: the link forms, the allow-list of the platform's open-address, and what the
// menus' buttons open.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/open_address.h"
#include "promo/links.h"
#include "support/test_world.h"

namespace {

TEST(OpenAddress, OnlyHttpsAndTheStoreSchemesPass) {
  struct Row {
    const char* address;
    bool allowed;
  } rows[] = {
      {"https://play.google.com/store/apps/details?id=com.scopeline.sniper", true},
      {"itms-apps://itunes.apple.com/app/id1700000001", true},
      {"amzn://apps/android?p=com.scopeline.sniper&showAll=1", true},
      {"", false},
      {"http://play.google.com/store", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"https://", false},
      {"https://host name/", false},
      {"https://a.example/\"; rm -rf ~", false},
      {"https://a.example/`id`", false},
      {"HTTPS://a.example/", false},
  };
  // refusal() gives the reason as text, and an empty text means the address may be opened.
  for (const Row& r : rows) EXPECT_EQ(sl::AddressOpener::refusal(r.address).empty(), r.allowed) << r.address;
  // The prefix has 18 characters, so this address has 3018; its form is otherwise like an allowed
  // one, which leaves length as the ground for refusing it.
  EXPECT_FALSE(sl::AddressOpener::refusal("https://a.example/" + std::string(3000, 'a')).empty());
}

TEST(OpenAddress, RefusedAddressesAreLoggedAndNeverReachTheSystem) {
  sl::test::TestWorld w;
  auto* opener = sl::find_address_opener(*w);
  ASSERT_NE(opener, nullptr);
  std::vector<std::string> handed;
  // Stands in for the system's own opener, so the test sees exactly which addresses get through
  // and nothing is really opened.
  opener->set_system_opener([&](const std::string& a) {
    handed.push_back(a);
    return true;
  });
  EXPECT_TRUE(sl::open_address(*w, "https://scopeline.example.org/privacy"));
  EXPECT_FALSE(sl::open_address(*w, "file:///etc/passwd"));
  EXPECT_EQ(handed, (std::vector<std::string>{"https://scopeline.example.org/privacy"}));
  // A refused call is recorded too, in call order, so index 1 is the file address, kept with its
  // reason.
  ASSERT_EQ(opener->records().size(), 2u);
  EXPECT_FALSE(opener->records()[1].opened);
  EXPECT_NE(opener->records()[1].refused, "");
  // The callback holds a reference to the local list, which is destroyed before the world because
  // it is declared later, so the callback is dropped first.
  opener->set_system_opener({});
}

// The store check is narrower than the opener's: an https address also needs the store's host, a
// non-empty id and no extra parameter, and an iOS id must be all digits.
TEST(Links, FormsAndTheStoreFormCheck) {
  EXPECT_EQ(links::android_app_page("com.a.b"), "https://play.google.com/store/apps/details?id=com.a.b");
  EXPECT_EQ(links::android_developer_page("Scopeline+Games"), "https://play.google.com/store/apps/developer?id=Scopeline+Games");
  EXPECT_EQ(links::ios_app_page("123"), "itms-apps://itunes.apple.com/app/id123");
  EXPECT_EQ(links::amazon_page("com.a.b", true), "amzn://apps/android?p=com.a.b&showAll=1");
  struct Row {
    std::string address;
    bool store;
  } rows[] = {
      {links::android_app_page("com.a.b"), true},
      {links::android_developer_page("Scopeline+Games"), true},
      {links::ios_app_page("123"), true},
      {links::amazon_page("com.a.b", false), true},
      {links::amazon_page("com.a.b", true), true},
      {"", false},
      {links::android_app_page(""), false},
      {links::ios_app_page("12a"), false},
      {links::android_app_page("com.a.b&x=1"), false},
      {"https://evil.example/store/apps/details?id=com.a.b", false},
  };
  for (const Row& r : rows) EXPECT_EQ(links::is_store_form(r.address), r.store) << r.address;
}

TEST(Links, ThePlatformChoosesTheLinksAndEmptyOnesAreNotOpened) {
  sl::test::TestWorld w;
  sl::SceneObject& o = w->create_object("Links");
  links* l = o.add_component<links>();
  l->plate_form = game_for::amazon;
  l->amazon_app_link = links::amazon_page("com.a.b", false);
  l->amazon_more_games = links::amazon_page("com.a.b", true);
  // The chosen links are static, so the developer page is copied before the component runs, to
  // compare with afterwards.
  const std::string developer = links::more_games_link1;
  // The component puts its platform's links into the static ones during this step.
  w.step();
  EXPECT_EQ(links::rate_us_link, l->amazon_app_link);
  EXPECT_EQ(links::more_games_link, l->amazon_more_games);
  EXPECT_EQ(links::more_games_link1, developer) << "amazon keeps the developer page";
  EXPECT_TRUE(links::open_link(*w, links::rate_us_link));
  // Emptied by hand to stand for a platform with no link set.
  links::rate_us_link.clear();
  EXPECT_FALSE(links::open_link(*w, links::rate_us_link));
  EXPECT_FALSE(links::open_page(*w, "http://plain.example/privacy"));
  // Only the first call is recorded: the empty link and the plain http page are turned down before
  // the opener, which would have recorded a refusal.
  EXPECT_EQ(sl::find_address_opener(*w)->records().size(), 1u) << "refused links never reach the opener";
}

}  // namespace
