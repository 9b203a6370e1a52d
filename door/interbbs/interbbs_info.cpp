#include "door/interbbs/interbbs_info.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "base/file_names.h"
#include "datastore/text_file.h"
#include "door/interbbs/interbbs_assert.h"

namespace {

constexpr std::uint16_t kLineChars = 256;
constexpr int kCityChars = 31;
constexpr int kStateChars = 2;
constexpr int kCountryChars = 3;

// The next line of file: its first 256 characters (the rest of a longer line is passed over),
// the next non-empty one when skipEmpty. False when the text ends first.
bool ReadConfigLine(TextFile& file, std::string& line, bool skipEmpty) {
  char buffer[kLineChars + 1];
  if (skipEmpty) {
    if (!file.ReadLineSkipping(buffer, "", '\n', kLineChars))
      return false;
  } else if (!file.ReadLine(buffer, '\n', kLineChars) || (buffer[0] == '\0' && file.IsEof())) {
    return false;
  }
  line = buffer;
  char rest[kLineChars + 1];
  for (std::size_t length = line.size(); length == kLineChars && !file.IsEof();
       length = std::strlen(rest)) {
    file.ReadLine(rest, '\n', kLineChars);
  }
  return true;
}

void CopyCut(char* out, const std::string& text, std::size_t width) {
  std::size_t length = std::min(text.size(), width);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

// Leading blanks, then decimal digits up to the first other character; no digits is 0. Held at
// 65535 so that an absurd value stays out of every range.
std::uint32_t LeadingNumber(const std::string& text) {
  std::size_t at = text.find_first_not_of(' ');
  std::uint32_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value =
        std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(text[at] - '0'), 0xFFFF);
  return value;
}

// A configuration file as the sysop finds it: the name matched on disk, made absolute.
std::string ShownPath(const char* name) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(ResolveFileName(name), error);
  return error ? std::string(name) : path.lexically_normal().string();
}

// The file's name as the configuration gives it, without its folder.
std::string ShownName(const char* name) {
  return std::filesystem::path(name).filename().string();
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Why the file at path cannot be opened for reading, as the system says it.
std::string OpenProblem(const std::string& name, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int error = errno;
  if (fd >= 0) {
    ::close(fd);
    return name + " (" + Quoted(path) + ") cannot be read as a text file";
  }
  if (error == ENOENT)
    return name + " (" + Quoted(path) + ") does not exist";
  return name + " (" + Quoted(path) + ") cannot be opened: " + std::strerror(error);
}

// The numbers (from 1, empty lines counted) of the lines that are not empty, as the readers
// above skip them: carriage returns do not count and a DOS end-of-file byte ends the text.
std::vector<int> NonEmptyLineNumbers(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int> numbers;
  int number = 1;
  bool empty = true;
  for (char c : text.substr(0, text.find('\x1A'))) {
    if (c == '\n') {
      if (!empty)
        numbers.push_back(number);
      ++number;
      empty = true;
    } else if (c != '\r') {
      empty = false;
    }
  }
  if (!empty)
    numbers.push_back(number);
  return numbers;
}

// What each of BBS.Cfg's seven lines holds, as a sysop is told it is missing or wrong.
const char* const kSystemConfigLines[7] = {
    "a first line for yourself", "this BBS's name",   "this BBS's address",    "the inbound folder",
    "the netmail folder",        "the league number", "the mailer, FrontDoor",
};

}  // namespace

bool InterBbsInfo::ReadConfiguration(const char* lpszSystemConfig, const char* lpszNodeConfig) {
  INTERBBS_ASSERT(lpszSystemConfig != nullptr, "lpszSystemConfig != NULL");
  INTERBBS_ASSERT(lpszNodeConfig != nullptr, "lpszNodeConfig != NULL");
  // A second reading (another system configuration name) starts from the empty object too.
  m_szFirstLine[0] = m_szSystemName[0] = m_szSystemAddress[0] = '\0';
  m_szInboundDirectory[0] = m_szNetmailDirectory[0] = '\0';
  m_nMailer = 0;
  m_bKillSent = m_bEraseOnReceive = false;
  m_nLeagueNumber = m_nNodeCount = 0;
  m_sConfigProblem.clear();
  m_sSystemConfigPath.clear();
  m_nSystemNameLine = m_nSystemAddressLine = 0;
  m_paNode.reset(new (std::nothrow) InterBbsNode[kMaxNodes]);
  if (!m_paNode) {
    m_eLastResult = InterBbsResult::OutOfMemory;
    return false;
  }
  m_eLastResult = ReadSystemConfig(lpszSystemConfig);
  if (m_eLastResult == InterBbsResult::Success)
    m_eLastResult = ReadNodeConfig(lpszNodeConfig);
  return m_eLastResult == InterBbsResult::Success;
}

