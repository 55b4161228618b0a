/*
 * Switches off the animator on its own object when the reflected message "OffAnim" arrives;
 * without an animator it does nothing.
 */
#include "weapons/ScopeAnimController.h"

#include "engine/anim/animator.h"
#include "engine/core/reflect_codecs.h"

SL_REGISTER(ScopeAnimController)

void ScopeAnimController::reflect(sl::TypeBuilder<ScopeAnimController>& t) { t.message("OffAnim", &ScopeAnimController::OffAnim); }

void ScopeAnimController::OffAnim() {
  if (auto* animator = get_component<sl::Animator>()) animator->set_enabled(false);
}
