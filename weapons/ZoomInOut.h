#pragma once
// A zoom-step button of the rifle's scope (a screen image): pressed it shows its active picture,
// released it steps the rifles' shared zoom index, up to 3 or down to 0.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/named_enum.h"
#include "engine/core/reflect.h"

namespace sl {
class GUITexture;
}

enum class ZoomInOut_ButtonType { zoomIn, zoomOut };
namespace sl {
SL_NAMED_ENUM_CODEC(ZoomInOut_ButtonType, "zoomIn", "zoomOut")
}

class ZoomInOut : public sl::Behaviour {
  SL_COMPONENT(ZoomInOut, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<ZoomInOut>& t);
  using ButtonType = ZoomInOut_ButtonType;

  sl::Ref<sl::GUITexture> guiBtn;
  std::string imgActive;  // texture names
  std::string imgSimple;
  ButtonType btnType = ButtonType::zoomIn;

  static constexpr int k_max_index = 3;

  void start() override;
  void update() override;
};
