#pragma once
// The door's settings: one field per keyword of Quillbrd.Cfg, named by its keyword, and the
// table of transfer protocols. A run keeps both in its DoorCall (call.Settings.ONELINERLENGTH,
// call.ProtocolTable.Entry(n)).
//
// Order of a run: every field starts at its default (below), the door's command-line options
// change some of them, then every line of Quillbrd.Cfg is applied in file order, so a keyword in
// the file wins over the option and the last of two equal keywords wins. After that the settings
// are only read.
//
// How a value is read, by kind:
//
//   Flag       On when the value is ON or TRUE, in any case. Anything else is off, an empty
//              value, YES and 1 included.
//   Number     Decimal: leading blanks skipped, an optional + or -, then digits up to the first
//              other character; no digits gives 0. Kept in 16 bits: 65536 reads as 0, 32768 as
//              -32768.
//   Count      A Number, then brought into its range as the keyword's comment says.
//   Column     A Number below 80 (no lower bound, -3 is stored); 80 or more is ignored and the
//              setting keeps its value. Screen columns count from 1.
//   Row        A Number below 25 (no lower bound); 25 or more is ignored. Rows count from 1.
//   Security   A Number kept as 0 to 65535 (only its low 16 bits: 65536 reads as 0, -1 as
//              65535). A caller may use the feature when the caller's level is at least this.
//   Colour     Colour words: BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, YELLOW (or BROWN), WHITE
//              (or GREY), with BRIGHT and FLASHING, in any case. The first colour word is the
//              foreground, a later one the background; other words, such as ON, are
//              ignored. "BRIGHT WHITE ON BLUE" is 31; no colour word at all gives 7 (light grey
//              on black).
//   Key        The first character of the value, case kept ("y" and "Y" are different keys);
//              an empty value gives no key.
//   Text       The value as written (inner blanks kept), cut after 65 characters.
//   Text 76    The same, cut after 76 characters.
//   File name  The value as written, cut after 80 characters. Found in the current directory
//              unless it holds a path; its case need not match the file on disk.
//
// Of the Number fields, those ending in X and BOXLEFT and BOXRIGHT are Columns, those ending in
// Y and BOXTOP and BOXBOTTOM are Rows, and TOPTABLELENGTH, ONELINERLINES and ONELINERLENGTH are
// Counts. TITLESTYLE, ONELINEFOREGROUNDCOLOUR and ONELINESPECIFIER have rules of their own, next
// to their types and field below; the PROTOCOL keywords are described at ProtocolEntry.
//
// A value ends at ';' (the rest of the line is a comment), so no value can contain ';'.
// Trailing blanks are removed. Keywords are matched in any case; unknown ones, the kit's own
// among them, are ignored without a message.

#include <cstdint>

// Bits of TopWritersBulletins and NonWritersBulletins: which kinds of the bulletin are written.
constexpr std::uint8_t kBulletinAscii = 1;
constexpr std::uint8_t kBulletinAnsi = 2;
constexpr std::uint8_t kBulletinAvatar = 4;

constexpr int kTextLength = 65;
constexpr int kText76Length = 76;
constexpr int kFileNameLength = 80;

// TITLESTYLE: FIRE, FRESH, GOTHIC or METAL (any case); anything else is the default style.
enum class TitleStyle : std::uint16_t { Default = 0, Fire = 1, Fresh = 2, Gothic = 3, Metal = 4 };

// ONELINEFOREGROUNDCOLOUR, read in this order of its value (any case):
//   RANDOM              FixedColour with a colour 0 to 7 drawn once when the line is read
//   RANDOMPATTERN       each line of the wall in a colour 0 to 7 drawn anew at every drawing
//   INCREMENTALPATTERN  each line of the wall in the colour of its slot number modulo 8
//   USERSELECT          the caller picks the colour of a new oneliner
//   anything else       FixedColour with the value read as a Colour; above 7, 8 is taken off
//                       once (BRIGHT RED gives 4, WHITE ON BLUE gives 15)
// The three modes other than FixedColour keep the fixed colour they had; the two pattern modes
// still store new oneliners with it.
enum class OnelinerColourMode : std::uint8_t {
  FixedColour,
  UserSelect,
  RandomPattern,
  IncrementalPattern,
};

