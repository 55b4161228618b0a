/*
 * Packs the component's title, subject, text and link into one request for the platform's share
 * layer and passes the layer's answer back.
 */
#include "frontend/Share.h"

#include "engine/core/log.h"
#include "engine/core/reflect_codecs.h"
#include "engine/platform/share.h"

SL_REGISTER(Share)

void Share::reflect(sl::TypeBuilder<Share>& t) {
  t.field("title", &Share::title);
  t.field("subject", &Share::subject);
  t.field("text", &Share::text);
  t.field("link", &Share::link);
  t.message("share", &Share::share_message);
}

bool Share::share() {
  sl::log::info("share call start");
  sl::ShareSheet* sheet = sl::find_share(world());
  bool ok = false;
  // Text and link are joined without a separator, so text must end in its own space.
  if (!sheet) sl::log::error("share: this build has no share layer");
  else ok = sheet->share({title, subject, text + link});
  sl::log::info("share call end");
  return ok;
}
