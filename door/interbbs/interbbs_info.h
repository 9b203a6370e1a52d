#pragma once
// InterBbsInfo: who this BBS is in its league and who the others are, read from the system
// configuration (BBS.Cfg) and the node configuration (InterBBS.Cfg). The door holds one for its
// whole run; it also keeps the last result of every league operation and the run's view of the
// netmail directory.
//
// BBS.Cfg: seven non-empty lines (empty lines anywhere are skipped, later lines ignored), each
// taken whole without trimming and cut to its width:
//   1 first line (40, not used)      5 netmail directory (80)
//   2 this BBS's name (40)           6 league number (decimal)
//   3 this BBS's address (23)        7 mailer: FrontDoor in any case
//   4 inbound directory (80)
//
// InterBBS.Cfg: entries of six lines: number in the league (1 to 256), name (40), address (23)
// and city (31), each the next non-empty line; then state (2) and country (3), each simply the
// next line, possibly empty. Entry n fills slot n - 1; an entry numbered outside 1 to 256 is
// dropped, an entry that the file ends in is dropped, a repeated number keeps the first entry,
// and a gap in the numbers leaves an empty slot.

#include <cstdint>
#include <memory>
#include <string>

#include "door/interbbs/interbbs_result.h"
#include "door/interbbs/netmail_scan.h"

inline constexpr int PATH_CHARS = 80;

struct InterBbsNode {
  static constexpr int kNameChars = 40;
  static constexpr int kAddressChars = 23;
  static constexpr int kLocationChars = 40;

  char name[kNameChars + 1] = {};
  char address[kAddressChars + 1] = {};
  // City, then ", " and the state, then ", " and the country, each added only when given.
  char location[kLocationChars + 1] = {};
  bool crash = false;
  bool hold = false;

  // A slot that no entry of the node list filled (a gap in its numbers).
  bool IsEmpty() const { return address[0] == '\0'; }
};

class InterBbsInfo {
 public:
  static constexpr int kMaxNodes = 256;
  static constexpr int kFirstLineChars = 40;
  static constexpr int kSystemNameChars = 40;
  static constexpr int kSystemAddressChars = 23;
  static constexpr int kProgramNameChars = 35;
  static constexpr int kMailerChars = 40;

  InterBbsInfo() = default;
  InterBbsInfo(const InterBbsInfo&) = delete;
  InterBbsInfo& operator=(const InterBbsInfo&) = delete;

  // Reads both files (names matched ignoring case). False with the reason in LastResult; when
  // the system configuration fails its checks nothing of it is taken over.
  bool ReadConfiguration(const char* lpszSystemConfig, const char* lpszNodeConfig);
  // The name (cut to 35 characters) under which league messages are sent and received.
  bool SetProgramIdentity(const char* lpszProgramName, float version, std::uint16_t build);
  // The slot whose name and address equal this BBS's exactly, or -1.
  int FindOwnNode() const;

  // nNode below kMaxNodes, after ReadConfiguration.
  const InterBbsNode& NodeAt(int nNode) const;
  // Slots 0 to NodeCount() - 1 are the league's.
  std::uint16_t NodeCount() const { return m_nNodeCount; }
  std::uint16_t LeagueNumber() const { return m_nLeagueNumber; }
  InterBbsResult LastResult() const { return m_eLastResult; }
  void SetLastResult(InterBbsResult result) { m_eLastResult = result; }

  const char* FirstLineText() const { return m_szFirstLine; }
  const char* SystemNameText() const { return m_szSystemName; }
  const char* SystemAddressText() const { return m_szSystemAddress; }
  const char* InboundDirectoryText() const { return m_szInboundDirectory; }
  const char* NetmailDirectoryText() const { return m_szNetmailDirectory; }
  // "FrontDoor" once the configuration is read, "" before.
  const char* MailerName() const;
  bool KillSent() const { return m_bKillSent; }
  bool EraseOnReceive() const { return m_bEraseOnReceive; }

  const char* ProgramName() const { return m_szProgramName; }
  float ProgramVersion() const { return m_fProgramVersion; }
  std::uint16_t BuildNumber() const { return m_nBuildNumber; }

  NetmailScan& Scan() { return m_NetmailScan; }

  // Why the last ReadConfiguration failed, for the sysop: the file as found on disk, the line
  // and what was expected there; empty after a success.
  const std::string& ConfigurationProblem() const { return m_sConfigProblem; }
  // Where this BBS's name and address stand in the system configuration that was taken: the
  // file as found on disk and the line numbers counted with the empty lines.
  const std::string& SystemConfigPath() const { return m_sSystemConfigPath; }
  int SystemNameLine() const { return m_nSystemNameLine; }
  int SystemAddressLine() const { return m_nSystemAddressLine; }

 private:
  InterBbsResult ReadSystemConfig(const char* lpszSystemConfig);
  InterBbsResult ReadNodeConfig(const char* lpszNodeConfig);

  char m_szFirstLine[kFirstLineChars + 1] = {};
  char m_szSystemName[kSystemNameChars + 1] = {};
  char m_szSystemAddress[kSystemAddressChars + 1] = {};
  char m_szProgramName[kProgramNameChars + 1] = {};
  float m_fProgramVersion = 0;
  std::uint16_t m_nBuildNumber = 0;
  char m_szInboundDirectory[PATH_CHARS + 1] = {};
  char m_szNetmailDirectory[PATH_CHARS + 1] = {};
  std::uint8_t m_nMailer = 0;  // 0 none, 1 FrontDoor
  bool m_bKillSent = false;
  bool m_bEraseOnReceive = false;
  std::uint16_t m_nLeagueNumber = 0;
  std::uint16_t m_nNodeCount = 0;
  std::unique_ptr<InterBbsNode[]> m_paNode;
  InterBbsResult m_eLastResult = InterBbsResult::Success;
  NetmailScan m_NetmailScan;
  std::string m_sConfigProblem;
  std::string m_sSystemConfigPath;
  int m_nSystemNameLine = 0;
  int m_nSystemAddressLine = 0;
};

// NetmailDirectoryMissing when the netmail directory does not exist, InvalidParameter when no
// program name is set; both also in LastResult.
bool ValidateInfo(InterBbsInfo* pInfo);

// True when the path (at most PATH_CHARS characters; one trailing "/" ignored) names an
// existing directory.
bool DirectoryExists(const char* pszDirName);
