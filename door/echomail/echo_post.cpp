#include "door/echomail/echo_post.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "door/echomail/echo_text.h"

namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(text[i]) != Upper(prefix[i])) {
      return false;
    }
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  return text;
}

// The body's lines: CR, LF or CR LF end a line.
std::vector<std::string_view> BodyLines(std::string_view body) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r' || body[i] == '\n') {
      lines.push_back(body.substr(start, i - start));
      if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') {
        ++i;
      }
      start = i + 1;
    }
  }
  if (start < body.size()) {
    lines.push_back(body.substr(start));
  }
  return lines;
}

struct Kludges {
  std::string msgid;
  EchoCharset charset = EchoCharset::Cp437;
  bool chrsSeen = false;
};

void TakeKludge(std::string_view kludge, Kludges& kludges) {
  if (StartsWithNoCase(kludge, "MSGID:") && kludges.msgid.empty()) {
    kludges.msgid = std::string(TrimBlanks(kludge.substr(6)));
  } else if (StartsWithNoCase(kludge, "CHRS:") && !kludges.chrsSeen) {
    kludges.charset = CharsetOfChrs(TrimBlanks(kludge.substr(5)));
    kludges.chrsSeen = true;
  } else if (StartsWithNoCase(kludge, "CHARSET:") && !kludges.chrsSeen) {
    kludges.charset = CharsetOfChrs(TrimBlanks(kludge.substr(8)));
    kludges.chrsSeen = true;
  }
}

bool IsTrailerLine(std::string_view line) {
  return line.substr(0, 3) == "---" || StartsWithNoCase(line, " * Origin:") ||
         StartsWithNoCase(line, "SEEN-BY:");
}

// The address in the last parentheses of an origin line.
std::string OriginAddress(std::string_view line) {
  const std::size_t close = line.rfind(')');
  const std::size_t open = line.rfind('(', close);
  if (close == std::string_view::npos || open == std::string_view::npos) {
    return std::string();
  }
  return NormalEchoAddress(line.substr(open + 1, close - open - 1));
}

void WrittenStamp(const std::tm& written, DosDate& date, DosTime& time) {
  std::tm when = written;
  if (when.tm_year < 80 || when.tm_year > 1000 || when.tm_mday < 1 || when.tm_mday > 31 ||
      when.tm_mon < 0 || when.tm_mon > 11) {
    // No usable date in the header: the post counts from when it arrived.
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &when);
  }
  date.year = static_cast<std::int16_t>(when.tm_year + 1900);
  date.month = static_cast<std::uint8_t>(when.tm_mon + 1);
  date.day = static_cast<std::uint8_t>(when.tm_mday);
  time.hour = static_cast<std::uint8_t>(when.tm_hour < 0 || when.tm_hour > 23 ? 0 : when.tm_hour);
  time.minute = static_cast<std::uint8_t>(when.tm_min < 0 || when.tm_min > 59 ? 0 : when.tm_min);
  time.second = static_cast<std::uint8_t>(when.tm_sec < 0 || when.tm_sec > 59 ? 0 : when.tm_sec);
  time.hundredths = 0;
}

std::string FieldValue(std::string_view value, EchoCharset charset, int* colour = nullptr) {
  CleanText clean = CleanEchoText(value, charset);
  if (colour) {
    *colour = clean.colour;
  }
  return clean.text;
}

}  // namespace

std::string NormalEchoAddress(std::string_view text) {
  text = TrimBlanks(text);
  const std::size_t at = text.find('@');
  const std::string plain(text.substr(0, at));
  unsigned zone = 0, net = 0, node = 0, point = 0;
  int used = 0;
  if (std::sscanf(plain.c_str(), "%u:%u/%u%n", &zone, &net, &node, &used) != 3) {
    return std::string();
  }
  std::string rest = plain.substr(static_cast<std::size_t>(used));
  if (!rest.empty()) {
    int more = 0;
    if (rest[0] != '.' || std::sscanf(rest.c_str(), ".%u%n", &point, &more) != 1 ||
        static_cast<std::size_t>(more) != rest.size()) {
      return std::string();
    }
  }
  if (zone == 0 || zone > 65535 || net > 65535 || node > 65535 || point > 65535) {
    return std::string();
  }
  char out[32];
  if (point != 0) {
    std::snprintf(out, sizeof out, "%u:%u/%u.%u", zone, net, node, point);
  } else {
    std::snprintf(out, sizeof out, "%u:%u/%u", zone, net, node);
  }
  return out;
}

