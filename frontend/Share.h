#pragma once
// The scene's sharing component: hands the game's text and store link to the platform's share
// layer (the clipboard in a window, a record in headless runs).
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/reflect.h"

class Share : public sl::Behaviour {
  SL_COMPONENT(Share, sl::Behaviour)

 public:
  static void reflect(sl::TypeBuilder<Share>& t);
  bool wants_frame_hooks() const override { return false; }

  std::string title = "Scopeline";
  std::string subject = "Real awesome game";
  std::string text = "Try this game as a challenge ";
  std::string link = "https://play.google.com/store/apps/details?id=org.scopeline.game";

  // Opens the share layer; false (logged) when there is none or it failed.
  bool share();
  void share_message() { share(); }
};
