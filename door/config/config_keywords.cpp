/*
 * Turns one keyword and its value from the configuration into a change of the settings or of the
 * protocol table. ApplyConfigKeywordTo is the way in: it tries the oneliner colour first, then a
 * table that pairs each plain keyword with a setter, and last the numbered PROTOCOL keywords. Most
 * setters are templates over a pointer to member, so one body serves all the settings that read
 * their value the same way. Nothing is reported back: a keyword that matches nowhere simply leaves
 * everything as it was. No state is kept between calls, so when a keyword comes twice the later
 * call works on what the earlier one left.
 */
#include "door/config/config_keywords.h"

#include <cstring>
#include <string_view>

#include "door/config/config_values.h"
#include "door/config/random.h"
#include "doorkit/colour_name.h"

namespace {

// Both limits are exclusive: the highest column taken is 79 and the highest row is 24.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

using ApplyValue = void (*)(Settings&, const char* value);

// One line of the keyword table. The setter is a plain function pointer, which lets the whole
// table be a compile-time constant; a setter that needs more than the settings and the value
// cannot go in it.
struct KeywordRule {
  std::string_view keyword;
  ApplyValue apply;
};

// Field is a pointer to member given as a template argument, so each setting gets its own function
// with the signature ApplyValue asks for. Anything ReadFlag does not take as on switches the
// setting off: an unknown word does not keep the old value.
template <auto Field>
void SetFlag(Settings& settings, const char* value) {
  settings.*Field = ReadFlag(value);
}

// The result is stored whatever the text was, so a name that is not a colour still replaces the
// earlier setting.
template <auto Field>
void SetColour(Settings& settings, const char* value) {
  settings.*Field = KitColourFromName(value);
}

// A column at or past the limit is dropped and the field keeps what it had, which is the default
// or the value of an earlier line. The check is made on the 16-bit number, after any wrap: 65615
// arrives as 79 and is stored, 65616 arrives as 80 and is dropped.
template <auto Field>
void SetColumn(Settings& settings, const char* value) {
  std::int16_t column = ReadNumber(value);
  if (column < kScreenColumns)
    settings.*Field = column;
}

// Works as SetColumn does, with the row limit: 24 is stored, 25 leaves the field alone.
template <auto Field>
void SetRow(Settings& settings, const char* value) {
  std::int16_t row = ReadNumber(value);
  if (row < kScreenRows)
    settings.*Field = row;
}

// Every number is stored, with no range check here; the reading alone decides what odd text turns
// into.
template <auto Field>
void SetSecurity(Settings& settings, const char* value) {
  settings.*Field = ReadSecurity(value);
}

// The character is stored in the case it was written in. An empty value stores the zero character,
// which takes the key away instead of keeping the default.
template <auto Field>
void SetKey(Settings& settings, const char* value) {
  settings.*Field = ReadKey(value);
}

// Text that is too long is shortened to what the field holds, not refused. An empty value empties
// the field.
template <auto Field>
void SetText(Settings& settings, const char* value) {
  CopyCut(settings.*Field, value);
}

// belowLow is what a value below low becomes: not always low itself.
template <auto Field, int low, int high, int belowLow>
void SetCount(Settings& settings, const char* value) {
  // Unlike a column or row, a count out of range is replaced and not ignored, so the field is
  // always written. With 5, 60, 5 a value of 3 becomes 5 and 100 becomes 60; with 1, 50, 50 a
  // value of 0 becomes 50, the same as one that is too high. Text without a number reads as 0 and
  // so takes the belowLow path.
  std::int16_t count = ReadNumber(value);
  if (count > high)
    count = high;
  else if (count < low)
    count = belowLow;
  settings.*Field = count;
}

// Several keywords share one byte, each owning one bit, so a line must change its own bit and
// leave the others. With the set at 7 and bit 2, an off value gives 7 & ~2 = 5. The cast brings
// the complement, which is computed as an int, back to a byte.
template <auto Set, std::uint8_t bit>
void SetBulletinBit(Settings& settings, const char* value) {
  if (ReadFlag(value))
    settings.*Set |= bit;
  else
    settings.*Set &= static_cast<std::uint8_t>(~bit);
}

// The value must be one of the four words as a whole, in any case. Any other text selects Default,
// even when an earlier line had chosen a style.
void SetTitleStyle(Settings& settings, const char* value) {
  if (EqualsIgnoringCase(value, "FIRE"))
    settings.TITLESTYLE = TitleStyle::Fire;
  else if (EqualsIgnoringCase(value, "FRESH"))
    settings.TITLESTYLE = TitleStyle::Fresh;
  else if (EqualsIgnoringCase(value, "GOTHIC"))
    settings.TITLESTYLE = TitleStyle::Gothic;
  else if (EqualsIgnoringCase(value, "METAL"))
    settings.TITLESTYLE = TitleStyle::Metal;
  else
    settings.TITLESTYLE = TitleStyle::Default;
}

// Not in the table: RANDOM draws from the run's random numbers.
void SetOnelinerColour(Settings& settings, RandomState& random, const char* value) {
  // The setting has two parts, a mode and a fixed colour. The three pattern and select modes
  // change the mode alone, so Fixed keeps its earlier value.
  OnelinerColour& colour = settings.ONELINEFOREGROUNDCOLOUR;
  if (EqualsIgnoringCase(value, "RANDOM")) {
    // RANDOM is settled here, once, and stored as an ordinary fixed colour; later code cannot tell
    // it from a colour named in the file. Each such line takes a draw from the shared random
    // state, so it shifts the numbers drawn afterwards.
    colour.Mode = OnelinerColourMode::FixedColour;
    colour.Fixed = static_cast<std::uint16_t>(Random(random, 8));
  } else if (EqualsIgnoringCase(value, "RANDOMPATTERN")) {
    colour.Mode = OnelinerColourMode::RandomPattern;
  } else if (EqualsIgnoringCase(value, "INCREMENTALPATTERN")) {
    colour.Mode = OnelinerColourMode::IncrementalPattern;
  } else if (EqualsIgnoringCase(value, "USERSELECT")) {
    colour.Mode = OnelinerColourMode::UserSelect;
  } else {
    // Oneliners are stored without the bright bit: a bright colour becomes its dark one.
    std::uint16_t fixed = KitColourFromName(value);
    colour.Mode = OnelinerColourMode::FixedColour;
    // Bright red is 12 and becomes 4, plain red; colours 0 to 7 are stored as they are.
    colour.Fixed = fixed > 7 ? static_cast<std::uint16_t>(fixed - 8) : fixed;
  }
}

// Takes the first character of the value and keeps the old setting unless it is in the list. Case
// counts, since the letters are listed in capitals: X is taken and x is ignored.
void SetOnelinerSpecifier(Settings& settings, const char* value) {
  constexpr std::string_view kAccepted = "#%?*ACLMUX";
  char specifier = ReadKey(value);
  if (specifier != '\0' && kAccepted.find(specifier) != std::string_view::npos)
    settings.ONELINESPECIFIER = specifier;
}

// One keyword sets two fields. CHANGEPROTOCOLSECURITY has no keyword of its own in the table, so
// this is where a configuration line changes it, and the two levels stay equal after each such
// line.
void SetDownloadSecurity(Settings& settings, const char* value) {
  settings.DOWNLOADBULLETINSECURITY = ReadSecurity(value);
  settings.CHANGEPROTOCOLSECURITY = settings.DOWNLOADBULLETINSECURITY;
}

using S = Settings;

// Names are matched whole, so the order of the lines has no effect as long as no name stands here
// twice; the first of two would win. The setter must suit the type of its field, or the line does
// not compile. A new plain setting needs a line here to be reachable from the configuration.
// ONELINEFOREGROUNDCOLOUR and the PROTOCOL keywords are left out because their setters need the
// random state or the protocol table.
constexpr KeywordRule kKeywordRules[] = {
    {"TITLESTYLE", SetTitleStyle},
    {"TITLEX", SetColumn<&S::TITLEX>},
    {"TITLEY", SetRow<&S::TITLEY>},
    {"COPYRIGHTX", SetColumn<&S::COPYRIGHTX>},
    {"COPYRIGHTY", SetRow<&S::COPYRIGHTY>},
    {"DISPLAYLOADING", SetFlag<&S::DISPLAYLOADING>},
    {"TOPTABLE", SetFlag<&S::TOPTABLE>},
    {"TOPTABLELENGTH", SetCount<&S::TOPTABLELENGTH, 5, 60, 5>},
    {"NAMECOLOUR", SetColour<&S::NAMECOLOUR>},
    {"NAMESX", SetColumn<&S::NAMESX>},
    {"NAMESY", SetRow<&S::NAMESY>},
    {"TOPTABLECOLOUR", SetColour<&S::TOPTABLECOLOUR>},
    {"TOPTABLEX", SetColumn<&S::TOPTABLEX>},
    {"TOPTABLEY", SetRow<&S::TOPTABLEY>},
    {"TOTALLINES", SetFlag<&S::TOTALLINES>},
    {"TOTALLINESCOLOUR", SetColour<&S::TOTALLINESCOLOUR>},
    {"TOTALLINESX", SetColumn<&S::TOTALLINESX>},
    {"TOTALLINESY", SetRow<&S::TOTALLINESY>},
    {"YOURLINES", SetFlag<&S::YOURLINES>},
    {"YOURLINESCOLOUR", SetColour<&S::YOURLINESCOLOUR>},
    {"YOURLINESX", SetColumn<&S::YOURLINESX>},
    {"YOURLINESY", SetRow<&S::YOURLINESY>},
    {"PERCENTAGE", SetFlag<&S::PERCENTAGE>},
    {"PERCENTAGECOLOUR", SetColour<&S::PERCENTAGECOLOUR>},
    {"PERCENTAGEX", SetColumn<&S::PERCENTAGEX>},
    {"PERCENTAGEY", SetRow<&S::PERCENTAGEY>},
    {"PROMPTX", SetColumn<&S::PROMPTX>},
    {"PROMPTY", SetRow<&S::PROMPTY>},
    {"ENTERPROMPTY", SetRow<&S::ENTERPROMPTY>},
    {"COLOURPROMPTY", SetRow<&S::COLOURPROMPTY>},
    {"ENTERONELINERY", SetRow<&S::ENTERONELINERY>},
    {"MENUPROMPTCOLOUR", SetColour<&S::MENUPROMPTCOLOUR>},
    {"MENUPROMPTTEXT", SetText<&S::MENUPROMPTTEXT>},
    {"MENUOPTIONSCOLOUR", SetColour<&S::MENUOPTIONSCOLOUR>},
    {"VIEWBULLETINPROMPTCOLOUR", SetColour<&S::VIEWBULLETINPROMPTCOLOUR>},
    {"VIEWBULLETINPROMPTTEXT", SetText<&S::VIEWBULLETINPROMPTTEXT>},
    {"VIEWBULLETINOPTIONSCOLOUR", SetColour<&S::VIEWBULLETINOPTIONSCOLOUR>},
    {"DOWNLOADBULLETINPROMPTCOLOUR", SetColour<&S::DOWNLOADBULLETINPROMPTCOLOUR>},
    {"DOWNLOADBULLETINPROMPTTEXT", SetText<&S::DOWNLOADBULLETINPROMPTTEXT>},
    {"DOWNLOADBULLETINOPTIONSCOLOUR", SetColour<&S::DOWNLOADBULLETINOPTIONSCOLOUR>},
    {"SELECTPROTOCOLPROMPTTEXT", SetText<&S::SELECTPROTOCOLPROMPTTEXT>},
    {"SELECTPROTOCOLPROMPTCOLOUR", SetColour<&S::SELECTPROTOCOLPROMPTCOLOUR>},
    {"SELECTPROTOCOLTITLETEXT", SetText<&S::SELECTPROTOCOLTITLETEXT>},
    {"SELECTPROTOCOLTITLECOLOUR", SetColour<&S::SELECTPROTOCOLTITLECOLOUR>},
    {"DOWNLOADPROMPTTEXT", SetText<&S::DOWNLOADPROMPTTEXT>},
    {"DOWNLOADPROMPTCOLOUR", SetColour<&S::DOWNLOADPROMPTCOLOUR>},
    {"REPLACEPROMPTTEXT", SetText<&S::REPLACEPROMPTTEXT>},
    {"REPLACEPROMPTCOLOUR", SetColour<&S::REPLACEPROMPTCOLOUR>},
    {"REPLACEOPTIONSCOLOUR", SetColour<&S::REPLACEOPTIONSCOLOUR>},
    {"DELETEPROMPTTEXT", SetText<&S::DELETEPROMPTTEXT>},
    {"DELETEPROMPTCOLOUR", SetColour<&S::DELETEPROMPTCOLOUR>},
    {"DELETEOPTIONSCOLOUR", SetColour<&S::DELETEOPTIONSCOLOUR>},
    {"ENTERPROMPTTEXT", SetText<&S::ENTERPROMPTTEXT>},
    {"ENTERPROMPTCOLOUR", SetColour<&S::ENTERPROMPTCOLOUR>},
    {"COLOURPROMPTTEXT", SetText<&S::COLOURPROMPTTEXT>},
    {"COLOURPROMPTCOLOUR", SetColour<&S::COLOURPROMPTCOLOUR>},
    {"COLOURSELECTTEXT", SetText<&S::COLOURSELECTTEXT>},
    {"BOXTOP", SetRow<&S::BOXTOP>},
    {"BOXLEFT", SetColumn<&S::BOXLEFT>},
    {"BOXBOTTOM", SetRow<&S::BOXBOTTOM>},
    {"BOXRIGHT", SetColumn<&S::BOXRIGHT>},
    {"ONELINEBACKGROUNDCOLOUR", SetColour<&S::ONELINEBACKGROUNDCOLOUR>},
    {"DELETEDFOREGROUNDCOLOUR", SetColour<&S::DELETEDFOREGROUNDCOLOUR>},
    {"DELETEDBACKGROUNDCOLOUR", SetColour<&S::DELETEDBACKGROUNDCOLOUR>},
    {"QUOTEFOREGROUNDCOLOUR", SetColour<&S::QUOTEFOREGROUNDCOLOUR>},
    {"QUOTEBACKGROUNDCOLOUR", SetColour<&S::QUOTEBACKGROUNDCOLOUR>},
    {"ONELINEX", SetColumn<&S::ONELINEX>},
    {"ONELINEY", SetRow<&S::ONELINEY>},
    {"NEXTTIMETEXT", SetText<&S::NEXTTIMETEXT>},
    {"DELETEDTEXT", SetText<&S::DELETEDTEXT>},
    {"UNKNOWNMESSAGETEXT", SetText<&S::UNKNOWNMESSAGETEXT>},
    {"UNKNOWNWRITERTEXT", SetText<&S::UNKNOWNWRITERTEXT>},
    {"UNKNOWNBBSTEXT", SetText<&S::UNKNOWNBBSTEXT>},
    {"ONELINESPECIFIER", SetOnelinerSpecifier},
    {"YESKEY", SetKey<&S::YESKEY>},
    {"NOKEY", SetKey<&S::NOKEY>},
    {"VIEWBULLETINKEY", SetKey<&S::VIEWBULLETINKEY>},
    {"DOWNLOADBULLETINKEY", SetKey<&S::DOWNLOADBULLETINKEY>},
    {"CHANGEPROTOCOLKEY", SetKey<&S::CHANGEPROTOCOLKEY>},
    {"VIEWBBSKEY", SetKey<&S::VIEWBBSKEY>},
    {"VIEWDATETIMEKEY", SetKey<&S::VIEWDATETIMEKEY>},
    {"VIEWWRITERKEY", SetKey<&S::VIEWWRITERKEY>},
    {"HELPKEY", SetKey<&S::HELPKEY>},
    {"REPLACEKEY", SetKey<&S::REPLACEKEY>},
    {"DELETEKEY", SetKey<&S::DELETEKEY>},
    {"MAINSCREENFILENAME", SetText<&S::MAINSCREENFILENAME>},
    {"ENTERSCREENFILENAME", SetText<&S::ENTERSCREENFILENAME>},
    {"HELPSCREENFILENAME", SetText<&S::HELPSCREENFILENAME>},
    {"CHATUTILITY", SetText<&S::CHATUTILITY>},
    {"HANDLES", SetFlag<&S::HANDLES>},
    {"DECUSERONDELETE", SetFlag<&S::DECUSERONDELETE>},
    {"SYSOPSECURITY", SetSecurity<&S::SYSOPSECURITY>},
    {"VIEWBBSSECURITY", SetSecurity<&S::VIEWBBSSECURITY>},
    {"VIEWDATETIMESECURITY", SetSecurity<&S::VIEWDATETIMESECURITY>},
    {"VIEWWRITERSECURITY", SetSecurity<&S::VIEWWRITERSECURITY>},
    {"VIEWBULLETINSECURITY", SetSecurity<&S::VIEWBULLETINSECURITY>},
    {"DOWNLOADBULLETINSECURITY", SetDownloadSecurity},
    {"ENTERSECURITY", SetSecurity<&S::ENTERSECURITY>},
    {"ANIMATEDPROMPTS", SetFlag<&S::ANIMATEDPROMPTS>},
    {"FREEZETIMEONCHAT", SetFlag<&S::FREEZETIMEONCHAT>},
    {"ONELINERLINES", SetCount<&S::ONELINERLINES, 1, 50, 50>},
    {"ONELINERLENGTH", SetCount<&S::ONELINERLENGTH, 1, 76, 76>},
    {"TOPWRITERSASCIIBULLETIN", SetBulletinBit<&S::TopWritersBulletins, kBulletinAscii>},
    {"TOPWRITERSANSIBULLETIN", SetBulletinBit<&S::TopWritersBulletins, kBulletinAnsi>},
    {"TOPWRITERSAVATARBULLETIN", SetBulletinBit<&S::TopWritersBulletins, kBulletinAvatar>},
    {"NONWRITERSASCIIBULLETIN", SetBulletinBit<&S::NonWritersBulletins, kBulletinAscii>},
    {"NONWRITERSANSIBULLETIN", SetBulletinBit<&S::NonWritersBulletins, kBulletinAnsi>},
    {"NONWRITERSAVATARBULLETIN", SetBulletinBit<&S::NonWritersBulletins, kBulletinAvatar>},
    {"GENERATETOPWRITERSASCIITEXT", SetText<&S::GENERATETOPWRITERSASCIITEXT>},
    {"GENERATETOPWRITERSANSITEXT", SetText<&S::GENERATETOPWRITERSANSITEXT>},
    {"GENERATETOPWRITERSAVATARTEXT", SetText<&S::GENERATETOPWRITERSAVATARTEXT>},
    {"GENERATENONWRITERSASCIITEXT", SetText<&S::GENERATENONWRITERSASCIITEXT>},
    {"GENERATENONWRITERSANSITEXT", SetText<&S::GENERATENONWRITERSANSITEXT>},
    {"GENERATENONWRITERSAVATARTEXT", SetText<&S::GENERATENONWRITERSAVATARTEXT>},
    {"TOPWRITERSAVATARFILENAME", SetText<&S::TOPWRITERSAVATARFILENAME>},
    {"TOPWRITERSANSIFILENAME", SetText<&S::TOPWRITERSANSIFILENAME>},
    {"TOPWRITERSASCIIFILENAME", SetText<&S::TOPWRITERSASCIIFILENAME>},
    {"TOPWRITERSTITLECOLOUR", SetColour<&S::TOPWRITERSTITLECOLOUR>},
    {"TOPWRITERSTITLEUNDERLINECOLOUR", SetColour<&S::TOPWRITERSTITLEUNDERLINECOLOUR>},
    {"TOPWRITERSMAINUNDERLINECOLOUR", SetColour<&S::TOPWRITERSMAINUNDERLINECOLOUR>},
    {"TOPWRITERSUSERNAMETITLECOLOUR", SetColour<&S::TOPWRITERSUSERNAMETITLECOLOUR>},
    {"TOPWRITERSONELINERSTITLECOLOUR", SetColour<&S::TOPWRITERSONELINERSTITLECOLOUR>},
    {"TOPWRITERSUSERNAMECOLOUR", SetColour<&S::TOPWRITERSUSERNAMECOLOUR>},
    {"TOPWRITERSONELINERSCOLOUR", SetColour<&S::TOPWRITERSONELINERSCOLOUR>},
    {"NONWRITERSAVATARFILENAME", SetText<&S::NONWRITERSAVATARFILENAME>},
    {"NONWRITERSANSIFILENAME", SetText<&S::NONWRITERSANSIFILENAME>},
    {"NONWRITERSASCIIFILENAME", SetText<&S::NONWRITERSASCIIFILENAME>},
    {"NONWRITERSTITLECOLOUR", SetColour<&S::NONWRITERSTITLECOLOUR>},
    {"NONWRITERSTITLEUNDERLINECOLOUR", SetColour<&S::NONWRITERSTITLEUNDERLINECOLOUR>},
    {"NONWRITERSMAINUNDERLINECOLOUR", SetColour<&S::NONWRITERSMAINUNDERLINECOLOUR>},
    {"NONWRITERSUSERNAMETITLECOLOUR", SetColour<&S::NONWRITERSUSERNAMETITLECOLOUR>},
    {"NONWRITERSUSERNAMECOLOUR", SetColour<&S::NONWRITERSUSERNAMECOLOUR>},
    {"BADWORDSFILENAME", SetText<&S::BADWORDSFILENAME>},
    {"BBSCONFIGFILENAME", SetText<&S::BBSCONFIGFILENAME>},
    {"CHECKINGNETMAILTEXT", SetText<&S::CHECKINGNETMAILTEXT>},
    {"PROCESSINGINTERBBSTEXT", SetText<&S::PROCESSINGINTERBBSTEXT>},
    {"NONEWINTERBBSMESSAGE", SetText<&S::NONEWINTERBBSMESSAGE>},
};

constexpr std::string_view kProtocolPrefix = "PROTOCOL";

// PROTOCOLnFIELD: n is read as a Number right after the prefix (so 012 is 12); the field is
// the first of DESCRIPTION, COMMANDLINE, MENUCOLOUR and KEY found in the rest.
void ApplyProtocolKeyword(ProtocolTable& protocols, const char* rest, const char* value) {
  // Without digits after the prefix the number reads as 0, so PROTOCOLKEY is dropped by the range
  // check below.
  int number = ReadNumber(rest);
  if (number < 1 || number > kProtocolEntryCount)
    return;
  // Entries are numbered from 1 here, as in the keyword, and the check above must come before this
  // call.
  ProtocolEntry& entry = protocols.Entry(number);
  // The order of these searches is part of the rule: for PROTOCOL2KEYDESCRIPTION the description
  // is set and the key is left alone. If no field name is found, the entry is unchanged.
  if (std::strstr(rest, "DESCRIPTION"))
    CopyCut(entry.Description, value);
  else if (std::strstr(rest, "COMMANDLINE"))
    CopyCut(entry.CommandLine, value);
  else if (std::strstr(rest, "MENUCOLOUR"))
    entry.MenuColour = KitColourFromName(value);
  else if (std::strstr(rest, "KEY"))
    entry.Key = ReadKey(value);
}

}  // namespace

