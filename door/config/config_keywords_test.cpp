/*
 * Checks each keyword of the door against its default, its normal values and the edges of its
 * range. The tests are mostly tables: a row names a keyword, the field it must change and the
 * default, and a shared list of values is run over every row, each on fresh settings. Rules that
 * depend on earlier state, such as values that are ignored or bits that share a byte, are tested
 * on settings prepared by hand. The later tests go through the kit's file reader, the hook and the
 * sample configuration file, so that the door's routine is also tried with keywords and values as
 * a reader delivers them.
 */
#include "door/config/config_keywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "door/config/random.h"
#include "doorkit/config_reader.h"

namespace {

using S = Settings;

// Applies each (keyword, value) to fresh settings and returns them.
Settings After(const char* keyword, const char* value) {
  // All three objects are new on each call, so no case can lean on the one before it. The protocol
  // table is dropped at the end, which makes this helper unfit for PROTOCOL keywords.
  Settings settings;
  ProtocolTable protocols;
  RandomState random;
  ApplyConfigKeywordTo(settings, protocols, random, keyword, value);
  return settings;
}

// One value text and the number the field must hold afterwards. Flags, keys, colours and security
// levels are compared as int too, so one type serves them all.
struct ValueCase {
  const char* value;
  int expected;  // kUnchanged: the setting keeps its default
};
// This is 1048576, beyond any 16-bit setting, so it cannot be mistaken for a real expected value.
constexpr int kUnchanged = 1 << 20;

// Runs a list of values against one keyword. The field is a template parameter because the
// settings differ in type: signed and unsigned 16-bit numbers, bool and char.
template <typename Field>
void ExpectReadings(const char* keyword, Field field, int defaultValue,
                    std::initializer_list<ValueCase> cases) {
  // The default is checked first, since the cases marked kUnchanged are measured against it.
  EXPECT_EQ(Settings().*field, defaultValue) << keyword << " default";
  for (const ValueCase& c : cases) {
    // The marker is swapped for this keyword's own default, which is what lets one list of cases
    // serve keywords with different defaults.
    int expected = c.expected == kUnchanged ? defaultValue : c.expected;
    EXPECT_EQ(After(keyword, c.value).*field, expected) << keyword << " \"" << c.value << '"';
  }
}

// The default is written out in each row and not taken from Settings, so changing a default in the
// settings makes a test fail until the row is changed too.
struct NumberKeyword {
  const char* keyword;
  std::int16_t Settings::*field;
  int defaultValue;
};

// The edge lies between 79, which is stored, and 80, which leaves the default. Text without a
// number is not ignored: abc and the empty value both store 0. Digits are read up to the first
// other character, so 12abc gives 12. Large numbers wrap before the limit is checked: 65615 -
// 65536 = 79 is stored, 65616 gives 80 and is dropped, and 32768 turns into -32768, which is below
// the limit.
TEST(ConfigKeywordsTest, Columns) {
  const NumberKeyword kColumns[] = {
      {"TITLEX", &S::TITLEX, 18},           {"COPYRIGHTX", &S::COPYRIGHTX, 15},
      {"NAMESX", &S::NAMESX, 57},           {"TOPTABLEX", &S::TOPTABLEX, 74},
      {"TOTALLINESX", &S::TOTALLINESX, 74}, {"YOURLINESX", &S::YOURLINESX, 74},
      {"PERCENTAGEX", &S::PERCENTAGEX, 54}, {"PROMPTX", &S::PROMPTX, 1},
      {"BOXLEFT", &S::BOXLEFT, 52},         {"BOXRIGHT", &S::BOXRIGHT, 79},
      {"ONELINEX", &S::ONELINEX, 2},
  };
  for (const NumberKeyword& k : kColumns) {
    ExpectReadings(k.keyword, k.field, k.defaultValue,
                   {{"79", 79},
                    {"80", kUnchanged},
                    {"1000", kUnchanged},
                    {"-3", -3},
                    {"0", 0},
                    {"abc", 0},
                    {"", 0},
                    {"12abc", 12},
                    {"+5", 5},
                    {"65615", 79},  // only the low 16 bits count
                    {"65616", kUnchanged},
                    {"32768", -32768}});
  }
}

// The same rules with the limit one row past 24. The wrapped cases sit on both sides of it: 65560
// - 65536 = 24 is stored, and 65561 gives 25, which is dropped.
TEST(ConfigKeywordsTest, Rows) {
  const NumberKeyword kRows[] = {
      {"TITLEY", &S::TITLEY, 1},
      {"COPYRIGHTY", &S::COPYRIGHTY, 22},
      {"NAMESY", &S::NAMESY, 2},
      {"TOPTABLEY", &S::TOPTABLEY, 2},
      {"TOTALLINESY", &S::TOTALLINESY, 14},
      {"YOURLINESY", &S::YOURLINESY, 15},
      {"PERCENTAGEY", &S::PERCENTAGEY, 16},
      {"PROMPTY", &S::PROMPTY, 23},
      {"ENTERPROMPTY", &S::ENTERPROMPTY, 9},
      {"COLOURPROMPTY", &S::COLOURPROMPTY, 16},
      {"ENTERONELINERY", &S::ENTERONELINERY, 12},
      {"BOXTOP", &S::BOXTOP, 14},
      {"BOXBOTTOM", &S::BOXBOTTOM, 21},
      {"ONELINEY", &S::ONELINEY, 2},
  };
  for (const NumberKeyword& k : kRows) {
    ExpectReadings(k.keyword, k.field, k.defaultValue,
                   {{"24", 24},
                    {"25", kUnchanged},
                    {"-3", -3},
                    {"x", 0},
                    {"65560", 24},
                    {"65561", kUnchanged}});
  }
}

// Shows the two ways a low value is treated. TOPTABLELENGTH raises it to the minimum of 5, while
// the two oneliner counts jump to their maximum.
TEST(ConfigKeywordsTest, Counts) {
  // The empty value reads as 0 and is raised to 5. The last case wraps to 65546 - 65536 = 10,
  // which is inside the range and so is kept as it is.
  ExpectReadings("TOPTABLELENGTH", &S::TOPTABLELENGTH, 10,
                 {{"3", 5},
                  {"4", 5},
                  {"5", 5},
                  {"60", 60},
                  {"61", 60},
                  {"100", 60},
                  {"-1", 5},
                  {"", 5},
                  {"65546", 10}});
  // The word none holds no digits, reads as 0 and ends at 50 in the same way as an explicit 0.
  ExpectReadings("ONELINERLINES", &S::ONELINERLINES, 20,
                 {{"0", 50}, {"-4", 50}, {"1", 1}, {"50", 50}, {"51", 50}, {"none", 50}});
  // 65537 wraps to 1, the lowest length allowed, and so is not replaced by 76.
  ExpectReadings("ONELINERLENGTH", &S::ONELINERLENGTH, 46,
                 {{"0", 76}, {"1", 1}, {"76", 76}, {"77", 76}, {"-1", 76}, {"65537", 1}});
}

// Levels are unsigned 16-bit numbers without a range check, so every reading is stored. 65536
// wraps to 0, 65636 to 100, and -1 becomes 65535, the highest level. The last case shows that
// leading spaces and a plus sign are accepted and that reading stops at the first letter.
TEST(ConfigKeywordsTest, Securities) {
  struct SecurityKeyword {
    const char* keyword;
    std::uint16_t Settings::*field;
    int defaultValue;
  };
  const SecurityKeyword kSecurities[] = {
      {"SYSOPSECURITY", &S::SYSOPSECURITY, 65535},
      {"VIEWBBSSECURITY", &S::VIEWBBSSECURITY, 0},
      {"VIEWDATETIMESECURITY", &S::VIEWDATETIMESECURITY, 0},
      {"VIEWWRITERSECURITY", &S::VIEWWRITERSECURITY, 0},
      {"VIEWBULLETINSECURITY", &S::VIEWBULLETINSECURITY, 0},
      {"DOWNLOADBULLETINSECURITY", &S::DOWNLOADBULLETINSECURITY, 0},
      {"ENTERSECURITY", &S::ENTERSECURITY, 0},
  };
  for (const SecurityKeyword& k : kSecurities) {
    ExpectReadings(k.keyword, k.field, k.defaultValue,
                   {{"65535", 65535},
                    {"65536", 0},
                    {"65636", 100},
                    {"-1", 65535},
                    {"50", 50},
                    {"abc", 0},
                    {"  +7x", 7}});
  }
  // This level has no row in the table above because it has no keyword; it must follow the
  // download level.
  EXPECT_EQ(Settings().CHANGEPROTOCOLSECURITY, 0);
  Settings download = After("DOWNLOADBULLETINSECURITY", "20");
  EXPECT_EQ(download.DOWNLOADBULLETINSECURITY, 20);
  EXPECT_EQ(download.CHANGEPROTOCOLSECURITY, 20);
}

// Just ON and TRUE, in any case, switch a flag on. Words such as yes and 1 switch it off, and
// onward shows that the whole word must match. Both kinds of value are needed: for a flag that
// starts on, the off cases prove that the keyword reaches its field, and for one that starts off,
// the on cases do.
TEST(ConfigKeywordsTest, Flags) {
  struct FlagKeyword {
    const char* keyword;
    bool Settings::*field;
    bool defaultValue;
  };
  const FlagKeyword kFlags[] = {
      {"DISPLAYLOADING", &S::DISPLAYLOADING, true},
      {"TOPTABLE", &S::TOPTABLE, true},
      {"TOTALLINES", &S::TOTALLINES, true},
      {"YOURLINES", &S::YOURLINES, true},
      {"PERCENTAGE", &S::PERCENTAGE, true},
      {"HANDLES", &S::HANDLES, false},
      {"DECUSERONDELETE", &S::DECUSERONDELETE, false},
      {"ANIMATEDPROMPTS", &S::ANIMATEDPROMPTS, true},
      {"FREEZETIMEONCHAT", &S::FREEZETIMEONCHAT, false},
  };
  for (const FlagKeyword& k : kFlags) {
    ExpectReadings(k.keyword, k.field, k.defaultValue,
                   {{"ON", 1},
                    {"on", 1},
                    {"True", 1},
                    {"TRUE", 1},
                    {"yes", 0},
                    {"1", 0},
                    {"", 0},
                    {"OFF", 0},
                    {"onward", 0},
                    {"false", 0}});
  }
}

// The bits are written as plain numbers, so a change to the named constants that the table uses
// would fail here.
TEST(ConfigKeywordsTest, BulletinFlagsSetAndClearTheirBits) {
  struct BulletinKeyword {
    const char* keyword;
    std::uint8_t Settings::*set;
    std::uint8_t bit;
  };
  const BulletinKeyword kBulletins[] = {
      {"TOPWRITERSASCIIBULLETIN", &S::TopWritersBulletins, 1},
      {"TOPWRITERSANSIBULLETIN", &S::TopWritersBulletins, 2},
      {"TOPWRITERSAVATARBULLETIN", &S::TopWritersBulletins, 4},
      {"NONWRITERSASCIIBULLETIN", &S::NonWritersBulletins, 1},
      {"NONWRITERSANSIBULLETIN", &S::NonWritersBulletins, 2},
      {"NONWRITERSAVATARBULLETIN", &S::NonWritersBulletins, 4},
  };
  // All three bulletins are on at the start: 1 + 2 + 4 = 7.
  EXPECT_EQ(Settings().TopWritersBulletins, 7);
  EXPECT_EQ(Settings().NonWritersBulletins, 7);
  for (const BulletinKeyword& k : kBulletins) {
    Settings off = After(k.keyword, "off");
    // With bit 2 switched off, 7 leaves 5; the other two bits must survive.
    EXPECT_EQ(off.*k.set, 7 & ~k.bit) << k.keyword;
    // Picks the set this keyword must not touch, which catches a table line that points at the
    // wrong group of writers.
    auto other =
        k.set == &S::TopWritersBulletins ? &S::NonWritersBulletins : &S::TopWritersBulletins;
    EXPECT_EQ(off.*other, 7) << k.keyword;

    // After starts from the defaults, where every bit is already on, so switching on has to be
    // shown on settings whose set was emptied by hand.
    Settings settings;
    ProtocolTable protocols;
    RandomState random;
    settings.*k.set = 0;
    ApplyConfigKeywordTo(settings, protocols, random, k.keyword, "on");
    EXPECT_EQ(settings.*k.set, k.bit) << k.keyword;
    // The word yes does not count as on, so it clears the bit that the line before has just set.
    ApplyConfigKeywordTo(settings, protocols, random, k.keyword, "yes");
    EXPECT_EQ(settings.*k.set, 0) << k.keyword;
  }
}

// The text colour takes the low part of the number and the background is counted in sixteens:
// bright white on blue is 15 + 16 = 31. Flashing adds 128, so flashing red is 128 + 4 = 132. A
// name that is not known gives 7 instead of keeping the default, and 14 is treated as such a name,
// not as a colour number.
TEST(ConfigKeywordsTest, Colours) {
  struct ColourKeyword {
    const char* keyword;
    std::uint16_t Settings::*field;
    int defaultValue;
  };
  const ColourKeyword kColours[] = {
      {"NAMECOLOUR", &S::NAMECOLOUR, 11},
      {"TOPTABLECOLOUR", &S::TOPTABLECOLOUR, 11},
      {"TOTALLINESCOLOUR", &S::TOTALLINESCOLOUR, 11},
      {"YOURLINESCOLOUR", &S::YOURLINESCOLOUR, 11},
      {"PERCENTAGECOLOUR", &S::PERCENTAGECOLOUR, 11},
      {"MENUPROMPTCOLOUR", &S::MENUPROMPTCOLOUR, 1},
      {"MENUOPTIONSCOLOUR", &S::MENUOPTIONSCOLOUR, 9},
      {"VIEWBULLETINPROMPTCOLOUR", &S::VIEWBULLETINPROMPTCOLOUR, 1},
      {"VIEWBULLETINOPTIONSCOLOUR", &S::VIEWBULLETINOPTIONSCOLOUR, 9},
      {"DOWNLOADBULLETINPROMPTCOLOUR", &S::DOWNLOADBULLETINPROMPTCOLOUR, 1},
      {"DOWNLOADBULLETINOPTIONSCOLOUR", &S::DOWNLOADBULLETINOPTIONSCOLOUR, 9},
      {"SELECTPROTOCOLPROMPTCOLOUR", &S::SELECTPROTOCOLPROMPTCOLOUR, 11},
      {"SELECTPROTOCOLTITLECOLOUR", &S::SELECTPROTOCOLTITLECOLOUR, 9},
      {"DOWNLOADPROMPTCOLOUR", &S::DOWNLOADPROMPTCOLOUR, 15},
      {"REPLACEPROMPTCOLOUR", &S::REPLACEPROMPTCOLOUR, 1},
      {"REPLACEOPTIONSCOLOUR", &S::REPLACEOPTIONSCOLOUR, 9},
      {"DELETEPROMPTCOLOUR", &S::DELETEPROMPTCOLOUR, 1},
      {"DELETEOPTIONSCOLOUR", &S::DELETEOPTIONSCOLOUR, 9},
      {"ENTERPROMPTCOLOUR", &S::ENTERPROMPTCOLOUR, 11},
      {"COLOURPROMPTCOLOUR", &S::COLOURPROMPTCOLOUR, 11},
      {"ONELINEBACKGROUNDCOLOUR", &S::ONELINEBACKGROUNDCOLOUR, 0},
      {"DELETEDFOREGROUNDCOLOUR", &S::DELETEDFOREGROUNDCOLOUR, 7},
      {"DELETEDBACKGROUNDCOLOUR", &S::DELETEDBACKGROUNDCOLOUR, 0},
      {"QUOTEFOREGROUNDCOLOUR", &S::QUOTEFOREGROUNDCOLOUR, 8},
      {"QUOTEBACKGROUNDCOLOUR", &S::QUOTEBACKGROUNDCOLOUR, 0},
      {"TOPWRITERSTITLECOLOUR", &S::TOPWRITERSTITLECOLOUR, 14},
      {"TOPWRITERSTITLEUNDERLINECOLOUR", &S::TOPWRITERSTITLEUNDERLINECOLOUR, 15},
      {"TOPWRITERSMAINUNDERLINECOLOUR", &S::TOPWRITERSMAINUNDERLINECOLOUR, 12},
      {"TOPWRITERSUSERNAMETITLECOLOUR", &S::TOPWRITERSUSERNAMETITLECOLOUR, 15},
      {"TOPWRITERSONELINERSTITLECOLOUR", &S::TOPWRITERSONELINERSTITLECOLOUR, 15},
      {"TOPWRITERSUSERNAMECOLOUR", &S::TOPWRITERSUSERNAMECOLOUR, 10},
      {"TOPWRITERSONELINERSCOLOUR", &S::TOPWRITERSONELINERSCOLOUR, 11},
      {"NONWRITERSTITLECOLOUR", &S::NONWRITERSTITLECOLOUR, 14},
      {"NONWRITERSTITLEUNDERLINECOLOUR", &S::NONWRITERSTITLEUNDERLINECOLOUR, 15},
      {"NONWRITERSMAINUNDERLINECOLOUR", &S::NONWRITERSMAINUNDERLINECOLOUR, 12},
      {"NONWRITERSUSERNAMETITLECOLOUR", &S::NONWRITERSUSERNAMETITLECOLOUR, 15},
      {"NONWRITERSUSERNAMECOLOUR", &S::NONWRITERSUSERNAMECOLOUR, 10},
  };
  for (const ColourKeyword& k : kColours) {
    ExpectReadings(k.keyword, k.field, k.defaultValue,
                   {{"bright white on blue", 31},
                    {"FLASHING RED", 132},
                    {"chartreuse", 7},
                    {"", 7},
                    {"14", 7}});
  }
}

// The first character is taken with its case kept, so Zed gives Z and z stays z. An empty value
// stores 0 over the default, unlike ONELINESPECIFIER, which ignores it.
TEST(ConfigKeywordsTest, Keys) {
  struct KeyKeyword {
    const char* keyword;
    char Settings::*field;
    char defaultValue;
  };
  const KeyKeyword kKeys[] = {
      {"YESKEY", &S::YESKEY, 'y'},
      {"NOKEY", &S::NOKEY, 'n'},
      {"VIEWBULLETINKEY", &S::VIEWBULLETINKEY, 'v'},
      {"DOWNLOADBULLETINKEY", &S::DOWNLOADBULLETINKEY, 'd'},
      {"CHANGEPROTOCOLKEY", &S::CHANGEPROTOCOLKEY, 'p'},
      {"VIEWBBSKEY", &S::VIEWBBSKEY, 'b'},
      {"VIEWDATETIMEKEY", &S::VIEWDATETIMEKEY, 't'},
      {"VIEWWRITERKEY", &S::VIEWWRITERKEY, 'w'},
      {"HELPKEY", &S::HELPKEY, '?'},
      {"REPLACEKEY", &S::REPLACEKEY, 'r'},
      {"DELETEKEY", &S::DELETEKEY, 'e'},
  };
  for (const KeyKeyword& k : kKeys) {
    ExpectReadings(k.keyword, k.field, k.defaultValue,
                   {{"Zed", 'Z'}, {"z", 'z'}, {"!", '!'}, {"", 0}});
  }
}

// Each text must keep exactly as many characters as its width says: 65 for prompts and messages,
// 76 for the texts that stand in for a oneliner's parts, 80 for file names and the chat utility.
TEST(ConfigKeywordsTest, TextsAreCutAfterTheirWidth) {
  struct TextKeyword {
    const char* keyword;
    const char* defaultValue;
    // A function instead of a pointer to member, because char arrays of different lengths have
    // different member types and could not share one column of this table.
    const char* (*field)(const Settings&);
    std::size_t width;
  };
// The lambda captures nothing, so it converts to the plain function pointer in the row. The
// pointer it returns leads into the Settings it was given and is good only as long as that object
// lives.
#define TEXT_FIELD(name) [](const Settings& s) -> const char* { return s.name; }
  const TextKeyword kTexts[] = {
      {"MENUPROMPTTEXT", "Choose your option", TEXT_FIELD(MENUPROMPTTEXT), 65},
      {"VIEWBULLETINPROMPTTEXT", "Which Bulletin do you want to view?",
       TEXT_FIELD(VIEWBULLETINPROMPTTEXT), 65},
      {"DOWNLOADBULLETINPROMPTTEXT", "Which Bulletin do you want to download?",
       TEXT_FIELD(DOWNLOADBULLETINPROMPTTEXT), 65},
      {"SELECTPROTOCOLPROMPTTEXT", "Select:", TEXT_FIELD(SELECTPROTOCOLPROMPTTEXT), 65},
      {"SELECTPROTOCOLTITLETEXT", "Select Protocol", TEXT_FIELD(SELECTPROTOCOLTITLETEXT), 65},
      {"DOWNLOADPROMPTTEXT", "Begin receiving file now or press [CTRL]-[X] to abort",
       TEXT_FIELD(DOWNLOADPROMPTTEXT), 65},
      {"REPLACEPROMPTTEXT", "Which Oneliner do you want to replace?", TEXT_FIELD(REPLACEPROMPTTEXT),
       65},
      {"DELETEPROMPTTEXT", "Which Oneliner do you want to delete?", TEXT_FIELD(DELETEPROMPTTEXT),
       65},
      {"ENTERPROMPTTEXT", "Enter your Oneliner below", TEXT_FIELD(ENTERPROMPTTEXT), 65},
      {"COLOURPROMPTTEXT", "Select your Oneliner colour", TEXT_FIELD(COLOURPROMPTTEXT), 65},
      {"COLOURSELECTTEXT", "to select", TEXT_FIELD(COLOURSELECTTEXT), 65},
      {"NEXTTIMETEXT", "Maybe next time!", TEXT_FIELD(NEXTTIMETEXT), 65},
      {"GENERATETOPWRITERSASCIITEXT", "Generating Top Writers ASCII Bulletin",
       TEXT_FIELD(GENERATETOPWRITERSASCIITEXT), 65},
      {"GENERATETOPWRITERSANSITEXT", "Generating Top Writers ANSI Bulletin",
       TEXT_FIELD(GENERATETOPWRITERSANSITEXT), 65},
      {"GENERATETOPWRITERSAVATARTEXT", "Generating Top Writers Avatar Bulletin",
       TEXT_FIELD(GENERATETOPWRITERSAVATARTEXT), 65},
      {"GENERATENONWRITERSASCIITEXT", "Generating Non Writers ASCII Bulletin",
       TEXT_FIELD(GENERATENONWRITERSASCIITEXT), 65},
      {"GENERATENONWRITERSANSITEXT", "Generating Non Writers ANSI Bulletin",
       TEXT_FIELD(GENERATENONWRITERSANSITEXT), 65},
      {"GENERATENONWRITERSAVATARTEXT", "Generating Non Writers Avatar Bulletin",
       TEXT_FIELD(GENERATENONWRITERSAVATARTEXT), 65},
      {"CHECKINGNETMAILTEXT", "Checking Netmail for InterBBS messages",
       TEXT_FIELD(CHECKINGNETMAILTEXT), 65},
      {"PROCESSINGINTERBBSTEXT", "Processing InterBBS message", TEXT_FIELD(PROCESSINGINTERBBSTEXT),
       65},
      {"NONEWINTERBBSMESSAGE", "No new InterBBS messages", TEXT_FIELD(NONEWINTERBBSMESSAGE), 65},
      {"DELETEDTEXT", "[Deleted] - By the Sysop", TEXT_FIELD(DELETEDTEXT), 76},
      {"UNKNOWNMESSAGETEXT", "Unknown Message", TEXT_FIELD(UNKNOWNMESSAGETEXT), 76},
      {"UNKNOWNWRITERTEXT", "Unknown Writer", TEXT_FIELD(UNKNOWNWRITERTEXT), 76},
      {"UNKNOWNBBSTEXT", "Unknown BBS", TEXT_FIELD(UNKNOWNBBSTEXT), 76},
      {"MAINSCREENFILENAME", "QuilMain", TEXT_FIELD(MAINSCREENFILENAME), 80},
      {"ENTERSCREENFILENAME", "QuilEntr", TEXT_FIELD(ENTERSCREENFILENAME), 80},
      {"HELPSCREENFILENAME", "QuilHelp", TEXT_FIELD(HELPSCREENFILENAME), 80},
      {"CHATUTILITY", "", TEXT_FIELD(CHATUTILITY), 80},
      {"TOPWRITERSAVATARFILENAME", "Writers.Avt", TEXT_FIELD(TOPWRITERSAVATARFILENAME), 80},
      {"TOPWRITERSANSIFILENAME", "Writers.Ans", TEXT_FIELD(TOPWRITERSANSIFILENAME), 80},
      {"TOPWRITERSASCIIFILENAME", "Writers.Asc", TEXT_FIELD(TOPWRITERSASCIIFILENAME), 80},
      {"NONWRITERSAVATARFILENAME", "!Writers.Avt", TEXT_FIELD(NONWRITERSAVATARFILENAME), 80},
      {"NONWRITERSANSIFILENAME", "!Writers.Ans", TEXT_FIELD(NONWRITERSANSIFILENAME), 80},
      {"NONWRITERSASCIIFILENAME", "!Writers.Asc", TEXT_FIELD(NONWRITERSASCIIFILENAME), 80},
      {"BADWORDSFILENAME", "BadWords.Cfg", TEXT_FIELD(BADWORDSFILENAME), 80},
      {"BBSCONFIGFILENAME", "BBS.Cfg", TEXT_FIELD(BBSCONFIGFILENAME), 80},
  };
#undef TEXT_FIELD
  // One hundred characters, longer than the widest text of 80. The letters run through the
  // alphabet, so a text that was cut at the wrong place or lost its beginning would differ.
  std::string longValue;
  for (int i = 0; i < 100; ++i)
    longValue += static_cast<char>('A' + i % 26);
  for (const TextKeyword& k : kTexts) {
    // The temporary Settings lives until the end of the whole expression, which covers the
    // comparison. Keeping the returned pointer in a variable for a later line would leave it
    // dangling.
    EXPECT_STREQ(k.field(Settings()), k.defaultValue) << k.keyword;
    // The two spaces must both arrive: the routine copies the value as it is given.
    EXPECT_STREQ(k.field(After(k.keyword, "Two  words")), "Two  words") << k.keyword;
    EXPECT_STREQ(k.field(After(k.keyword, "")), "") << k.keyword;
    // One side is a std::string, so EXPECT_EQ compares the characters and not the addresses.
    EXPECT_EQ(k.field(After(k.keyword, longValue.c_str())), longValue.substr(0, k.width))
        << k.keyword;
    // A text of exactly the full width must come through whole, which shows that the closing zero
    // does not cost it a character.
    EXPECT_EQ(k.field(After(k.keyword, longValue.substr(0, k.width).c_str())),
              longValue.substr(0, k.width))
        << k.keyword;
  }
}

// The word is matched whole and in any case: FIRES is not FIRE, and a number does not select a
// style.
TEST(ConfigKeywordsTest, TitleStyle) {
  const struct {
    const char* value;
    TitleStyle expected;
  } kCases[] = {
      {"FIRE", TitleStyle::Fire},   {"fresh", TitleStyle::Fresh}, {"gothic", TitleStyle::Gothic},
      {"Metal", TitleStyle::Metal}, {"", TitleStyle::Default},    {"FIRES", TitleStyle::Default},
      {"3", TitleStyle::Default},
  };
  EXPECT_EQ(Settings().TITLESTYLE, TitleStyle::Default);
  for (const auto& c : kCases)
    EXPECT_EQ(After("TITLESTYLE", c.value).TITLESTYLE, c.expected) << c.value;

  // Both lines go to the same settings here. This shows that an unknown style goes back to Default
  // and does not keep METAL, which the cases on fresh settings could not tell apart.
  Settings settings;
  ProtocolTable protocols;
  RandomState random;
  ApplyConfigKeywordTo(settings, protocols, random, "TITLESTYLE", "METAL");
  ApplyConfigKeywordTo(settings, protocols, random, "TITLESTYLE", "plain");
  EXPECT_EQ(settings.TITLESTYLE, TitleStyle::Default);
}

// The colours lose their bright bit: bright red is 12 and becomes 4, bright white is 15 and
// becomes 7. Unknown names and the empty value are read as 7.
TEST(ConfigKeywordsTest, OnelinerColour) {
  using M = OnelinerColourMode;
  EXPECT_EQ(Settings().ONELINEFOREGROUNDCOLOUR, (OnelinerColour{M::FixedColour, 7}));

  const struct {
    const char* value;
    OnelinerColour expected;
  } kCases[] = {
      {"RANDOMPATTERN", {M::RandomPattern, 3}},
      {"randompattern", {M::RandomPattern, 3}},
      {"IncrementalPattern", {M::IncrementalPattern, 3}},
      {"USERSELECT", {M::UserSelect, 3}},
      {"CYAN", {M::FixedColour, 3}},
      {"bright red", {M::FixedColour, 4}},
      {"white on blue", {M::FixedColour, 15}},
      {"bright white", {M::FixedColour, 7}},
      {"nothing", {M::FixedColour, 7}},
      {"", {M::FixedColour, 7}},
  };
  for (const auto& c : kCases) {
    Settings settings;
    ProtocolTable protocols;
    RandomState random;
    // Starts from a mode and a colour that both differ from the defaults. The mode words must then
    // leave the 3 in place, and the colour names must replace UserSelect as well as the number.
    settings.ONELINEFOREGROUNDCOLOUR = {M::UserSelect, 3};
    ApplyConfigKeywordTo(settings, protocols, random, "ONELINEFOREGROUNDCOLOUR", c.value);
    EXPECT_EQ(settings.ONELINEFOREGROUNDCOLOUR, c.expected) << c.value;
  }
}

// The expected colour is found by making the same draw by hand from the same seed. Several seeds
// are used so that a constant result is unlikely to pass.
TEST(ConfigKeywordsTest, RandomOnelinerColourIsDrawnOnce) {
  for (std::uint32_t seed : {1u, 7u, 12345u, 99999u}) {
    RandomState random;
    SeedRandom(random, seed);
    int expected = Random(random, 8);
    // Puts the state back to where it was before the draw above, so that the keyword makes the
    // same first draw.
    SeedRandom(random, seed);
    Settings settings;
    ProtocolTable protocols;
    // The mode starts as a pattern, so the test also shows that RANDOM sets it to FixedColour.
    settings.ONELINEFOREGROUNDCOLOUR.Mode = OnelinerColourMode::RandomPattern;
    ApplyConfigKeywordTo(settings, protocols, random, "ONELINEFOREGROUNDCOLOUR", "Random");
    EXPECT_EQ(
        settings.ONELINEFOREGROUNDCOLOUR,
        (OnelinerColour{OnelinerColourMode::FixedColour, static_cast<std::uint16_t>(expected)}))
        << seed;
  }
}

// Only the first character counts, so Xyz is taken as X. The small letters a, x and u are refused
// although their capitals are in the list.
TEST(ConfigKeywordsTest, OnelinerSpecifierTakesOnlyTheListedCharacters) {
  EXPECT_EQ(Settings().ONELINESPECIFIER, '?');
  for (const char* accepted : {"#", "%", "?", "*", "A", "C", "L", "M", "U", "X", "Xyz"})
    EXPECT_EQ(After("ONELINESPECIFIER", accepted).ONELINESPECIFIER, accepted[0]) << accepted;
  for (const char* ignored : {"a", "x", "u", "B", "!", "", " "}) {
    Settings settings;
    ProtocolTable protocols;
    RandomState random;
    // M is neither the default nor one of the ignored values, so a setting that was reset or
    // overwritten would show.
    settings.ONELINESPECIFIER = 'M';
    ApplyConfigKeywordTo(settings, protocols, random, "ONELINESPECIFIER", ignored);
    EXPECT_EQ(settings.ONELINESPECIFIER, 'M') << '"' << ignored << '"';
  }
}

// All steps share one table and one settings object, so later checks rely on earlier lines: entry
// 3 gets a key near the start and loses it at the end.
TEST(ConfigKeywordsTest, ProtocolKeywords) {
  Settings settings;
  ProtocolTable protocols;
  RandomState random;
  EXPECT_EQ(protocols, ProtocolTable());
  // Entries are counted from 1, and none is in use until a key has been given.
  for (int n = 1; n <= 256; ++n)
    EXPECT_FALSE(protocols.Entry(n).InUse());

  auto apply = [&](const char* keyword, const char* value) {
    ApplyConfigKeywordTo(settings, protocols, random, keyword, value);
  };
  // Ignored: bad numbers and fields.
  for (const char* keyword : {"PROTOCOL0KEY", "PROTOCOL257KEY", "PROTOCOLKEY", "PROTOCOL-1KEY",
                              "PROTOCOL1FOO", "PROTOCOL1", "PROTOCOLS"}) {
    apply(keyword, "Z");
  }
  // Comparing the whole table shows that a refused keyword did not land in some other entry.
  EXPECT_EQ(protocols, ProtocolTable());
  EXPECT_EQ(settings, Settings());

  apply("PROTOCOL3KEY", "zmodem");
  EXPECT_EQ(protocols.Entry(3).Key, 'z');
  EXPECT_TRUE(protocols.Entry(3).InUse());
  // The leading zero does not make the number octal, which would have given entry 10.
  apply("PROTOCOL012KEY", "X");
  EXPECT_EQ(protocols.Entry(12).Key, 'X');
  apply("PROTOCOL256KEY", "L");
  // Entry 256 is the last one and lies at index 255 of the array.
  EXPECT_EQ(protocols.Entries[255].Key, 'L');
  apply("PROTOCOL1DESCRIPTION", "Zmodem with a very long description, longer than forty");
  // Cut after 40 characters, in the middle of the word longer.
  EXPECT_STREQ(protocols.Entry(1).Description, "Zmodem with a very long description, lon");
  const std::string command(200, 'c');
  apply("PROTOCOL1COMMANDLINE", command.c_str());
  // Of the 200 characters the first 128 are kept.
  EXPECT_EQ(protocols.Entry(1).CommandLine, command.substr(0, 128));
  apply("PROTOCOL1MENUCOLOUR", "bright red");
  // The bright bit stays in a menu colour, 8 + 4 = 12, whereas the oneliner colour would drop it
  // and store 4.
  EXPECT_EQ(protocols.Entry(1).MenuColour, 12);
  EXPECT_FALSE(protocols.Entry(1).InUse());  // no key yet
  // DESCRIPTION is looked for before KEY, wherever they stand.
  apply("PROTOCOL2KEYDESCRIPTION", "Both");
  EXPECT_STREQ(protocols.Entry(2).Description, "Both");
  EXPECT_EQ(protocols.Entry(2).Key, 0);
  // An empty value stores the zero key, and that alone takes the entry out of use.
  apply("PROTOCOL3KEY", "");
  EXPECT_FALSE(protocols.Entry(3).InUse());
  // None of the protocol keywords above may touch the plain settings.
  EXPECT_EQ(settings, Settings());
}

// Covers keywords that belong to the kit and near misses of the door's own: TITLEX2 is too long,
// NAMES is the start of NAMESX, and titlex is in lower case, which this routine does not fold. The
// value 40 is a valid column, so a wrong match with TITLEX or NAMESX would change the settings.
TEST(ConfigKeywordsTest, UnknownAndKitKeywordsChangeNothing) {
  Settings settings;
  ProtocolTable protocols;
  RandomState random;
  for (const char* keyword :
       {"CHATSYSOPCOLOUR", "INACTIVITY", "LOGFILE", "TITLEX2", "titlex", "", "NAMES"}) {
    ApplyConfigKeywordTo(settings, protocols, random, keyword, "40");
  }
  // A null keyword is skipped, while a null value further down counts as an empty text and clears
  // the prompt.
  ApplyConfigKeywordTo(settings, protocols, random, nullptr, "40");
  EXPECT_EQ(settings, Settings());
  EXPECT_EQ(protocols, ProtocolTable());
  ApplyConfigKeywordTo(settings, protocols, random, "MENUPROMPTTEXT", nullptr);
  EXPECT_STREQ(settings.MENUPROMPTTEXT, "");
}

// Lines of a configuration file read by the kit's reader, with the door's keyword routine.
Settings ReadFile(Settings settings, const std::string& text) {
  // The table and the random state last for this call alone; just the settings are handed back.
  ProtocolTable protocols;
  RandomState random;
  ParseConfigText(text, [&](const char* keyword, const char* value) {
    ApplyConfigKeywordTo(settings, protocols, random, keyword, value);
  });
  return settings;
}

// Here the reader prepares the keyword and the value. It has to turn keywords into upper case,
// since the door's table would not find titlestyle otherwise, and to drop the comment and the
// space before it, which leaves Choose. The text uses CR LF line ends and closes with 0x1A, the
// old DOS end-of-file character.
TEST(ConfigKeywordsTest, FileLinesThroughTheKitReader) {
  Settings settings = ReadFile(Settings(),
                               "; QUILLBOARD set-up\r\n"
                               "titlestyle gothic\r\n"
                               "MenuPromptText Choose ; the prompt\r\n"
                               "NAMESX 80\r\n"
                               "NAMESY 24\r\n"
                               "TopTableLength 3\r\n"
                               "TopTableLength 100\r\n"
                               "HANDLES yes\r\n"
                               "NameColour bright white on blue\r\n"
                               "\x1a");
  EXPECT_EQ(settings.TITLESTYLE, TitleStyle::Gothic);
  EXPECT_STREQ(settings.MENUPROMPTTEXT, "Choose");
  // 80 is past the last column, so the default of 57 stays.
  EXPECT_EQ(settings.NAMESX, 57);
  EXPECT_EQ(settings.NAMESY, 24);
  // The first line gives 5 and the second gives 60, as each is brought into the range by itself.
  EXPECT_EQ(settings.TOPTABLELENGTH, 60);  // the later line wins
  EXPECT_FALSE(settings.HANDLES);
  EXPECT_EQ(settings.NAMECOLOUR, 31);
}

// The hook must write to the caller's own objects. They are declared before it and so live longer,
// as its references require.
TEST(ConfigKeywordsTest, ProgramWideHookWorksOnTheDoorSettings) {
  Settings settings;
  ProtocolTable protocols;
  RandomState random;
  const ConfigKeywordHook hook = ConfigKeywordHookFor(settings, protocols, random);
  hook("ONELINERLENGTH", "60");
  hook("PROTOCOL5KEY", "q");
  hook("ONELINEFOREGROUNDCOLOUR", "RANDOM");
  EXPECT_EQ(settings.ONELINERLENGTH, 60);
  EXPECT_EQ(protocols.Entry(5).Key, 'q');
  // The hook drew from the state it was given.
  EXPECT_NE(random.state, RandomState{}.state);
}

// Whether the file counts as renamed depends on the name and not on the keyword having been used:
// giving the default name in the configuration is not a rename.
TEST(ConfigKeywordsTest, BbsConfigFileNameIsKept) {
  EXPECT_FALSE(BbsConfigFileRenamed(Settings()));
  Settings renamed = After("BBSCONFIGFILENAME", "League/Other.Cfg");
  EXPECT_STREQ(renamed.BBSCONFIGFILENAME, "League/Other.Cfg");
  EXPECT_TRUE(BbsConfigFileRenamed(renamed));
  EXPECT_FALSE(BbsConfigFileRenamed(After("BBSCONFIGFILENAME", "BBS.Cfg")));
}

// The sample configuration lists every keyword commented out with its default: with the comment
// marks taken away, each line must leave the settings as they start.
TEST(ConfigKeywordsTest, SampleConfigurationShowsTheDefaults) {
  // The path starts from a macro for the source directory that the build has to define. Binary
  // mode leaves the line ends as they stand in the file.
  std::ifstream file(std::string(QUILLBOARD_SOURCE_DIR) + "/examples/Quillbrd.Cfg",
                     std::ios::binary);
  // ASSERT ends the test here, so a file that cannot be opened is reported as such and not as a
  // low keyword count.
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  std::istringstream lines(text.str());
  int keywords = 0;
  for (std::string line; std::getline(lines, line);) {
    // ";KEYWORD value ; what it does" is a setting; ";;" starts a plain comment.
    if (line.size() < 2 || line[0] != ';' || line[1] == ';') {
      continue;
    }
    // Dropping the first character uncovers the setting; the reader then removes the explanation
    // after the next semicolon. Each line is parsed by itself, so a failure names its own keyword.
    ParseConfigText(line.substr(1), [&keywords](const char* keyword, const char* value) {
      // Counted before the protocol lines are skipped, so they are part of the total checked at
      // the end.
      ++keywords;
      // The protocol lines are an example entry: the table starts empty.
      if (std::strncmp(keyword, "PROTOCOL", 8) == 0) {
        return;
      }
      // After begins with fresh settings, so each line is compared alone and two wrong lines
      // cannot cancel each other out.
      EXPECT_TRUE(After(keyword, value) == Settings()) << keyword << " " << value;
    });
  }
  // Without this lower bound the test would also pass if the loop found no setting lines, for
  // instance after a change in how the sample marks them.
  EXPECT_GT(keywords, 140);
}

}  // namespace
