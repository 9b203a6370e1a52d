#include "console/text/local_console.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A console writing into a pipe, and what it wrote.
class Captured {
 public:
  explicit Captured(LocalConsole::Output output) {
    if (pipe(m_Fds) != 0)
      m_Fds[0] = m_Fds[1] = -1;
    console = std::make_unique<LocalConsole>(m_Fds[1], output);
  }
  ~Captured() {
    close(m_Fds[0]);
    close(m_Fds[1]);
  }
  std::string Take() {
    console.reset();
    close(m_Fds[1]);
    m_Fds[1] = -1;
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(m_Fds[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }
  std::unique_ptr<LocalConsole> console;

 private:
  int m_Fds[2];
};

}  // namespace

TEST(LocalConsole, DetectsThatAPipeIsNoTerminal) {
  Captured captured(LocalConsole::Output::kDetect);
  EXPECT_FALSE(captured.console->IsTerminal());
}

TEST(LocalConsole, TerminalGetsSequencesAndGlyphs) {
  Captured captured(LocalConsole::Output::kTerminal);
  LocalConsole& c = *captured.console;
  c.ClearScreen();
  c.SetAttribute(0x1E);  // yellow on blue
  c.SetCursor(3, 10);
  c.WriteText("\xFE ok\x1B");
  EXPECT_EQ(c.GetCursor(), (LocalConsole::Position{3, 15}));
  c.SetAttribute(0x84);  // blinking red
  EXPECT_EQ(captured.Take(),
            "\x1b[2J\x1b[H\x1b[0;1;33;44m\x1b[3;10H\u25A0 ok\u2190\x1b[0;5;31;40m\x1b[0m");
}

TEST(LocalConsole, PlainTextHasNoEscapeSequences) {
  Captured captured(LocalConsole::Output::kPlain);
  LocalConsole& c = *captured.console;
  c.ClearScreen();
  c.SetAttribute(15);
  c.WriteText("ab");
  c.SetCursor(1, 6);  // forward on the same row: blanks
  c.WriteText("c\r\n");
  c.SetCursor(3, 2);  // a row further down: line breaks, then blanks
  c.WriteText("d");
  LocalConsole::Position noted = c.GetCursor();
  EXPECT_EQ(noted, (LocalConsole::Position{3, 3}));
  c.WriteText("xyz");
  c.SetCursor(noted);  // backwards cannot be shown: dropped
  c.WriteText("\x1b!\x07");
  EXPECT_EQ(captured.Take(), "ab   c\r\n\n dxyz\u2190!");
}

TEST(LocalConsole, KeepsTrackOfItsCursor) {
  Captured captured(LocalConsole::Output::kTerminal);
  LocalConsole& c = *captured.console;
  c.SetCursor(2, 5);
  c.WriteText("\tx\bq\r\n");
  EXPECT_EQ(c.GetCursor(), (LocalConsole::Position{3, 1}));
  // A character in the last column leaves the terminal waiting to wrap: the next character
  // goes to the start of the next row, a CR LF takes it only one row down.
  struct {
    LocalConsole::Position from;
    std::string text;
    LocalConsole::Position after;
  } wraps[] = {{{1, 79}, "abc", {2, 2}},
               {{1, 1}, std::string(80, 'x') + "\r\n", {2, 1}},
               {{4, 1}, std::string(160, 'x') + "y", {6, 2}},
               {{25, 1}, std::string(80, 'x') + "y", {25, 2}}};
  for (const auto& w : wraps) {
    c.SetCursor(w.from);
    c.WriteText(w.text);
    EXPECT_EQ(c.GetCursor(), w.after) << w.text.size();
  }
  c.SetCursor(99, 99);
  EXPECT_EQ(c.GetCursor(), (LocalConsole::Position{25, 80}));
  c.Printf(" (Record %d of %d)", 1, 2);
  captured.Take();
}

TEST(LocalConsole, BannerAsPlainText) {
  Captured captured(LocalConsole::Output::kPlain);
  ShowBanner(*captured.console, "QUILLBOARD", "Popular BBS oneliner door", 2.00f, 0, 95, 96);
  std::string out = captured.Take();
  std::string first = "QUILLBOARD v2.00" + std::string(11, ' ') + "Popular BBS oneliner door\r\n" +
                      "Copyright (c) 1995-1996 the QUILLBOARD authors\r\nCompiled on ";
  EXPECT_EQ(out.substr(0, first.size()), first);
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}
