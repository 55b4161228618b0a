/*
 * On waking, looks up each text found under its object in the manager's key dictionary and adds a
 * translator component to those that match; without a manager nothing changes.
 */
#include "frontend/language_texts.h"

#include "engine/core/reflect_codecs.h"
#include "engine/ui/graphics.h"
#include "frontend/Langauge_Changer_UI_Text.h"
#include "frontend/Language_Changer_Manager.h"

SL_REGISTER(language_texts)

void language_texts::reflect(sl::TypeBuilder<language_texts>& t) { t.field("translated", &language_texts::translated); }

void language_texts::awake() {
  Language_Changer_Manager* m = Language_Changer_Manager::Instance();
  if (!m) return;
  for (sl::Text* text : object().get_components_in_children<sl::Text>(true)) {
    if (!m->key_text_dictionary.contains(text->text)) continue;
    // A text that already has its own translator is skipped and not counted.
    if (text->object().get_component<Langauge_Changer_UI_Text>()) continue;
    text->object().add_component<Langauge_Changer_UI_Text>();
    ++translated;
  }
}