void ApplyConfigKeywordTo(Settings& settings, ProtocolTable& protocols, RandomState& random,
                          const char* keyword, const char* value) {
  // This must come before the string_view is made, because building one from a null pointer is
  // undefined.
  if (!keyword)
    return;
  // The setters and their readers therefore get a real string each time and need no null check of
  // their own.
  if (!value)
    value = "";
  std::string_view name = keyword;
  // Handled ahead of the table because a table setter has no way to receive the random state.
  if (name == "ONELINEFOREGROUNDCOLOUR") {
    SetOnelinerColour(settings, random, value);
    return;
  }
  // The comparison is exact and in upper case, so a lower-case keyword finds nothing here; the
  // caller must have folded it already.
  for (const KeywordRule& rule : kKeywordRules) {
    if (rule.keyword == name) {
      rule.apply(settings, value);
      return;
    }
  }
  // Stepping over the prefix inside the original pointer, instead of cutting the string_view,
  // keeps the rest zero-terminated for ReadNumber and strstr.
  if (name.starts_with(kProtocolPrefix))
    ApplyProtocolKeyword(protocols, keyword + kProtocolPrefix.size(), value);
}

ConfigKeywordHook ConfigKeywordHookFor(Settings& settings, ProtocolTable& protocols,
                                       RandomState& random) {
  // The three objects are captured by reference. Copies of the hook therefore all work on the same
  // settings, table and random state.
  return [&settings, &protocols, &random](const char* keyword, const char* value) {
    ApplyConfigKeywordTo(settings, protocols, random, keyword, value);
  };
}
