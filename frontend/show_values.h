#pragma once
// A count display: coins, stars or one of the item counts, read from the settings store.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

enum class value_type : int { coins = 0, stars = 1, medic = 2, airstrike = 3, autoshoot = 4, rockets = 5 };

class show_values : public sl::Behaviour {
  SL_COMPONENT(show_values, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<show_values>& t);
  bool wants_frame_hooks() const override { return false; }

  // Reflected as "type"; the C++ name would hide Component::type().
  value_type kind = value_type::coins;
  sl::Ref<sl::Text> text;
  int coins_count = 0;
  int medic = 0;
  int airstrike = 0;
  int autoshoot = 0;
  int total_str = 0;  // stars: nothing counts them yet

  void awake() override;
  void start() override { show(); }
  void on_enable() override { show(); }

  void show();
  void show_all_values();

 private:
  void read_counts();
};
