#pragma once
// What the kill camera and the plain bullets read from the rifle stack: the rifle's shared statics
// (Gun.Zooming, Gun.flag_alarmed) and the golden bullet's switches on bullet_manager. They are
// reached through the rifle's reflection, by the designed names, so these behaviours do not
// depend on the rifle's headers. No rifle reads as scope off and not alarmed; no bullet_manager
// as its defaults (sound on, 100 damage).
namespace sl {
class Component;
class World;
}  // namespace sl

namespace rifle_shared {

bool scope_on();
bool alarmed();
void set_alarmed();
// bullet_manager.is_sound_on and bullet_manager.bullet_damage_capacity of the scene's one.
bool golden_sound_on(const sl::World& world);
float golden_damage(const sl::World& world);
// The scene's rifle (the first active Gun), or null.
sl::Component* find_rifle(const sl::World& world);
// The rifle's alarm_enemies ("start_shooting" to every soldier); the soldiers are told here
// when there is no rifle to do it.
void alarm_enemies(sl::World& world, sl::Component* rifle);
// The rifle tagged "gun" shows its head-shot banner, counts and cues it, when its shot was one.
void do_headshot_things(sl::World& world);

}  // namespace rifle_shared