EchoPostReading ReadEchoPost(const EchoMessage& message, const EchoReadRules& rules) {
  EchoPostReading reading;
  EchoWallPost& post = reading.post;
  const std::string_view to = TrimBlanks(message.to);
  if (to.size() != std::string_view(kEchoPostTo).size() || !StartsWithNoCase(to, kEchoPostTo)) {
    reading.verdict = EchoPostVerdict::NotForTheWall;
    return reading;
  }
  if (message.body.size() > kMaxEchoPostBody) {
    reading.verdict = EchoPostVerdict::TooLarge;
    return reading;
  }
  Kludges kludges;
  for (const std::string& kludge : message.kludges) {
    TakeKludge(kludge, kludges);
  }
  const std::vector<std::string_view> lines = BodyLines(message.body);
  std::string origin;
  for (const std::string_view line : lines) {
    if (!line.empty() && line[0] == '\x01') {
      // A base that leaves the kludges in the text.
      TakeKludge(line.substr(1), kludges);
    } else if (StartsWithNoCase(line, " * Origin:")) {
      origin = OriginAddress(line);
    }
  }
  post.msgid = kludges.msgid;
  if (!rules.ownAddress.empty()) {
    const std::size_t blank = post.msgid.find(' ');
    const std::string from = !post.msgid.empty()
                                 ? NormalEchoAddress(std::string_view(post.msgid).substr(0, blank))
                                 : origin;
    if (from == rules.ownAddress) {
      reading.verdict = EchoPostVerdict::OwnPost;
      return reading;
    }
  }
  WrittenStamp(message.written, post.date, post.time);

  bool anyText = false;
  bool author = false, source = false;
  for (const std::string_view raw : lines) {
    if (raw.empty() || raw[0] == '\x01' || IsTrailerLine(raw)) {
      continue;
    }
    const std::string_view line = TrimBlanks(raw);
    if (line.empty()) {
      continue;
    }
    anyText = true;
    if (StartsWithNoCase(line, "Author:")) {
      if (!author) {
        post.author = FieldValue(line.substr(7), kludges.charset).substr(0, 40);
        author = !post.author.empty();
      }
    } else if (StartsWithNoCase(line, "Source:")) {
      if (!source) {
        post.source =
            FieldValue(line.substr(7), kludges.charset).substr(0, EchoState::kMaxSourceName);
        source = !post.source.empty();
      }
    } else if (StartsWithNoCase(line, "Oneliner:")) {
      int colour = -1;
      const std::string text = FieldValue(line.substr(9), kludges.charset, &colour);
      const std::int16_t shown = colour < 0
                                     ? rules.defaultColour
                                     : static_cast<std::int16_t>(colour > 7 ? colour - 8 : colour);
      for (const std::string& piece : WrapAtWord(text, rules.lineLength)) {
        if (static_cast<int>(post.lines.size()) >= kMaxEchoPostLines) {
          ++reading.droppedLines;
          continue;
        }
        post.lines.push_back({piece, shown});
      }
    }
  }
  if (!anyText) {
    reading.verdict = EchoPostVerdict::EmptyBody;
  } else if (!author) {
    reading.verdict = EchoPostVerdict::NoAuthor;
  } else if (!source) {
    reading.verdict = EchoPostVerdict::NoSource;
  } else if (post.lines.empty()) {
    reading.verdict = EchoPostVerdict::NoText;
  }
  if (reading.verdict != EchoPostVerdict::Taken) {
    // A post passed over gives the wall nothing.
    post.lines.clear();
    reading.droppedLines = 0;
  }
  return reading;
}

std::string EchoVerdictText(EchoPostVerdict verdict) {
  switch (verdict) {
    case EchoPostVerdict::Taken:
      return std::string();
    case EchoPostVerdict::NotForTheWall:
      return "not addressed to IBBS1LINE";
    case EchoPostVerdict::OwnPost:
      return "written by this BBS";
    case EchoPostVerdict::TooLarge:
      return "too large for a oneliner post";
    case EchoPostVerdict::EmptyBody:
      return "empty body";
    case EchoPostVerdict::NoAuthor:
      return "no Author";
    case EchoPostVerdict::NoSource:
      return "no Source";
    case EchoPostVerdict::NoText:
      return "no Oneliner text";
  }
  return std::string();
}
