#include "door/screen/builtin_screens.h"

#include <cstring>

namespace {

// Code page 437 box drawing, single line.
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);
constexpr char kTopLeft = static_cast<char>(218);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);
constexpr char kRightTee = static_cast<char>(180);  // the line ends in a tee pointing left
constexpr char kLeftTee = static_cast<char>(195);

// Blue to white and back: the shading of the texts, one step per letter pair.
constexpr int kShades[] = {1, 9, 3, 11, 15, 11, 3, 9};
constexpr int kFrameColour = 9;
constexpr int kTeeColour = 11;
constexpr int kFieldColour = 3;
constexpr int kDotColour = 1;

class ScreenText {
 public:
  void At(int row, int column) {
    m_Out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  void Colour(int attribute) {
    if (attribute != m_Attribute) {
      m_Out += AnsiAttribute(attribute);
      m_Attribute = attribute;
    }
  }
  void Put(char c, int count = 1) { m_Out.append(static_cast<std::size_t>(count), c); }
  void Put(const char* text) { m_Out += text; }
  // A text whose letter pairs step through the shades.
  void Shaded(const char* text) {
    const int length = static_cast<int>(std::strlen(text));
    for (int i = 0; i < length; ++i) {
      Colour(kShades[(i / 2) % (sizeof kShades / sizeof kShades[0])]);
      Put(text[i]);
    }
  }
  // A horizontal rule from column first to column last of row.
  void Rule(int row, int first, int last) {
    At(row, first);
    Colour(kFrameColour);
    Put(kHorizontal, last - first + 1);
  }
  std::string Take() { return std::move(m_Out); }

 private:
  std::string m_Out;
  int m_Attribute = -1;
};

void DrawWallFrame(ScreenText& s) {
  // Top edge: a gap at columns 17 to 34 for the title at column 18.
  s.At(1, 1);
  s.Colour(kFrameColour);
  s.Put(kTopLeft);
  s.Put(kHorizontal, 15);
  s.Colour(kTeeColour);
  s.Put(kRightTee);
  s.At(1, 34);
  s.Put(kLeftTee);
  s.Colour(kFrameColour);
  s.Put(kHorizontal, 15);
  s.Put(kTopRight);
  for (int row = 2; row <= 21; ++row) {
    s.At(row, 1);
    s.Put(kVertical);
    s.At(row, 50);
    s.Put(kVertical);
  }
  // Bottom edge: a gap at columns 14 to 37 for the notice at column 15.
  s.At(22, 1);
  s.Put(kBottomLeft);
  s.Put(kHorizontal, 12);
  s.Colour(kTeeColour);
  s.Put(kRightTee);
  s.At(22, 37);
  s.Put(kLeftTee);
  s.Colour(kFrameColour);
  s.Put(kHorizontal, 12);
  s.Put(kBottomRight);
}

void DrawWritersPanel(ScreenText& s) {
  // Heading between tees in the middle of a rule over columns 52 to 79.
  s.Rule(1, 52, 56);
  s.Colour(kTeeColour);
  s.Put(kRightTee);
  s.Shaded("Coolest Writers!");
  s.Colour(kTeeColour);
  s.Put(kLeftTee);
  s.Colour(kFrameColour);
  s.Put(kHorizontal, 5);
  for (int rank = 1; rank <= 10; ++rank) {
    s.At(rank + 1, 52);
    s.Colour(kFrameColour);
    s.Put("[");
    s.Colour(kFieldColour);
    s.Put(rank < 10 ? " " : "");
    s.Put(std::to_string(rank).c_str());
    s.Colour(kFrameColour);
    s.Put("]");
    s.Colour(kDotColour);
    s.Put('.', 18);
    s.Colour(kFrameColour);
    s.Put("[");
    s.Colour(kFieldColour);
    s.Put("0000");
    s.Colour(kFrameColour);
    s.Put("]");
  }
  s.Rule(12, 52, 79);
  s.At(14, 52);
  s.Shaded("Total Lines Written: ");
  s.Colour(kFrameColour);
  s.Put("[     ]");
  s.At(15, 53);
  s.Shaded("Your Lines Written: ");
  s.Colour(kFrameColour);
  s.Put("[    ]");
  s.At(16, 53);
  s.Put("[  ]");
  s.Shaded(" % of users logging on");
  s.At(17, 53);
  s.Shaded("today have written a line!");
  s.Rule(22, 52, 79);
}

}  // namespace

std::string AnsiAttribute(int attribute) {
  // PC colour numbers in ANSI order: blue and red, cyan and brown swap places.
  static constexpr char kAnsiColour[] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  std::string sgr = "\x1b[0";
  if (attribute & 0x08) {
    sgr += ";1";
  }
  if (attribute & 0x80) {
    sgr += ";5";
  }
  sgr += ";3";
  sgr += kAnsiColour[attribute & 0x07];
  sgr += ";4";
  sgr += kAnsiColour[(attribute >> 4) & 0x07];
  sgr += "m";
  return sgr;
}

std::string BuiltInMainScreen() {
  ScreenText s;
  DrawWallFrame(s);
  DrawWritersPanel(s);
  s.Colour(7);
  return s.Take();
}
