#pragma once
// Shows the shadow screen on a local UTF-8 terminal (the sysop's view of a remote call):
// CP437 glyphs as Unicode, colours as ANSI, only the cells that changed since the last view.

#include <array>
#include <string>

#include "doorkit/shadow_screen.h"

class LocalMirror {
 public:
  // The bytes that bring the terminal from the last view to screen.
  std::string Render(const ShadowScreen& screen);
  // Forget the last view, so the next Render draws everything.
  void Invalidate() { m_Drawn = false; }

 private:
  bool m_Drawn = false;
  std::array<std::array<ShadowScreen::Cell, ShadowScreen::kColumns>, ShadowScreen::kRows> m_Shown;
};
