#include "door/interbbs/interbbs_report.h"

#include <string>

#include "datastore/text_file.h"

namespace {

const std::string kRule(70, '-');

bool WriteReport(TextFile& file, const InterBbsInfo& info, bool interBbsActive) {
  bool ok = file.WriteLine("InterBBS Setup") && file.WriteLine(kRule.c_str());
  if (!interBbsActive)
    return ok && file.WriteLine("You are not currently in a league");
  auto quoted = [](const char* text) { return "\"" + std::string(text) + "\""; };
  return ok &&
         file.WriteLine(
             ("You are involved in League #" + std::to_string(info.LeagueNumber())).c_str()) &&
         file.WriteLine(
             ("Your Outbound Netmail Directory is " + quoted(info.NetmailDirectoryText()))
                 .c_str()) &&
         file.WriteLine(
             ("Your Inbound Files Directory is " + quoted(info.InboundDirectoryText())).c_str()) &&
         file.WriteLine(("Your mailer setting is " + quoted(info.MailerName())).c_str()) &&
         // The rule closes with an empty line and a lone carriage return before the next title.
         file.WriteLine(kRule.c_str()) && file.WriteLine("") && file.WriteString("\r") &&
         file.WriteLine("Routing Setup") && file.WriteLine(kRule.c_str()) &&
         file.WriteLine("Unless otherwise specified, all BBS's are routed directly.") &&
         file.WriteLine(kRule.c_str()) && file.WriteLine("");
}

}  // namespace

InterBbsReportResult WriteInterBbsReport(const InterBbsInfo& info, bool interBbsActive,
                                         const char* fileName) {
  TextFile file(fileName, RecordFile::kWriteMode);
  bool written = file.Open() && WriteReport(file, info, interBbsActive);
  file.Close();
  if (!written || !file.WroteWhole())
    return {false, "Error: Writting " + std::string(fileName) + "\r\n"};
  return {true, "Written results to " + std::string(fileName) + "\r\n"};
}