struct OnelinerColour {
  OnelinerColourMode Mode = OnelinerColourMode::FixedColour;
  std::uint16_t Fixed = 7;

  bool operator==(const OnelinerColour&) const = default;
};

struct Settings {
  using Flag = bool;
  using Number = std::int16_t;  // also Count, Column and Row
  using Security = std::uint16_t;
  using Colour = std::uint16_t;  // 0 to 255
  using Key = char;              // 0: no key
  using Text = char[kTextLength + 1];
  using Text76 = char[kText76Length + 1];
  using FileName = char[kFileNameLength + 1];

  // Main screen
  TitleStyle TITLESTYLE = TitleStyle::Default;
  Number TITLEX = 18;  // Column
  Number TITLEY = 1;   // Row
  Number COPYRIGHTX = 15;
  Number COPYRIGHTY = 22;
  Flag DISPLAYLOADING = true;
  Flag TOPTABLE = true;
  Number TOPTABLELENGTH = 10;  // Count: below 5 gives 5, above 60 gives 60
  Colour NAMECOLOUR = 11;
  Number NAMESX = 57;
  Number NAMESY = 2;
  Colour TOPTABLECOLOUR = 11;
  Number TOPTABLEX = 74;
  Number TOPTABLEY = 2;
  Flag TOTALLINES = true;
  Colour TOTALLINESCOLOUR = 11;
  Number TOTALLINESX = 74;
  Number TOTALLINESY = 14;
  Flag YOURLINES = true;
  Colour YOURLINESCOLOUR = 11;
  Number YOURLINESX = 74;
  Number YOURLINESY = 15;
  Flag PERCENTAGE = true;
  Colour PERCENTAGECOLOUR = 11;
  Number PERCENTAGEX = 54;
  Number PERCENTAGEY = 16;

  // Prompts
  Number PROMPTX = 1;
  Number PROMPTY = 23;
  Number ENTERPROMPTY = 9;
  Number COLOURPROMPTY = 16;
  Number ENTERONELINERY = 12;
  Colour MENUPROMPTCOLOUR = 1;
  Text MENUPROMPTTEXT = "Choose your option";
  Colour MENUOPTIONSCOLOUR = 9;
  Colour VIEWBULLETINPROMPTCOLOUR = 1;
  Text VIEWBULLETINPROMPTTEXT = "Which Bulletin do you want to view?";
  Colour VIEWBULLETINOPTIONSCOLOUR = 9;
  Colour DOWNLOADBULLETINPROMPTCOLOUR = 1;
  Text DOWNLOADBULLETINPROMPTTEXT = "Which Bulletin do you want to download?";
  Colour DOWNLOADBULLETINOPTIONSCOLOUR = 9;
  Text SELECTPROTOCOLPROMPTTEXT = "Select:";
  Colour SELECTPROTOCOLPROMPTCOLOUR = 11;
  Text SELECTPROTOCOLTITLETEXT = "Select Protocol";
  Colour SELECTPROTOCOLTITLECOLOUR = 9;
  Text DOWNLOADPROMPTTEXT = "Begin receiving file now or press [CTRL]-[X] to abort";
  Colour DOWNLOADPROMPTCOLOUR = 15;
  Text REPLACEPROMPTTEXT = "Which Oneliner do you want to replace?";
  Colour REPLACEPROMPTCOLOUR = 1;
  Colour REPLACEOPTIONSCOLOUR = 9;
  Text DELETEPROMPTTEXT = "Which Oneliner do you want to delete?";
  Colour DELETEPROMPTCOLOUR = 1;
  Colour DELETEOPTIONSCOLOUR = 9;

