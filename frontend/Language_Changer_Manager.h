#pragma once
// The text localiser: one manager, kept across scene loads, holds the selected language's file
// (content/languages/, XML: <Language ID="1" LANG="English"><Text key="PLAY">PLAY</Text>...)
// and translates a text's first string. Arabic (5) is laid out right to left and joined by the
// text layout; the manager only says so.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class Language_Changer_Manager : public sl::Behaviour {
  SL_COMPONENT(Language_Changer_Manager, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<Language_Changer_Manager>& t);
  bool wants_frame_hooks() const override { return false; }

  static constexpr int k_arabic = 5;
  static constexpr size_t k_max_entries = 2000;   // texts in one file
  static constexpr size_t k_max_text = 1000;      // bytes of one key or translation

  // File names under content/languages/, indexed by language number (entry 0 unused).
  std::vector<std::string> languageFiles;
  int Current_Language_Number = 1;
  std::map<int, std::string> lang_dictionary;
  std::map<std::string, std::string> key_text_dictionary;
  static bool objCreated;
  static sl::Ref<Language_Changer_Manager> instance;

  struct LanguageFile {
    int id = 0;
    std::string name;
    std::map<std::string, std::string> texts;
  };
  // Reads one language file's text; null with located errors ("label: line N: what").
  static std::optional<LanguageFile> parse(std::string_view xml, const std::string& label, std::vector<std::string>& errors);

  void awake() override;
  void on_destroy() override;

  static Language_Changer_Manager* Instance();
  std::string GetText(const std::string& key);
  // Reloads the selected language and re-translates every text shown.
  void language_has_been_changed();
  // The selected language reads right to left.
  bool is_rtl() const { return Current_Language_Number == k_arabic; }

 private:
  void load();
};
