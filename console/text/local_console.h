#pragma once
// LocalConsole: the program's own console on a descriptor (standard output by default), for
// output that does not go through the door kit: the banner, help, test report, maintenance, and
// the updater.
//
// On a terminal it sends ANSI cursor and colour sequences and each CP437 byte as its UTF-8
// glyph. Anywhere else (a file, a pipe, cron's mail) it writes only the text, as UTF-8, with no
// escape sequence at all: cursor moves forward become blanks and line breaks, moves backward
// are dropped. Either way CR, LF, backspace and tab act as controls; every other control byte
// is shown as its glyph, so text never reaches the terminal as a command.
//
// It keeps track of its cursor, so a caller can note a position and come back to it.

#include <cstdint>
#include <string>
#include <string_view>

#include "console/text/banner.h"

class LocalConsole : public BannerConsole {
 public:
  enum class Output { kDetect, kTerminal, kPlain };

  struct Position {
    int row = 1;
    int column = 1;
    friend bool operator==(const Position&, const Position&) = default;
  };

  // kDetect looks at isatty(fd). The descriptor stays owned by the caller.
  explicit LocalConsole(int fd = 1, Output output = Output::kDetect);
  // Resets the colours on a terminal.
  ~LocalConsole() override;
  LocalConsole(const LocalConsole&) = delete;
  LocalConsole& operator=(const LocalConsole&) = delete;

  bool IsTerminal() const { return m_Terminal; }

  void ClearScreen() override;
  void SetCursor(int row, int column) override;
  void SetAttribute(std::uint8_t attribute) override;
  void WriteText(std::string_view cp437) override;
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Right after the last column of a terminal row the column is one past it: the terminal
  // wraps only before the next character. SetCursor takes such a position back to the last
  // column.
  Position GetCursor() const { return m_Cursor; }
  void SetCursor(const Position& position) { SetCursor(position.row, position.column); }

 private:
  void Send(const std::string& bytes);
  void Advance(std::uint8_t byte);
  void NewLine();

  int m_Fd;
  bool m_Terminal;
  int m_Rows = 25;
  int m_Columns = 80;
  Position m_Cursor;
  std::uint8_t m_Attribute = 7;
  bool m_AttributeSent = false;
};
