#pragma once
// AnsiFile: a TextFile that colours its text with ANSI sequences. SetColour only records the
// colour the next text is to have; the sequence goes out just before that text (WriteString,
// PutChars, WriteLine, Printf, GotoXY), and only when it differs from the colour last sent.
// PutChar sends no pending colour. The file is taken to start in colour 7, the terminal's
// default.
//
// Codes: colour "ESC[...m" (EmitColour); a run of n blanks "ESC[nC" (cursor forward), of any
// other character n bytes; clear screen "ESC[2J"; cursor "ESC[row;columnH"; Close appends
// "ESC[0mESC[255D".

#include <charconv>
#include <cstddef>
#include <cstdint>

#include "datastore/text_file.h"
#include "door/bulletins/colour_writer.h"

class AnsiFile : public TextFile, public ColourWriter {
 public:
  static constexpr std::uint16_t kStartColour = 7;

  AnsiFile(const char* fileName, std::int16_t mode);

  void Close() override;
  bool WriteString(const char* text) override;
  bool PutChars(char c, std::int16_t count) override;

  // Only what changes is sent, except after a parameter 0 (bright or blinking turned off),
  // which resets a terminal to its default colours: then every part of the new colour that is
  // not the default follows the 0.
  bool EmitColour(std::uint16_t attribute) override;
  std::size_t ColourCode(std::uint16_t attribute, char* out) override;
  bool ClearScreen() override;
  bool GotoXY(int column, int row) override;

  // What PutChars(' ', count) writes after the pending colour, put at out (kMaxCode bytes);
  // returns its length.
  static std::size_t BlanksCode(std::int16_t count, char* out) {
    char* end = out;
    *end++ = '\033';
    *end++ = '[';
    end = std::to_chars(end, out + kMaxCode - 1, count).ptr;
    *end++ = 'C';
    return static_cast<std::size_t>(end - out);
  }
};
