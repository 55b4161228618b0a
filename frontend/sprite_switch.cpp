/*
 * Draws a stored yes/no setting as a tinted icon with an optional label and flips it on a tap. The
 * state is kept only in the store: toggle writes the opposite of what is_on reads, and show reads
 * it again before drawing.
 */
#include "frontend/sprite_switch.h"

#include "engine/core/reflect_codecs.h"
#include "engine/settings/settings_store.h"
#include "frontend/Language_Changer_Manager.h"
#include "frontend/menu_common.h"

SL_REGISTER(sprite_switch)

void sprite_switch::reflect(sl::TypeBuilder<sprite_switch>& t) {
  t.field("is_music", &sprite_switch::is_music);
  t.field("image_1", &sprite_switch::image_1);
  t.field("image_2", &sprite_switch::image_2);
  t.field("image_com", &sprite_switch::image_com);
  t.field("state_text", &sprite_switch::state_text);
  t.field("on_color", &sprite_switch::on_color);
  t.field("off_color", &sprite_switch::off_color);
  t.message("sprite_swap", &sprite_switch::sprite_swap);
  t.message("sprite_swap2", &sprite_switch::sprite_swap2);
}

void sprite_switch::start() {
  // An image set in the scene is kept; otherwise the one on this object is used.
  if (!image_com) image_com = object().get_component<sl::Image>();
  show();
}

// Only the exact string "no" means off. Without a store the setting reads as on.
bool sprite_switch::is_on() const { return !settings() || settings()->get_string(key()) != "no"; }

// Both tap methods flip the setting that is_music selects, whichever of them is bound.
void sprite_switch::sprite_swap() { toggle(); }
void sprite_switch::sprite_swap2() { toggle(); }

void sprite_switch::toggle() {
  if (sl::SettingsStore* s = settings()) s->set_string(key(), is_on() ? "no" : "yes");
  show();
  menu_click(world());
}

void sprite_switch::show() {
  const bool on = is_on();
  if (image_com) {
    const sl::Asset<sl::Sprite>& sprite = on ? image_2 : image_1;
    // With no sprite for this state the old picture stays, and the tint alone tells on from off.
    if (sprite) image_com->sprite = sprite;
    image_com->color = on ? on_color : off_color;
  }
  if (state_text) {
    const std::string label = on ? "ON" : "OFF";
    Language_Changer_Manager* m = Language_Changer_Manager::Instance();
    state_text->text = m ? m->GetText(label) : label;
  }
}
