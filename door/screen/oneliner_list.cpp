#include "door/screen/oneliner_list.h"

#include <cstdio>
#include <cstring>

#include "datastore/echo_state_file.h"
#include "door/config/random.h"
#include "door/wall/shown_text.h"
#include "door/wall/wall_window.h"
#include "doorkit/kit.h"

namespace {

constexpr int kTextBuffer = 78;  // a slot's 77-byte text field and a spare zero

std::string Cut(const std::string& text, int length) {
  return text.size() > static_cast<std::size_t>(length) ? text.substr(0, length) : text;
}

// The line text of a slot that is not deleted, in the current view, at most length characters.
std::string LineText(const DoorCall& call, WallView view, std::int16_t slot, std::int32_t line,
                     int length) {
  const Settings& s = call.Settings;
  const OnelinerFile& wall = call.OnelinerDataFile;
  switch (view) {
    case ViewWriter: {
      std::string writer;
      if (line >= 0 && static_cast<std::size_t>(line) < call.WallWriters.size()) {
        writer = ShownText(call.WallWriters[line].data(), kNameEntrySize - 1);
      }
      return Cut(writer.empty() ? ShownText(s.UNKNOWNWRITERTEXT, kText76Length) : writer, length);
    }
    case ViewBbs: {
      const std::int16_t bbs = wall.GetBbs(slot);
      std::string name;
      if (bbs >= kFirstEchoBbs) {
        // A line from the echo area shows the BBS its post named.
        name = call.EchoSourceName ? call.EchoSourceName(bbs) : std::string();
        if (name.empty()) {
          name = s.UNKNOWNBBSTEXT;
        }
      } else {
        name = WallBbsName(bbs, call.InterBbsActive, call.OwnNodeIndex, call.LeagueNodes.nodeCount,
                           call.LeagueNodes.name, Kit().Caller.BbsName, s.UNKNOWNBBSTEXT);
      }
      return Cut(ShownText(name.c_str(), name.size()), length);
    }
    case ViewDateTime: {
      const DosDate date = wall.GetDate(slot);
      const DosTime time = wall.GetTime(slot);
      return Cut(WallDateTime(date.day, date.month, date.year, time.hour, time.minute, time.second),
                 length);
    }
    case ViewText:
    default: {
      char text[kTextBuffer] = {};
      wall.GetText(slot, text);
      text[kTextBuffer - 1] = '\0';
      const std::string shown = ShownText(text, static_cast<std::size_t>(length));
      return shown.empty() ? Cut(ShownText(s.UNKNOWNMESSAGETEXT, kText76Length), length) : shown;
    }
  }
}

int LineColour(DoorCall& call, std::int16_t slot) {
  switch (call.Settings.ONELINEFOREGROUNDCOLOUR.Mode) {
    case OnelinerColourMode::RandomPattern:
      return Random(call.Random, 8);
    case OnelinerColourMode::IncrementalPattern:
      return slot % 8;
    default:
      return call.OnelinerDataFile.GetColour(slot);
  }
}

}  // namespace

std::string WallBbsName(std::int16_t bbs, bool interBbs, int ownNode, int nodeCount,
                        const std::function<std::string(int slot)>& nodeName,
                        const std::string& thisBbsName, const std::string& unknownBbs) {
  if (!interBbs) {
    return thisBbsName;
  }
  if (bbs < 0 || bbs >= nodeCount || !nodeName) {
    return unknownBbs;
  }
  int slot = bbs;
  if (bbs == 0) {
    slot = ownNode;
  } else if (bbs == ownNode) {
    slot = 0;
  }
  const std::string name = nodeName(slot);
  return name.empty() ? unknownBbs : name;
}

std::string WallDateTime(int day, int month, int year, int hour, int minute, int second) {
  char text[64];
  std::snprintf(text, sizeof text, "%02i/%02i/%04i %02i:%02i.%02i", day, month, year, hour, minute,
                second);
  return text;
}

void WriteOnelinerText(const char* text, int colour, int background) {
  const int base = (colour > 7 ? colour - 8 : colour) & 0x07;
  const int bright = base + 8;
  const std::size_t length = std::strlen(text);
  auto put = [background](char c, int foreground) {
    KitSetColour(foreground, background);
    KitPutChar(c);
  };
  std::size_t i = 0;
  while (i < length) {
    const char c = text[i];
    if (c >= 'A' && c <= 'Z') {
      put(c, 15);
      ++i;
      if (i < length && base != 7) {
        put(text[i], bright);
        ++i;
        if (i < length) {
          put(text[i], base);
          ++i;
        }
      }
    } else {
      put(c, base);
      ++i;
    }
  }
}

void DrawOnelinerList(DoorCall& call, WallView view) {
  const Settings& s = call.Settings;
  const int length = s.ONELINERLENGTH;
  const std::int32_t stored = StoredCount(call);
  const std::int32_t first = WindowStart(call, s.ONELINERLINES);
  for (std::int32_t i = first; i < first + s.ONELINERLINES && i < stored; ++i) {
    const std::int16_t slot = static_cast<std::int16_t>(i);
    const int row = s.ONELINEY + (i - first);
    const bool deleted = call.OnelinerDataFile.IsDeleted(slot);
    const std::string text = deleted ? Cut(ShownText(s.DELETEDTEXT, kText76Length), length)
                                     : LineText(call, view, slot, i - first, length);

    KitSetColour(s.ONELINEFOREGROUNDCOLOUR.Fixed, s.ONELINEBACKGROUNDCOLOUR);
    KitSetCursor(row, s.ONELINEX);
    KitRepeatChar(' ', length + 2);
    const int column = s.ONELINEX + length / 2 + 1 - static_cast<int>(text.size()) / 2;
    KitSetCursor(row, column);
    if (deleted) {
      KitSetColour(s.DELETEDFOREGROUNDCOLOUR, s.DELETEDBACKGROUNDCOLOUR);
      KitPutString(text.c_str());
      continue;
    }
    if (view == ViewText) {
      KitSetCursor(row, column - 1);
      KitSetColour(s.QUOTEFOREGROUNDCOLOUR, s.QUOTEBACKGROUNDCOLOUR);
      KitPutChar('"');
    }
    WriteOnelinerText(text.c_str(), LineColour(call, slot), s.ONELINEBACKGROUNDCOLOUR);
    if (view == ViewText) {
      KitSetColour(s.QUOTEFOREGROUNDCOLOUR, s.QUOTEBACKGROUNDCOLOUR);
      KitPutChar('"');
    }
  }
}