InterBbsResult InterBbsInfo::ReadSystemConfig(const char* lpszSystemConfig) {
  const std::string name = ShownName(lpszSystemConfig);
  const std::string path = ShownPath(lpszSystemConfig);
  TextFile file(lpszSystemConfig, RecordFile::kReadMode);
  if (!file.Open()) {
    m_sConfigProblem = OpenProblem(name, path);
    return InterBbsResult::CannotOpenSystemConfig;
  }
  std::string lines[7];
  for (int i = 0; i < 7; ++i) {
    if (!ReadConfigLine(file, lines[i], true)) {
      file.Close();
      m_sConfigProblem = name + " (" + Quoted(path) + ") ends after " + std::to_string(i) +
                         " of its seven non-empty lines: line " + std::to_string(i + 1) + ", " +
                         kSystemConfigLines[i] + ", is missing";
      return InterBbsResult::CannotReadSystemConfig;
    }
  }
  file.Close();
  const std::vector<int> numbers = NonEmptyLineNumbers(ResolveFileName(lpszSystemConfig));
  auto lineNumber = [&numbers](int index) {
    return index < static_cast<int>(numbers.size()) ? numbers[index] : index + 1;
  };
  auto wrongLine = [&](int index, const char* value, const std::string& expected) {
    m_sConfigProblem = name + " (" + Quoted(path) + ") line " + std::to_string(lineNumber(index)) +
                       ": " + Quoted(value) + " where " + expected + " is expected";
  };

  char inbound[PATH_CHARS + 1];
  char netmail[PATH_CHARS + 1];
  char mailer[kMailerChars + 1];
  CopyCut(inbound, lines[3], PATH_CHARS);
  CopyCut(netmail, lines[4], PATH_CHARS);
  CopyCut(mailer, lines[6], kMailerChars);
  if (!DirectoryExists(inbound)) {
    wrongLine(3, inbound, "the mailer's inbound folder, an existing folder,");
    return InterBbsResult::InvalidInboundDirectory;
  }
  if (!DirectoryExists(netmail)) {
    wrongLine(4, netmail, "the netmail folder, an existing folder,");
    return InterBbsResult::InvalidNetmailDirectory;
  }
  if (!EqualsIgnoringAsciiCase(mailer, "FrontDoor")) {
    wrongLine(6, mailer, "FrontDoor (in any letter case, nothing else on the line)");
    return InterBbsResult::InvalidMailer;
  }
  m_sSystemConfigPath = path;
  m_nSystemNameLine = lineNumber(1);
  m_nSystemAddressLine = lineNumber(2);

  CopyCut(m_szFirstLine, lines[0], kFirstLineChars);
  CopyCut(m_szSystemName, lines[1], kSystemNameChars);
  CopyCut(m_szSystemAddress, lines[2], kSystemAddressChars);
  std::memcpy(m_szInboundDirectory, inbound, sizeof inbound);
  std::memcpy(m_szNetmailDirectory, netmail, sizeof netmail);
  m_nLeagueNumber = static_cast<std::uint16_t>(LeadingNumber(lines[5]));
  m_nMailer = 1;
  m_bKillSent = true;
  m_bEraseOnReceive = true;
  m_nNodeCount = 0;
  return InterBbsResult::Success;
}

