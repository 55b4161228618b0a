// The text localiser: the language file format and its errors, translation of texts, Arabic laid
// out right to left, one manager across scene loads, and every language covering every key.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/content_reader.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/graphics.h"
#include "frontend/Langauge_Changer_UI_Text.h"
#include "frontend/Language_Changer_Manager.h"
#include "support/run_program.h"
#include "support/test_world.h"

namespace {

// Goes two levels up from the fixtures to the content folder, so the tests read its actual
// language files.
const std::string k_content = std::string(SCOPELINE_TEST_FIXTURES) + "/../../content";

TEST(LanguageFile, ReadsTheFormatAndLocatesEveryProblem) {
  struct Row {
    const char* what;
    const char* xml;
    const char* error;  // "" when accepted
  } rows[] = {
      {"good", "<Language ID=\"3\" LANG=\"Français\">\n<Text key=\"PLAY\">JOUER</Text>\n</Language>", ""},
      {"broken XML", "<Language ID=\"3\" LANG=\"x\">\n<Text key=\"PLAY\">JOUER</Language>", "l.xml: line 2:"},
      {"another root", "<Lang ID=\"3\" LANG=\"x\"/>", "the root element is \"Language\""},
      {"no id", "<Language LANG=\"x\"/>", "Language.ID must be a language number"},
      {"id not a number", "<Language ID=\"3; drop\" LANG=\"x\"/>", "Language.ID must be a language number"},
      {"no name", "<Language ID=\"3\"/>", "Language.LANG must name the language"},
      {"no key", "<Language ID=\"3\" LANG=\"x\">\n\n<Text>JOUER</Text></Language>", "l.xml: line 3: <Text> has no \"key\""},
      {"twice", "<Language ID=\"3\" LANG=\"x\"><Text key=\"A\">1</Text><Text key=\"A\">2</Text></Language>", "appears twice"},
  };
  for (const Row& r : rows) {
    std::vector<std::string> errors;
    auto parsed = Language_Changer_Manager::parse(r.xml, "l.xml", errors);
    // An empty error marks the row that must be accepted. The asserts in both branches stop the
    // test before an empty result or an empty error list is read.
    if (!*r.error) {
      ASSERT_TRUE(parsed.has_value()) << r.what << ": " << (errors.empty() ? "" : errors[0]);
      EXPECT_EQ(parsed->id, 3);
      EXPECT_EQ(parsed->name, "Français");
      EXPECT_EQ(parsed->texts.at("PLAY"), "JOUER");
    } else {
      EXPECT_FALSE(parsed.has_value()) << r.what;
      ASSERT_FALSE(errors.empty()) << r.what;
      EXPECT_NE(errors[0].find(r.error), std::string::npos) << r.what << ": " << errors[0];
    }
  }
}

// Builds a world on the real content with one manager and a saved language. The number is an index
// into languageFiles, so 5 picks arabic.xml, and slot 0 is an empty filler because numbering
// starts at 1.
struct Localised {
  sl::test::TestWorld w{k_content};
  std::unique_ptr<sl::SettingsStore> store = sl::SettingsStore::open_in_memory();
  Language_Changer_Manager* manager = nullptr;
  explicit Localised(int language) {
    w->set_settings(store.get());
    store->set_int("language_selected", language);
    sl::SceneObject& o = w->create_object("Localiser");
    // The object stays inactive until the file list is filled, so the manager does not start up
    // with an empty list.
    o.set_active(false);
    manager = o.add_component<Language_Changer_Manager>();
    manager->languageFiles = {"", "english.xml", "spanish.xml", "french.xml", "german.xml", "arabic.xml"};
    o.set_active(true);
  }
};

TEST(Localiser, TranslatesTextsAndLaysArabicOutRightToLeft) {
  Localised l(5);
  ASSERT_EQ(Language_Changer_Manager::Instance(), l.manager);
  EXPECT_EQ(l.manager->GetText("PLAY"), "العب");
  // An unknown key comes back unchanged, so a missing translation shows the key itself.
  EXPECT_EQ(l.manager->GetText("no such text"), "no such text");
  sl::SceneObject& label = l.w->create_object("Label");
  // Inactive for the same reason: the text must be set before the translator first reads it, since
  // that text becomes the key it remembers in temp.
  label.set_active(false);
  label.add_component<sl::Text>()->text = "SETTINGS";
  auto* translator = label.add_component<Langauge_Changer_UI_Text>();
  label.set_active(true);
  EXPECT_EQ(label.get_component<sl::Text>()->text, "الإعدادات");
  EXPECT_TRUE(label.get_component<sl::Text>()->rtl);
  EXPECT_EQ(translator->temp, "SETTINGS");
  // Back to English: the same text follows, from its remembered key.
  l.store->set_int("language_selected", 1);
  // Loads the newly saved language and updates labels that are already on screen.
  l.manager->language_has_been_changed();
  EXPECT_EQ(label.get_component<sl::Text>()->text, "SETTINGS");
  EXPECT_FALSE(label.get_component<sl::Text>()->rtl);
}

TEST(Localiser, ASecondManagerGivesWayAndABadFileLeavesTheKeys) {
  Localised l(3);
  sl::SceneObject& again = l.w->create_object("Localiser2");
  // This manager is added to an active object while another one is already the instance. After one
  // frame its whole object is gone and the first manager is still the instance.
  again.add_component<Language_Changer_Manager>();
  l.w.step();
  EXPECT_EQ(Language_Changer_Manager::Instance(), l.manager);
  EXPECT_EQ(l.w->find("Localiser2"), nullptr);
  // Slot 3 is the language in use, so the reload meets the bad path. The French texts must not
  // linger: GetText falls back to the key.
  l.manager->languageFiles[3] = "../scenes/1.json";
  l.manager->language_has_been_changed();
  EXPECT_EQ(l.manager->GetText("PLAY"), "PLAY");
}

TEST(Localiser, EveryLanguageFileHasEveryKey) {
  std::vector<std::string> errors;
  // A file that fails to read or parse gives an empty LanguageFile, so the failure is reported and
  // the checks below can still run.
  auto read = [&](const char* file) {
    auto text = sl::ContentReader::read(k_content, std::filesystem::path("languages") / file, sl::ContentKind::language, file, errors);
    EXPECT_TRUE(text.has_value()) << file;
    auto parsed = Language_Changer_Manager::parse(text.value_or(""), file, errors);
    EXPECT_TRUE(parsed.has_value()) << file << ": " << (errors.empty() ? "" : errors[0]);
    return parsed.value_or(Language_Changer_Manager::LanguageFile{});
  };
  const auto english = read("english.xml");
  EXPECT_EQ(english.id, 1);
  EXPECT_GT(english.texts.size(), 80u);
  // The ids must follow the order of the list, 2 for Spanish up to 5 for Arabic, matching the
  // slots in languageFiles.
  int id = 2;
  for (const char* f : {"spanish.xml", "french.xml", "german.xml", "arabic.xml"}) {
    const auto other = read(f);
    EXPECT_EQ(other.id, id++) << f;
    // The check runs one way: each English key must exist in the other file with some text, but
    // extra keys there go unnoticed. The assert ends the test at the first missing key, before the
    // iterator is used.
    for (auto& [key, value] : english.texts) {
      auto it = other.texts.find(key);
      ASSERT_NE(it, other.texts.end()) << f << " lacks \"" << key << "\"";
      EXPECT_FALSE(it->second.empty()) << f << ": " << key;
    }
  }
}

}  // namespace
