#pragma once
// A store item button's pack: how many items it gives and what it costs.
#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphics.h"

class purchase_meta : public sl::Behaviour {
  SL_COMPONENT(purchase_meta, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<purchase_meta>& t);
  bool wants_frame_hooks() const override { return false; }

  int number_of_items = 0;
  int price = 0;
  sl::Ref<sl::Text> text_label;  // optional

  void start() override;
};
