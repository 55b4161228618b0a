#pragma once
// Switches the store's item pages: shows the entries of one rifle number (the selected rifle at first).
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class store_item_open : public sl::Behaviour {
  SL_COMPONENT(store_item_open, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<store_item_open>& t);
  bool wants_frame_hooks() const override { return false; }

  std::vector<sl::Ref<sl::SceneObject>> items = std::vector<sl::Ref<sl::SceneObject>>(3);
  std::vector<sl::Ref<sl::SceneObject>> items_upgrade = std::vector<sl::Ref<sl::SceneObject>>(3);

  void start() override;
  void item_clicked(int no);
};
