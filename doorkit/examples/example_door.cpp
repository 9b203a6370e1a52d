// An example door: greets the caller, asks for a name in a field, runs a child program and
// counts Enter presses. Start it with /LOCAL on a terminal, or from a BBS with a drop file.
//
// Example.Cfg (read from the current directory) may set, besides the kit's own keywords:
//   GREETING      text shown under the title
//   CHILDPROGRAM  a program run with the R key; it gets the caller's connection
#include <cstdio>
#include <fstream>
#include <string>

#include "doorkit/kit.h"

namespace {

std::string g_greeting = "Welcome to the example door";
std::string g_childProgram;
std::uint8_t g_chatScreen[kScreenSaveSize];

void ApplyKeyword(const char* keyword, const char* value) {
  std::string word = keyword;
  if (word == "GREETING")
    g_greeting = value;
  else if (word == "CHILDPROGRAM")
    g_childProgram = value;
}

// Runs at every end of the call: a door would write its files here.
void BeforeExit() {
  std::ofstream("ExitHook.Txt") << "the exit hook ran\n";
  KitLog("Exit hook ran");
}

void BeforeChat() {
  KitSaveScreen(g_chatScreen);
  KitSetAttribute(7);
  KitClearScreen();
}

void AfterChat() {
  KitRestoreScreen(g_chatScreen);
}

const char* EmulationName() {
  const KitCaller& caller = Kit().Caller;
  return caller.Avatar ? "Avatar" : caller.Ansi ? "ANSI" : "plain text";
}

void DrawScreen(int enters) {
  const KitCaller& caller = Kit().Caller;
  KitSetAttribute(7);
  KitClearScreen();
  if (!KitDisplayFile("Example")) {
    KitSetColour(15, 1);
    KitSetCursor(1, 1);
    KitRepeatChar(' ', 80);
    KitSetCursor(1, 30);
    KitPutString("Example Door");
  }
  KitSetAttribute(11);
  KitSetCursor(3, 3);
  KitPutString(g_greeting.c_str());
  KitSetAttribute(7);
  KitSetCursor(5, 3);
  KitPrintf("Caller: %s (%s), security %u", caller.UserName.c_str(), caller.UserAlias.c_str(),
            caller.SecurityLevel);
  KitSetCursor(6, 3);
  KitPrintf("Node %u, %s, %d minutes left, BBS %s", caller.Node, EmulationName(), caller.TimeLeft,
            caller.BbsName.c_str());
  KitSetCursor(7, 3);
  KitPutString("No-break space: [\xff]");  // goes out as a blank, never as 255
  KitSetCursor(9, 3);
  KitPrintf("Enter pressed %d times", enters);
  KitSetAttribute(14);
  KitSetCursor(11, 3);
  KitPutString("[E] Enter your name  [R] Run the child program  [Q] Quit");
  KitSetAttribute(7);
}

void AskName() {
  char name[21] = "";
  KitSetCursor(13, 3);
  KitPutString("Your name: ");
  bool accepted = KitEditField(name, "MMMMMMMMMMMMMMMMMMMM", 13, 14, 7, 0x1F, '.', 0);
  KitSetCursor(15, 3);
  KitClearToEndOfLine();
  if (accepted)
    KitPrintf("Hello, %s!", name);
  else
    KitPutString("Name not changed.");
}

void RunChild() {
  KitSetCursor(15, 3);
  if (g_childProgram.empty()) {
    KitPutString("No CHILDPROGRAM configured.");
    return;
  }
  KitPutString("\r\n");
  int status = KitRunProgram(g_childProgram.c_str(), {g_childProgram});
  LogPrintf("%s returned %i", g_childProgram.c_str(), status);
  KitSetAttribute(7);
  KitPrintf("\r\nChild returned %d", status);
  KitSetCursor(25, 3);
  KitPutString("Press Enter to go on");
  KitGetAnswer("\r");
}

}  // namespace

int main(int argc, char** argv) {
  KitParseCommandLine(argc, argv);
  KitControl& kit = Kit();
  kit.ProgramName = "EXAMPLE";
  kit.ProgramVersion = "1.0";
  kit.BeforeExitHook = BeforeExit;
  kit.BeforeChatHook = BeforeChat;
  kit.AfterChatHook = AfterChat;
  kit.LogEnabled = true;
  kit.LogFileName = "Example.Log";
  kit.ConfigFileEnabled = true;
  kit.ConfigFileName = "Example.Cfg";
  kit.ConfigKeywordHook = ApplyKeyword;
  KitInit();

  int enters = 0;
  DrawScreen(enters);
  for (;;) {
    KitSetCursor(23, 3);
    KitPutString("Your choice: ");
    char key = KitGetAnswer("ERQ\r");
    if (key == 'Q')
      break;
    if (key == '\r') {
      ++enters;
      KitSetCursor(9, 3);
      KitPrintf("Enter pressed %d times", enters);
    } else if (key == 'E') {
      AskName();
    } else if (key == 'R') {
      RunChild();
      DrawScreen(enters);
    }
  }
  KitSetCursor(23, 3);
  KitClearToEndOfLine();
  KitSetAttribute(14);
  KitPutString("Goodbye!");  // the kit leaves the caller's terminal tidy
  KitExit(10);
}
