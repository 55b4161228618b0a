/*
 * Loads the selected language's XML file into a map from key to translation and answers lookups
 * from it. The first manager to wake registers itself, survives scene loads and calls load, which
 * picks a file by the stored language number and passes its text to parse. A new selection must be
 * stored in the settings before language_has_been_changed runs, because load reads the number from
 * there; the text components found in the world are then translated again.
 */
#include "frontend/Language_Changer_Manager.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include "engine/core/content_reader.h"
#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "frontend/Langauge_Changer_UI_Text.h"
#include "frontend/names.h"

SL_REGISTER(Language_Changer_Manager)

bool Language_Changer_Manager::objCreated = false;
sl::Ref<Language_Changer_Manager> Language_Changer_Manager::instance;

void Language_Changer_Manager::reflect(sl::TypeBuilder<Language_Changer_Manager>& t) {
  t.field("languageFiles", &Language_Changer_Manager::languageFiles);
  t.field("Current_Language_Number", &Language_Changer_Manager::Current_Language_Number);
  t.static_field("objCreated", &Language_Changer_Manager::objCreated);
  t.message("language_has_been_changed", &Language_Changer_Manager::language_has_been_changed);
}

std::optional<Language_Changer_Manager::LanguageFile> Language_Changer_Manager::parse(std::string_view xml, const std::string& label,
                                                                                       std::vector<std::string>& errors) {
  pugi::xml_document doc;
  // No DOCTYPE or entity handling beyond XML's own five: a language file is plain elements.
  const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!r) {
    errors.push_back(fmt::format("{}: line {}: {}", label, sl::ContentReader::line_of(xml, size_t(r.offset)), r.description()));
    return std::nullopt;
  }
  // The caller's list may already hold errors, so only growth past this count refuses the file.
  // Bad entries are recorded and the loop goes on, which lets one load report several of them.
  const size_t before = errors.size();
  // A negative offset means pugixml has none for the node; it becomes 0 instead of wrapping to a
  // huge size_t.
  auto at = [&](const pugi::xml_node& n) { return sl::ContentReader::line_of(xml, size_t(n.offset_debug() < 0 ? 0 : n.offset_debug())); };
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "Language") {
    errors.push_back(fmt::format("{}: line {}: the root element is \"Language\", not \"{}\"", label, at(root),
                                 sl::ContentReader::quote(root.name())));
    return std::nullopt;
  }
  LanguageFile out;
  const pugi::xml_attribute id = root.attribute("ID");
  const std::string id_text = id.value();
  // Digits only and at most four of them, so stoi can neither throw nor overflow: "12" passes,
  // "-1" and "10000" do not.
  if (id_text.empty() || id_text.size() > 4 || id_text.find_first_not_of("0123456789") != std::string::npos)
    errors.push_back(fmt::format("{}: line {}: Language.ID must be a language number, not \"{}\"", label, at(root), sl::ContentReader::quote(id_text)));
  else
    out.id = std::stoi(id_text);
  out.name = root.attribute("LANG").value();
  if (out.name.empty() || out.name.size() > 64) errors.push_back(fmt::format("{}: line {}: Language.LANG must name the language", label, at(root)));
  for (pugi::xml_node child : root.children()) {
    // Element names are not checked: whatever element carries a key counts as a text.
    if (child.type() != pugi::node_element) continue;
    const std::string key = child.attribute("key").value();
    // An element without text yields an empty string, which is accepted as its translation.
    const std::string value = child.child_value();
    if (key.empty()) {
      errors.push_back(fmt::format("{}: line {}: <{}> has no \"key\"", label, at(child), sl::ContentReader::quote(child.name())));
      continue;
    }
    if (key.size() > k_max_text || value.size() > k_max_text) {
      errors.push_back(fmt::format("{}: line {}: the text of \"{}\" is longer than {} bytes", label, at(child), sl::ContentReader::quote(key), k_max_text));
      continue;
    }
    if (out.texts.size() >= k_max_entries) {
      errors.push_back(fmt::format("{}: line {}: more than {} texts", label, at(child), k_max_entries));
      break;
    }
    if (!out.texts.emplace(key, value).second)
      errors.push_back(fmt::format("{}: line {}: the key \"{}\" appears twice", label, at(child), sl::ContentReader::quote(key)));
  }
  if (errors.size() != before) return std::nullopt;
  return out;
}

void Language_Changer_Manager::awake() {
  if (objCreated && instance && instance.get() != this) {
    // The menu was loaded again: the first manager stays.
    world().destroy(object());
    return;
  }
  instance = this;
  objCreated = true;
  // Climbs to the topmost parent, so that the object kept across loads is a root and not a child.
  const sl::Transform* root = &object().transform();
  while (root->parent()) root = root->parent();
  world().dont_destroy_on_load(root->object());
  load();
}

// A duplicate destroyed by awake also ends here; the check stops it from clearing the first
// manager's registration.
void Language_Changer_Manager::on_destroy() {
  if (instance.get() == this) {
    instance = nullptr;
    objCreated = false;
  }
}

Language_Changer_Manager* Language_Changer_Manager::Instance() { return instance.get(); }

void Language_Changer_Manager::load() {
  const int n = settings() ? settings()->get_int(keys::language_selected, 1) : 1;
  Current_Language_Number = n;
  // Emptied before the checks below, so a load that fails leaves no texts of the previous language
  // behind.
  lang_dictionary.clear();
  key_text_dictionary.clear();
  if (n < 0 || size_t(n) >= languageFiles.size() || languageFiles[size_t(n)].empty()) {
    sl::log::warnf("Language_Changer_Manager: no language file for language {}", n);
    return;
  }
  const std::string file = languageFiles[size_t(n)];
  const std::string label = "languages/" + file;
  std::vector<std::string> errors;
  std::optional<std::string> text;
  // The name is joined to a path, so separators and a leading dot are refused before reading; text
  // then stays empty and parse is skipped.
  if (file.find('/') != std::string::npos || file.find('\\') != std::string::npos || file.starts_with("."))
    errors.push_back(label + ": a language file is a plain file name");
  else
    text = sl::ContentReader::read(world().config().content_dir, std::filesystem::path("languages") / file, sl::ContentKind::language, label, errors);
  std::optional<LanguageFile> parsed;
  if (text) parsed = parse(*text, label, errors);
  if (!parsed) {
    // The texts stay as designed (English keys) rather than half translated.
    for (auto& e : errors) sl::log::error(e);
    return;
  }
  // Stored under the file's own ID, not under n. GetText searches by the selected number, so the
  // file at index 5 must carry ID="5" or none of its texts is found.
  lang_dictionary[parsed->id] = parsed->name;
  key_text_dictionary = std::move(parsed->texts);
}

std::string Language_Changer_Manager::GetText(const std::string& key) {
  // The selection is read again on each call. With language 1 loaded and 5 just stored, the check
  // below fails until load has run, so no text of language 1 is returned for 5.
  Current_Language_Number = settings() ? settings()->get_int(keys::language_selected, 1) : Current_Language_Number;
  if (lang_dictionary.contains(Current_Language_Number))
    if (auto it = key_text_dictionary.find(key); it != key_text_dictionary.end()) return it->second;
  // A missing translation stands out in debug builds; other builds show the key itself.
  return sl::platform::is_debug_build() ? "Undefined" : key;
}

void Language_Changer_Manager::language_has_been_changed() {
  load();
  for (Langauge_Changer_UI_Text* t : world().find_components<Langauge_Changer_UI_Text>()) t->translate();
}