InterBbsResult InterBbsInfo::ReadNodeConfig(const char* lpszNodeConfig) {
  if (!m_paNode)
    return InterBbsResult::FileError;
  TextFile file(lpszNodeConfig, RecordFile::kReadMode);
  if (!file.Open()) {
    m_sConfigProblem = OpenProblem(ShownName(lpszNodeConfig), ShownPath(lpszNodeConfig));
    return InterBbsResult::CannotOpenNodeConfig;
  }

  m_nNodeCount = 0;
  std::string number, name, address, city, state, country;
  while (ReadConfigLine(file, number, true) && ReadConfigLine(file, name, true) &&
         ReadConfigLine(file, address, true) && ReadConfigLine(file, city, true) &&
         ReadConfigLine(file, state, false) && ReadConfigLine(file, country, false)) {
    std::uint32_t n = LeadingNumber(number);
    if (n < 1 || n > kMaxNodes)
      continue;
    // A repeated number replaces the earlier entry; a gap leaves its slot empty, and the table
    // reaches to the highest number so that no entry falls outside it.
    InterBbsNode& node = m_paNode[n - 1];
    node = InterBbsNode();
    CopyCut(node.name, name, InterBbsNode::kNameChars);
    CopyCut(node.address, address, InterBbsNode::kAddressChars);
    std::string location = city.substr(0, kCityChars);
    if (!state.empty())
      location += ", " + state.substr(0, kStateChars);
    if (!country.empty())
      location += ", " + country.substr(0, kCountryChars);
    CopyCut(node.location, location, InterBbsNode::kLocationChars);
    m_nNodeCount = std::max(m_nNodeCount, static_cast<std::uint16_t>(n));
  }
  file.Close();
  if (m_nNodeCount == 0) {
    m_sConfigProblem = ShownName(lpszNodeConfig) + " (" + Quoted(ShownPath(lpszNodeConfig)) +
                       ") holds no complete entry: six lines each, a number from 1 to 256, the "
                       "name, the address, the city, the state and the country (the last two "
                       "may be empty lines)";
    return InterBbsResult::CannotReadNodeConfig;
  }
  return InterBbsResult::Success;
}

bool InterBbsInfo::SetProgramIdentity(const char* lpszProgramName, float version,
                                      std::uint16_t build) {
  INTERBBS_ASSERT(lpszProgramName != nullptr, "lpszProgramName != NULL");
  std::strncpy(m_szProgramName, lpszProgramName, kProgramNameChars);
  m_szProgramName[kProgramNameChars] = '\0';
  m_fProgramVersion = version;
  m_nBuildNumber = build;
  return true;
}

int InterBbsInfo::FindOwnNode() const {
  for (int i = 0; i < m_nNodeCount && m_paNode; ++i) {
    if (std::strcmp(m_paNode[i].address, m_szSystemAddress) == 0 &&
        std::strcmp(m_paNode[i].name, m_szSystemName) == 0) {
      return i;
    }
  }
  return -1;
}

const InterBbsNode& InterBbsInfo::NodeAt(int nNode) const {
  INTERBBS_ASSERT(nNode >= 0 && nNode < kMaxNodes, "nNode < 256");
  INTERBBS_ASSERT(m_paNode != nullptr, "m_paNode != NULL");
  return m_paNode[nNode];
}

const char* InterBbsInfo::MailerName() const {
  return m_nMailer == 1 ? "FrontDoor" : "";
}

bool ValidateInfo(InterBbsInfo* pInfo) {
  INTERBBS_ASSERT(pInfo != nullptr, "pInfo != NULL");
  if (!DirectoryExists(pInfo->NetmailDirectoryText())) {
    pInfo->SetLastResult(InterBbsResult::NetmailDirectoryMissing);
    return false;
  }
  if (pInfo->ProgramName()[0] == '\0') {
    pInfo->SetLastResult(InterBbsResult::InvalidParameter);
    return false;
  }
  pInfo->SetLastResult(InterBbsResult::Success);
  return true;
}

bool DirectoryExists(const char* pszDirName) {
  INTERBBS_ASSERT(pszDirName != nullptr, "pszDirName != NULL");
  INTERBBS_ASSERT(std::strlen(pszDirName) <= PATH_CHARS, "strlen(pszDirName) <= PATH_CHARS");
  std::string path = pszDirName;
  if (!path.empty() && path.back() == '/')
    path.pop_back();
  struct stat st;
  return !path.empty() && ::stat(ResolveFileName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
