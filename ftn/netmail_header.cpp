#include "ftn/netmail_header.h"

#include <cstdio>
#include <cstring>

#include "datastore/little_endian.h"
#include "ftn/text_field.h"

namespace {

constexpr int kFromUserName = 0;
constexpr int kToUserName = 36;
constexpr int kSubject = 72;
constexpr int kDateTime = 144;
constexpr int kTimesRead = 164;
constexpr int kDestNode = 166;
constexpr int kOrigNode = 168;
constexpr int kCost = 170;
constexpr int kOrigNet = 172;
constexpr int kDestNet = 174;
constexpr int kDestZone = 176;
constexpr int kOrigZone = 178;
constexpr int kDestPoint = 180;
constexpr int kOrigPoint = 182;
constexpr int kReplyTo = 184;
constexpr int kAttribute = 186;
constexpr int kNextReply = 188;

static_assert(kToUserName == kFromUserName + NetmailHeader::kUserNameSize);
static_assert(kSubject == kToUserName + NetmailHeader::kUserNameSize);
static_assert(kDateTime == kSubject + NetmailHeader::kSubjectSize);
static_assert(kTimesRead == kDateTime + NetmailHeader::kDateTimeSize);
static_assert(kNextReply + 2 == NetmailHeader::kSize);

}  // namespace

void NetmailHeader::Encode(std::uint8_t* out) const {
  PutTextField(out + kFromUserName, kUserNameSize, fromUserName);
  PutTextField(out + kToUserName, kUserNameSize, toUserName);
  PutTextField(out + kSubject, kSubjectSize, subject);
  PutTextField(out + kDateTime, kDateTimeSize, dateTime);
  PutUint16(out + kTimesRead, timesRead);
  PutUint16(out + kDestNode, destNode);
  PutUint16(out + kOrigNode, origNode);
  PutUint16(out + kCost, cost);
  PutUint16(out + kOrigNet, origNet);
  PutUint16(out + kDestNet, destNet);
  PutUint16(out + kDestZone, destZone);
  PutUint16(out + kOrigZone, origZone);
  PutUint16(out + kDestPoint, destPoint);
  PutUint16(out + kOrigPoint, origPoint);
  PutUint16(out + kReplyTo, replyTo);
  PutUint16(out + kAttribute, attribute);
  PutUint16(out + kNextReply, nextReply);
}

NetmailHeader NetmailHeader::Decode(const std::uint8_t* in) {
  NetmailHeader header;
  header.fromUserName = GetTextField(in + kFromUserName, kUserNameSize);
  header.toUserName = GetTextField(in + kToUserName, kUserNameSize);
  header.subject = GetTextField(in + kSubject, kSubjectSize);
  header.dateTime = GetTextField(in + kDateTime, kDateTimeSize);
  header.timesRead = GetUint16(in + kTimesRead);
  header.destNode = GetUint16(in + kDestNode);
  header.origNode = GetUint16(in + kOrigNode);
  header.cost = GetUint16(in + kCost);
  header.origNet = GetUint16(in + kOrigNet);
  header.destNet = GetUint16(in + kDestNet);
  header.destZone = GetUint16(in + kDestZone);
  header.origZone = GetUint16(in + kOrigZone);
  header.destPoint = GetUint16(in + kDestPoint);
  header.origPoint = GetUint16(in + kOrigPoint);
  header.replyTo = GetUint16(in + kReplyTo);
  header.attribute = GetUint16(in + kAttribute);
  header.nextReply = GetUint16(in + kNextReply);
  return header;
}

namespace {

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int MonthOf(const char* name) {
  for (int i = 0; i < 12; ++i) {
    if (std::strncmp(name, kMonths[i], 3) == 0)
      return i;
  }
  return -1;
}

}  // namespace

std::string FormatNetmailDateTime(const std::tm& local) {
  int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
  int year = (local.tm_year + 1900) % 100;
  char text[64];
  std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", local.tm_mday, kMonths[month],
                year < 0 ? -year : year, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

bool ParseNetmailDateTime(const std::string& text, std::tm& local) {
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  char month[4] = {};
  char weekday[4] = {};
  int consumed = 0;
  bool read = std::sscanf(text.c_str(), "%2d %3s %2d %2d:%2d:%2d%n", &day, month, &year, &hour,
                          &minute, &second, &consumed) == 6;
  if (!read) {
    second = 0;
    read = std::sscanf(text.c_str(), "%3s %2d %3s %2d %2d:%2d%n", weekday, &day, month, &year,
                       &hour, &minute, &consumed) == 6;
  }
  const int monthIndex = read ? MonthOf(month) : -1;
  if (monthIndex < 0 || day < 1 || day > 31 || year < 0 || hour > 23 || minute > 59 ||
      second > 60 || hour < 0 || minute < 0 || second < 0) {
    return false;
  }
  std::tm parsed{};
  parsed.tm_mday = day;
  parsed.tm_mon = monthIndex;
  parsed.tm_year = (year < 80 ? 2000 + year : 1900 + year) - 1900;
  parsed.tm_hour = hour;
  parsed.tm_min = minute;
  parsed.tm_sec = second;
  parsed.tm_isdst = -1;
  local = parsed;
  return true;
}