  // Entering a oneliner
  Text ENTERPROMPTTEXT = "Enter your Oneliner below";
  Colour ENTERPROMPTCOLOUR = 11;
  Text COLOURPROMPTTEXT = "Select your Oneliner colour";
  Colour COLOURPROMPTCOLOUR = 11;
  Text COLOURSELECTTEXT = "to select";
  Number BOXTOP = 14;     // Row
  Number BOXLEFT = 52;    // Column
  Number BOXBOTTOM = 21;  // Row
  Number BOXRIGHT = 79;   // Column
  Text NEXTTIMETEXT = "Maybe next time!";
  // Format character of every position of the input field: one of # % ? * A C L M U X (the
  // letters in upper case); any other value is ignored.
  char ONELINESPECIFIER = '?';
  Number ONELINERLENGTH = 46;  // Count: below 1 or above 76 gives 76

  // The wall
  OnelinerColour ONELINEFOREGROUNDCOLOUR;
  Colour ONELINEBACKGROUNDCOLOUR = 0;
  Colour DELETEDFOREGROUNDCOLOUR = 7;
  Colour DELETEDBACKGROUNDCOLOUR = 0;
  Colour QUOTEFOREGROUNDCOLOUR = 8;
  Colour QUOTEBACKGROUNDCOLOUR = 0;
  Number ONELINEX = 2;        // Column
  Number ONELINEY = 2;        // Row
  Number ONELINERLINES = 20;  // Count: above 50 gives 50, below 1 gives 50 too
  Text76 DELETEDTEXT = "[Deleted] - By the Sysop";
  Text76 UNKNOWNMESSAGETEXT = "Unknown Message";
  Text76 UNKNOWNWRITERTEXT = "Unknown Writer";
  Text76 UNKNOWNBBSTEXT = "Unknown BBS";
  Flag HANDLES = false;

  // Menu keys
  Key YESKEY = 'y';
  Key NOKEY = 'n';
  Key VIEWBULLETINKEY = 'v';
  Key DOWNLOADBULLETINKEY = 'd';
  Key CHANGEPROTOCOLKEY = 'p';
  Key VIEWBBSKEY = 'b';
  Key VIEWDATETIMEKEY = 't';
  Key VIEWWRITERKEY = 'w';
  Key HELPKEY = '?';
  Key REPLACEKEY = 'r';
  Key DELETEKEY = 'e';

  // Display files (tried with .RIP, .AVT, .ANS and .ASC) and the chat program
  FileName MAINSCREENFILENAME = "QuilMain";
  FileName ENTERSCREENFILENAME = "QuilEntr";
  FileName HELPSCREENFILENAME = "QuilHelp";
  FileName CHATUTILITY = "";  // empty: the kit's own chat
  Flag FREEZETIMEONCHAT = false;
  Flag ANIMATEDPROMPTS = true;

  // Sysop and access levels
  Flag DECUSERONDELETE = false;
  Security SYSOPSECURITY = 65535;
  Security VIEWBBSSECURITY = 0;
  Security VIEWDATETIMESECURITY = 0;
  Security VIEWWRITERSECURITY = 0;
  Security VIEWBULLETINSECURITY = 0;
  Security DOWNLOADBULLETINSECURITY = 0;
  // No keyword of its own: DOWNLOADBULLETINSECURITY (and the option DSEC) sets it too.
  Security CHANGEPROTOCOLSECURITY = 0;
  Security ENTERSECURITY = 0;

