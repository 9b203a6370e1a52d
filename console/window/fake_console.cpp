#include "console/window/fake_console.h"

#include <algorithm>

#include "base/cp437.h"

FakeConsole::FakeConsole() = default;

void FakeConsole::SetWindow(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  bottom_ = std::clamp(bottom, top_, kRows);
  GotoXY(1, 1);
}

void FakeConsole::ClearWindow() {
  for (int row = top_; row <= bottom_; ++row) {
    for (Cell& cell : cells_[row - 1])
      cell = Cell{' ', attr_};
  }
  GotoXY(1, 1);
}

void FakeConsole::GotoXY(int col, int row) {
  col_ = col;
  row_ = row;
}

void FakeConsole::PutText(std::string_view cp437) {
  const int screen_row = top_ + row_ - 1;
  for (const char c : cp437) {
    if (screen_row >= top_ && screen_row <= bottom_ && col_ >= 1 && col_ <= kCols)
      cells_[screen_row - 1][col_ - 1] = Cell{static_cast<std::uint8_t>(c), attr_};
    ++col_;
  }
}

int FakeConsole::ReadKey() {
  while (!keys_.empty()) {
    Step step = std::move(keys_.front());
    keys_.pop_front();
    if (!step.action)
      return step.code;
    step.action();
  }
  return kKeyEndOfInput;
}

void FakeConsole::Type(std::string_view text) {
  for (const char c : text)
    keys_.push_back(Step{static_cast<std::uint8_t>(c), nullptr});
}

void FakeConsole::Press(int code) {
  keys_.push_back(Step{code, nullptr});
}

void FakeConsole::Then(std::function<void()> action) {
  keys_.push_back(Step{0, std::move(action)});
}

std::uint8_t FakeConsole::CharAt(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols)
    return ' ';
  return cells_[row - 1][col - 1].ch;
}

std::uint8_t FakeConsole::AttrAt(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols)
    return 0x07;
  return cells_[row - 1][col - 1].attr;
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
