#pragma once
// The 4-byte date and time stamps of the data files and the league packets.
//
//   DosDate: int16 year (four digits), uint8 day of month (1-31), uint8 month (1-12)
//   DosTime: uint8 minute, uint8 hour, uint8 hundredths of a second, uint8 second

#include <cstdint>

struct DosDate {
  static constexpr int kSize = 4;

  std::int16_t year = 0;
  std::uint8_t day = 0;
  std::uint8_t month = 0;

  // A date with a zero year, day or month has never been set.
  bool IsUnset() const { return year == 0 || day == 0 || month == 0; }

  void Encode(std::uint8_t* out) const;
  static DosDate Decode(const std::uint8_t* in);

  friend bool operator==(const DosDate&, const DosDate&) = default;
};

struct DosTime {
  static constexpr int kSize = 4;

  std::uint8_t minute = 0;
  std::uint8_t hour = 0;
  std::uint8_t hundredths = 0;
  std::uint8_t second = 0;

  void Encode(std::uint8_t* out) const;
  static DosTime Decode(const std::uint8_t* in);

  friend bool operator==(const DosTime&, const DosTime&) = default;
};

// Date and time taken from one reading of the local clock, so they never straddle midnight.
struct DosStamp {
  DosDate date;
  DosTime time;
};

// The local date and time now, hundredths from the sub-second part of the clock.
DosStamp CurrentDosStamp();
DosDate CurrentDosDate();
