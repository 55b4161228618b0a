#pragma once
// Lists the game's component types by name for scene and template files, the dump and the
// checker. Call after sl::register_engine_types(); calling it again is harmless.
void register_game_types();