  // Bulletins. The flags TOPWRITERSASCIIBULLETIN, TOPWRITERSANSIBULLETIN,
  // TOPWRITERSAVATARBULLETIN and the three NONWRITERS... ones set and clear the bits of these
  // sets (kBulletinAscii, kBulletinAnsi, kBulletinAvatar).
  std::uint8_t TopWritersBulletins = kBulletinAscii | kBulletinAnsi | kBulletinAvatar;
  std::uint8_t NonWritersBulletins = kBulletinAscii | kBulletinAnsi | kBulletinAvatar;
  Text GENERATETOPWRITERSASCIITEXT = "Generating Top Writers ASCII Bulletin";
  Text GENERATETOPWRITERSANSITEXT = "Generating Top Writers ANSI Bulletin";
  Text GENERATETOPWRITERSAVATARTEXT = "Generating Top Writers Avatar Bulletin";
  Text GENERATENONWRITERSASCIITEXT = "Generating Non Writers ASCII Bulletin";
  Text GENERATENONWRITERSANSITEXT = "Generating Non Writers ANSI Bulletin";
  Text GENERATENONWRITERSAVATARTEXT = "Generating Non Writers Avatar Bulletin";
  FileName TOPWRITERSAVATARFILENAME = "Writers.Avt";
  FileName TOPWRITERSANSIFILENAME = "Writers.Ans";
  FileName TOPWRITERSASCIIFILENAME = "Writers.Asc";
  Colour TOPWRITERSTITLECOLOUR = 14;
  Colour TOPWRITERSTITLEUNDERLINECOLOUR = 15;
  Colour TOPWRITERSMAINUNDERLINECOLOUR = 12;
  Colour TOPWRITERSUSERNAMETITLECOLOUR = 15;
  Colour TOPWRITERSONELINERSTITLECOLOUR = 15;
  Colour TOPWRITERSUSERNAMECOLOUR = 10;
  Colour TOPWRITERSONELINERSCOLOUR = 11;
  FileName NONWRITERSAVATARFILENAME = "!Writers.Avt";
  FileName NONWRITERSANSIFILENAME = "!Writers.Ans";
  FileName NONWRITERSASCIIFILENAME = "!Writers.Asc";
  Colour NONWRITERSTITLECOLOUR = 14;
  Colour NONWRITERSTITLEUNDERLINECOLOUR = 15;
  Colour NONWRITERSMAINUNDERLINECOLOUR = 12;
  Colour NONWRITERSUSERNAMETITLECOLOUR = 15;
  Colour NONWRITERSUSERNAMECOLOUR = 10;

  // Bad words and InterBBS
  FileName BADWORDSFILENAME = "BadWords.Cfg";
  // The InterBBS system file. The InterBBS set-up runs before Quillbrd.Cfg is read, so a caller's
  // run reads it again under this name when it differs (BbsConfigFileRenamed).
  FileName BBSCONFIGFILENAME = "BBS.Cfg";
  Text CHECKINGNETMAILTEXT = "Checking Netmail for InterBBS messages";
  Text PROCESSINGINTERBBSTEXT = "Processing InterBBS message";
  Text NONEWINTERBBSMESSAGE = "No new InterBBS messages";

  bool operator==(const Settings&) const = default;
};

constexpr char kDefaultBbsConfigFileName[] = "BBS.Cfg";

// True when BBSCONFIGFILENAME names another file than the one the InterBBS set-up read first.
bool BbsConfigFileRenamed(const Settings& settings);

// One transfer program, set by four keywords for entry n (1 to 256; PROTOCOL012KEY is entry 12):
//   PROTOCOLnDESCRIPTION  name in the protocol menu, cut after 40 characters
//   PROTOCOLnCOMMANDLINE  the command that runs the program, cut after 128 characters
//   PROTOCOLnKEY          its menu key (a Key, case kept)
//   PROTOCOLnMENUCOLOUR   colour of its menu line (a Colour)
// Other numbers and fields are ignored. The entry is in use when Key is not zero.
constexpr int kProtocolDescriptionLength = 40;
constexpr int kProtocolCommandLineLength = 128;

struct ProtocolEntry {
  char Description[kProtocolDescriptionLength + 1] = {};
  char CommandLine[kProtocolCommandLineLength + 1] = {};
  char Key = 0;
  std::uint16_t MenuColour = 0;  // 0: the menu line in colour 15

  bool InUse() const { return Key != 0; }
  bool operator==(const ProtocolEntry&) const = default;
};

// Entries numbered 1 to 256, all empty at start; the numbers need not be used without gaps.
constexpr int kProtocolEntryCount = 256;

struct ProtocolTable {
  ProtocolEntry Entries[kProtocolEntryCount];

  // number: 1 to 256.
  ProtocolEntry& Entry(int number) { return Entries[number - 1]; }
  const ProtocolEntry& Entry(int number) const { return Entries[number - 1]; }
  bool operator==(const ProtocolTable&) const = default;
};
