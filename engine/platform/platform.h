#pragma once
// What the game may ask of the device. The desktop build presents itself as a phone (Android), so
// the same touch and UI code paths run on the desktop and in tests.
namespace sl::platform {

enum class Os { android, ios, desktop };

Os os();
// A phone or tablet: true for Android and iOS, and so for the desktop build.
bool is_mobile();
// True only for a development build made on purpose (CMake option SCOPELINE_DEV_BUILD); Debug,
// sanitizer and test builds are not one, so no ordinary build enters the game's testing mode.
bool is_debug_build();

}  // namespace sl::platform
