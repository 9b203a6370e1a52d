#pragma once
// What the ANSI and Avatar writers share: a pending colour, which SetColour changes without
// writing anything, and a current colour, the one the file last set. FlushColour (which the
// writers call before every text) sends the change from the current to the pending colour, and
// only when the two differ.
//
// The codes can also be had as bytes (ColourCode, PendingColourCode, and the writers' own codes
// of a run of blanks) instead of being written, for a caller that builds a whole line and writes it
// at once: the lines of a bulletin are most of its bytes, and one write per line is much cheaper
// than one per piece.

#include <cstddef>
#include <cstdint>

class ColourWriter {
 public:
  // The most bytes of a colour code or of a run of blanks.
  static constexpr std::size_t kMaxCode = 16;

  explicit ColourWriter(std::uint16_t startColour)
      : m_Pending(startColour), m_Current(startColour) {}
  virtual ~ColourWriter() = default;

  virtual bool FlushColour() { return EmitColour(m_Pending); }
  // Makes attribute the current colour and writes its code; true without writing anything when
  // it already is the current colour.
  virtual bool EmitColour(std::uint16_t attribute) = 0;
  virtual bool ClearScreen() = 0;
  // Columns and rows from 1.
  virtual bool GotoXY(int column, int row) = 0;
  virtual void SetColours(std::uint16_t foreground, std::uint16_t background) {
    SetColour(static_cast<std::uint16_t>(foreground + 16 * background));
  }
  virtual void SetColour(std::uint16_t attribute) { m_Pending = attribute; }

  // What EmitColour writes, put at out (kMaxCode bytes) instead, with the same change of the
  // current colour; returns its length (0 when attribute already is the current colour).
  virtual std::size_t ColourCode(std::uint16_t attribute, char* out) = 0;
  // The same for FlushColour, which has something to send only while this is true.
  std::size_t PendingColourCode(char* out) { return ColourCode(m_Pending, out); }
  bool ColourPending() const { return m_Pending != m_Current; }
  // True when attribute is the current colour and no other is pending: SetColour(attribute)
  // would change nothing.
  bool IsSettledIn(std::uint16_t attribute) const {
    return m_Pending == attribute && m_Current == attribute;
  }

 protected:
  std::uint16_t CurrentColour() const { return m_Current; }
  void SetCurrentColour(std::uint16_t attribute) { m_Current = attribute; }

 private:
  std::uint16_t m_Pending;
  std::uint16_t m_Current;
};
