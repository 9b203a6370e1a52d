#pragma once
// Reading one post of the echo area: the Author:, Source: and Oneliner: fields of its body as
// the wall lines they give. Nothing else of the message counts: kludge lines, the tear line,
// the origin line, SEEN-BY and PATH lines and any other text are passed over.

#include <cstdint>
#include <string>
#include <string_view>

#include "door/wall/echo_store.h"
#include "ftn/echo_area.h"

inline constexpr const char* kEchoPostTo = "IBBS1LINE";
inline constexpr const char* kEchoPostSubject = "InterBBS Oneliner";

// A body longer than this is no oneliner post: it is passed over unread.
inline constexpr std::size_t kMaxEchoPostBody = 64 * 1024;
// The wall lines one post may bring; the rest of a longer post is dropped.
inline constexpr int kMaxEchoPostLines = 10;

struct EchoReadRules {
  std::size_t lineLength = 46;     // ONELINERLENGTH: a longer field goes on in further lines
  std::int16_t defaultColour = 7;  // for lines without a colour code
  std::string ownAddress;          // as NormalEchoAddress gives it: posts from it are ours
};

enum class EchoPostVerdict {
  Taken,
  NotForTheWall,  // To is not IBBS1LINE
  OwnPost,        // written by this BBS
  TooLarge,
  EmptyBody,
  NoAuthor,
  NoSource,
  NoText,
};

struct EchoPostReading {
  EchoPostVerdict verdict = EchoPostVerdict::Taken;
  EchoWallPost post;     // filled as far as it was read
  int droppedLines = 0;  // wall lines beyond kMaxEchoPostLines
};

EchoPostReading ReadEchoPost(const EchoMessage& message, const EchoReadRules& rules);

// Why a post is passed over, for the log; empty for Taken.
std::string EchoVerdictText(EchoPostVerdict verdict);

// A FidoNet address as zone:net/node, with .point when the point is not 0 and without a
// @domain; empty when text is none ("21:1/100.0@fsxnet" gives "21:1/100").
std::string NormalEchoAddress(std::string_view text);
