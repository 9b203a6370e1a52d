#pragma once
// The byte parser of the shadow screen: ANSI (ECMA-48) and Avatar level 0 (FSC-0025) output,
// fed one byte at a time, turned into actions for a screen state. It keeps only where it is in
// a sequence, so a sequence split over several Feed calls works; anything it does not know is
// consumed and dropped, never fatal. What the actions mean is the state's (shadow_screen.h
// lists the sequences supported).

#include <cstddef>
#include <cstdint>
#include <vector>

// The parameters of a control sequence: a number per parameter, -1 for one left empty
// ("CSI ;5H"), at most 16, each at most 9999.
struct CsiParams {
  std::vector<int> values;
  // The parameter at index, or defaultValue when it is missing, empty or 0.
  int Get(std::size_t index, int defaultValue) const {
    if (index >= values.size() || values[index] <= 0)
      return defaultValue;
    return values[index];
  }
};

// What the parser finds, in the order of the bytes.
class TerminalActions {
 public:
  virtual ~TerminalActions() = default;
  // A CP437 glyph to write at the cursor.
  virtual void Glyph(std::uint8_t c) = 0;
  // BS (8), HT (9), LF (10) or CR (13); also inside a sequence, which then goes on.
  virtual void Control(std::uint8_t c) = 0;
  // FF (12) outside Avatar: clear the screen and home the cursor.
  virtual void FormFeed() = 0;
  // ESC and one of 7 8 c D E M.
  virtual void Escape(std::uint8_t final) = 0;
  // CSI params final, for a final byte 0x40 to 0x7E of a sequence without a private marker.
  virtual void Csi(std::uint8_t final, const CsiParams& params) = 0;
  // Avatar, only while it is switched on: ^L clear screen; ^V command with its arguments
  // (^V ^A a: one, ^V ^H r c: two, others none); ^Y c n: c repeated n times.
  virtual void AvatarClearScreen() = 0;
  virtual void AvatarCommand(std::uint8_t command, const std::uint8_t* args) = 0;
  virtual void AvatarRepeat(std::uint8_t c, int count) = 0;
};

class TerminalParser {
 public:
  void SetAvatar(bool on) { m_Avatar = on; }
  bool Avatar() const { return m_Avatar; }
  // Back to plain text, outside any sequence (Avatar stays as it is).
  void Reset();
  void Feed(std::uint8_t c, TerminalActions& actions);

 private:
  enum class State { kText, kEscape, kCsi, kAvatarV, kAvatarArgs, kAvatarRepeat };

  // A control that acts wherever it comes; true when c was one (27 starts a sequence).
  bool ControlByte(std::uint8_t c, TerminalActions& actions);
  void CsiByte(std::uint8_t c, TerminalActions& actions);
  void EscapeByte(std::uint8_t c, TerminalActions& actions);

  bool m_Avatar = false;
  State m_State = State::kText;
  CsiParams m_Params;
  bool m_ParamStarted = false;
  bool m_ParamSkipped = false;
  bool m_PrivateCsi = false;
  std::uint8_t m_AvatarCommand = 0;
  std::uint8_t m_AvatarArgs[2] = {0, 0};
  int m_AvatarArgCount = 0;
  int m_AvatarArgsWanted = 0;
};
