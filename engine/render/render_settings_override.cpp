#include "engine/render/render_settings_override.h"

#include "engine/core/reflect_codecs.h"
#include "engine/core/world.h"

namespace sl {

SL_REGISTER(RenderSettingsOverride)

void RenderSettingsOverride::reflect(TypeBuilder<RenderSettingsOverride>& t) { t.field("values", &RenderSettingsOverride::values); }

void RenderSettingsOverride::on_enable() {
  if (RenderSettings* rs = world().service<RenderSettings>()) static_cast<RenderSettingsValues&>(*rs) = values;
}

}  // namespace sl
