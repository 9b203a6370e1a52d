#pragma once
// What the ANSI and Avatar writers share: a pending colour, which SetColour changes without
// writing anything, and a current colour, the one the file last set. FlushColour (which the
// writers call before every text) sends the change from the current to the pending colour, and
// only when the two differ.

#include <cstdint>

class ColourWriter {
 public:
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

 protected:
  std::uint16_t CurrentColour() const { return m_Current; }
  void SetCurrentColour(std::uint16_t attribute) { m_Current = attribute; }

 private:
  std::uint16_t m_Pending;
  std::uint16_t m_Current;
};
