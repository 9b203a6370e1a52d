#include "datastore/dos_date_time.h"

#include <sys/time.h>
#include <ctime>

#include "datastore/little_endian.h"

void DosDate::Encode(std::uint8_t* out) const {
  PutInt16(out, year);
  PutUint8(out + 2, day);
  PutUint8(out + 3, month);
}

DosDate DosDate::Decode(const std::uint8_t* in) {
  DosDate date;
  date.year = GetInt16(in);
  date.day = GetUint8(in + 2);
  date.month = GetUint8(in + 3);
  return date;
}

void DosTime::Encode(std::uint8_t* out) const {
  PutUint8(out, minute);
  PutUint8(out + 1, hour);
  PutUint8(out + 2, hundredths);
  PutUint8(out + 3, second);
}

DosTime DosTime::Decode(const std::uint8_t* in) {
  DosTime time;
  time.minute = GetUint8(in);
  time.hour = GetUint8(in + 1);
  time.hundredths = GetUint8(in + 2);
  time.second = GetUint8(in + 3);
  return time;
}

DosStamp CurrentDosStamp() {
  timeval now{};
  gettimeofday(&now, nullptr);
  time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);

  DosStamp stamp;
  stamp.date.year = static_cast<std::int16_t>(local.tm_year + 1900);
  stamp.date.day = static_cast<std::uint8_t>(local.tm_mday);
  stamp.date.month = static_cast<std::uint8_t>(local.tm_mon + 1);
  stamp.time.minute = static_cast<std::uint8_t>(local.tm_min);
  stamp.time.hour = static_cast<std::uint8_t>(local.tm_hour);
  stamp.time.hundredths = static_cast<std::uint8_t>(now.tv_usec / 10000);
  // A leap second shows as 60; the stamp keeps what the clock says.
  stamp.time.second = static_cast<std::uint8_t>(local.tm_sec);
  return stamp;
}

DosDate CurrentDosDate() {
  return CurrentDosStamp().date;
}
