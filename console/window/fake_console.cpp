#include "console/window/fake_console.h"

#include <algorithm>

#include "base/cp437.h"

FakeConsole::FakeConsole() = default;

void FakeConsole::SetWindow(int top, int bottom) {
  m_Top = std::clamp(top, 1, kRows);
  m_Bottom = std::clamp(bottom, m_Top, kRows);
  GotoXY(1, 1);
}

void FakeConsole::ClearWindow() {
  for (int row = m_Top; row <= m_Bottom; ++row) {
    for (Cell& cell : m_Cells[row - 1])
      cell = Cell{' ', m_Attr};
  }
  GotoXY(1, 1);
}

void FakeConsole::GotoXY(int col, int row) {
  m_Col = col;
  m_Row = row;
}

void FakeConsole::PutText(std::string_view cp437) {
  const int screen_row = m_Top + m_Row - 1;
  for (const char c : cp437) {
    if (screen_row >= m_Top && screen_row <= m_Bottom && m_Col >= 1 && m_Col <= kCols)
      m_Cells[screen_row - 1][m_Col - 1] = Cell{static_cast<std::uint8_t>(c), m_Attr};
    ++m_Col;
  }
}

int FakeConsole::ReadKey() {
  while (!m_Keys.empty()) {
    Step step = std::move(m_Keys.front());
    m_Keys.pop_front();
    if (!step.action)
      return step.code;
    step.action();
  }
  return kKeyEndOfInput;
}

void FakeConsole::Type(std::string_view text) {
  for (const char c : text)
    m_Keys.push_back(Step{static_cast<std::uint8_t>(c), nullptr});
}

void FakeConsole::Press(int code) {
  m_Keys.push_back(Step{code, nullptr});
}

void FakeConsole::Then(std::function<void()> action) {
  m_Keys.push_back(Step{0, std::move(action)});
}

std::uint8_t FakeConsole::CharAt(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols)
    return ' ';
  return m_Cells[row - 1][col - 1].ch;
}

std::uint8_t FakeConsole::AttrAt(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols)
    return 0x07;
  return m_Cells[row - 1][col - 1].attr;
}

std::string FakeConsole::RowText(int row, int col, int length) const {
  std::string text;
  for (int c = col; c < col + length; ++c)
    text += static_cast<char>(CharAt(row, c));
  return text;
}

std::string FakeConsole::RowText(int row) const {
  std::string text = RowText(row, 1, kCols);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string FakeConsole::Dump() const {
  std::string dump;
  for (int row = 1; row <= kRows; ++row) {
    dump += (row < 10 ? " " : "") + std::to_string(row) + "|" + Cp437ToUtf8(RowText(row)) + "\n";
  }
  return dump;
}
