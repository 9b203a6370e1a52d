#include "console/text/local_console.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "base/cp437.h"

namespace {

// PC colour numbers (blue is 1, red 4) to ANSI colour numbers (red is 1, blue 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsControl(std::uint8_t b) {
  return b == '\r' || b == '\n' || b == '\b' || b == '\t' || b == 7;
}

}  // namespace

LocalConsole::LocalConsole(int fd, Output output) : m_Fd(fd) {
  m_Terminal = output == Output::kTerminal || (output == Output::kDetect && ::isatty(fd) == 1);
  winsize size{};
  if (m_Terminal && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    m_Rows = size.ws_row;
    m_Columns = size.ws_col;
  }
}

LocalConsole::~LocalConsole() {
  if (m_Terminal && m_AttributeSent)
    Send("\x1b[0m");
}

void LocalConsole::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(m_Fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;  // nowhere to show it; the program goes on
    done += static_cast<std::size_t>(n);
  }
}

void LocalConsole::ClearScreen() {
  if (m_Terminal) {
    Send("\x1b[2J\x1b[H");
  } else if (m_Cursor.column != 1) {
    Send("\n");
  }
  m_Cursor = Position{};
}

void LocalConsole::SetCursor(int row, int column) {
  if (row < 1)
    row = 1;
  if (column < 1)
    column = 1;
  if (m_Terminal) {
    if (row > m_Rows)
      row = m_Rows;
    if (column > m_Columns)
      column = m_Columns;
    Send("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    m_Cursor = Position{row, column};
    return;
  }
  // Plain text can only move on.
  std::string fill;
  if (row > m_Cursor.row) {
    fill.append(static_cast<std::size_t>(row - m_Cursor.row), '\n');
    m_Cursor = Position{row, 1};
  }
  if (row == m_Cursor.row && column > m_Cursor.column) {
    fill.append(static_cast<std::size_t>(column - m_Cursor.column), ' ');
    m_Cursor.column = column;
  }
  Send(fill);
}

void LocalConsole::SetAttribute(std::uint8_t attribute) {
  m_Attribute = attribute;
  if (!m_Terminal)
    return;
  std::string sgr = "\x1b[0";
  if (attribute & 0x08)
    sgr += ";1";
  if (attribute & 0x80)
    sgr += ";5";
  sgr += ";3" + std::to_string(kAnsiColour[attribute & 7]);
  sgr += ";4" + std::to_string(kAnsiColour[(attribute >> 4) & 7]) + "m";
  Send(sgr);
  m_AttributeSent = true;
}

void LocalConsole::NewLine() {
  m_Cursor.column = 1;
  if (!m_Terminal || m_Cursor.row < m_Rows)
    ++m_Cursor.row;
}

void LocalConsole::Advance(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      m_Cursor.column = 1;
      break;
    case '\n':
      // Terminals translate LF to CR LF on output; a text file starts a new line.
      NewLine();
      break;
    case '\b':
      if (m_Cursor.column > m_Columns)
        m_Cursor.column = m_Columns;
      if (m_Cursor.column > 1)
        --m_Cursor.column;
      break;
    case '\t':
      m_Cursor.column = ((m_Cursor.column - 1) / 8 + 1) * 8 + 1;
      if (m_Terminal && m_Cursor.column > m_Columns)
        m_Cursor.column = m_Columns;
      break;
    case 7:
      break;
    default:
      // After the last column the terminal waits (column m_Columns + 1) and wraps only before
      // the next character, so a CR LF right after a full row moves one row down, not two.
      if (m_Terminal && m_Cursor.column > m_Columns)
        NewLine();
      ++m_Cursor.column;
      break;
  }
}

void LocalConsole::WriteText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + 8);
  for (char c : cp437) {
    auto byte = static_cast<std::uint8_t>(c);
    if (IsControl(byte)) {
      if (byte != 7 || m_Terminal)
        out.push_back(c);
    } else {
      AppendUtf8(Cp437ToUnicode(byte), out);
    }
    Advance(byte);
  }
  Send(out);
}

void LocalConsole::Printf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0)
    return;
  WriteText(std::string_view(buffer, std::min<std::size_t>(length, sizeof buffer - 1)));
}
