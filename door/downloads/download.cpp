#include "door/downloads/download.h"

#include "base/file_names.h"
#include "door/downloads/protocols.h"
#include "door/downloads/transfer_command.h"
#include "doorkit/kit.h"

namespace {

const ProtocolEntry* FindProtocol(const ProtocolTable& protocols, char key) {
  for (const ProtocolEntry& entry : protocols.Entries) {
    if (entry.InUse() && entry.Key == key) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

void SendFile(const DoorCall& call, const std::string& fileName, char key,
              const TransferRunner& run) {
  const ProtocolEntry* entry = FindProtocol(call.ProtocolTable, key);
  if (entry == nullptr) {
    LogPrintf("Error: Protocol '%c' lost internally", key);
    return;
  }
  const KitCaller& caller = Kit().Caller;
  const TransferConnection connection{caller.Port, caller.Node, caller.Bps};
  const std::optional<std::string> command =
      FillTransferCommand(entry->CommandLine, connection, fileName);
  if (!command) {
    KitLog("Error: No *F specified in protocol command-line");
    return;
  }
  const TransferArguments arguments = SplitTransferCommand(*command);
  if (arguments.limitReached) {
    KitLog("Error: Protocol command-line (Max 20 arguments)");
  }

  const Settings& s = call.Settings;
  KitClearScreen();
  KitSetAttribute(static_cast<std::uint8_t>(s.DOWNLOADPROMPTCOLOUR));
  if (caller.Port == -1) {
    KitPutString("Local download not possible");
  } else {
    KitPrintf("%s\n\r", s.DOWNLOADPROMPTTEXT);
    LogPrintf("User downloading %s with %s", fileName.c_str(), entry->Description);
    const std::string& program = arguments.words.front();
    const int status = run(program.c_str(), arguments.words);
    if (status == -1) {
      LogPrintf("Error: Executing %s", command->c_str());
      KitSetAttribute(7);
      KitPutString("Download unsuccessful");
    } else {
      LogPrintf("%s returned %i", program.c_str(), status);
    }
  }
  KitSleep(1000);
}

void DownloadBulletin(DoorCall& call, int bulletin, const TransferRunner& run) {
  if (call.CurrentProtocolKey == 0) {
    call.CurrentProtocolKey = SelectProtocol(call);
  }
  if (call.CurrentProtocolKey == 0) {
    KitLog("Error: No transfer protocols loaded");
    return;
  }
  const Settings& s = call.Settings;
  // Always the ANSI kind. The name as it is on disk, where a sysop's copy may differ in case.
  if (bulletin == 0) {
    SendFile(call, ResolveFileName(s.TOPWRITERSANSIFILENAME), call.CurrentProtocolKey, run);
  } else if (bulletin == 1) {
    SendFile(call, ResolveFileName(s.NONWRITERSANSIFILENAME), call.CurrentProtocolKey, run);
  }
}

void DownloadBulletin(DoorCall& call, int bulletin) {
  DownloadBulletin(call, bulletin, KitRunProgram);
}
