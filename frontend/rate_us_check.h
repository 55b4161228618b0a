#pragma once
// A button that reads "RATE US" until the player declined the rating question, then "MORE GAMES"
// (and opens the maker's listing instead of the rating page).
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class rate_us_check : public sl::Behaviour {
  SL_COMPONENT(rate_us_check, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<rate_us_check>& t);
  bool wants_frame_hooks() const override { return false; }

  sl::Ref<sl::Text> text;
  sl::Ref<sl::Image> icon;  // optional
  sl::Asset<sl::Sprite> more_Games;

  void on_enable() override;
  void Do_Rate_Us_Things();
  // The button's click.
  void call_listner();
};
