/*
 * Replaces a Text's string with its translation on enable, or when the manager calls translate.
 */
#include "frontend/Langauge_Changer_UI_Text.h"

#include "engine/core/reflect_codecs.h"
#include "engine/ui/graphics.h"
#include "frontend/Language_Changer_Manager.h"

SL_REGISTER(Langauge_Changer_UI_Text)

void Langauge_Changer_UI_Text::reflect(sl::TypeBuilder<Langauge_Changer_UI_Text>& t) {
  t.field("temp", &Langauge_Changer_UI_Text::temp);
  t.field("save_orignal_word", &Langauge_Changer_UI_Text::save_orignal_word);
}

void Langauge_Changer_UI_Text::on_enable() { translate(); }

void Langauge_Changer_UI_Text::translate() {
  sl::Text* text = object().get_component<sl::Text>();
  if (!text) return;
  // Later calls find a translation in the Text, which would be no key to look up.
  if (!save_orignal_word) {
    temp = text->text;
    save_orignal_word = true;
  }
  if (Language_Changer_Manager* m = Language_Changer_Manager::Instance()) {
    // GetText goes first: it refreshes the language number that is_rtl compares.
    text->text = m->GetText(temp);
    text->rtl = m->is_rtl();
  }
}
