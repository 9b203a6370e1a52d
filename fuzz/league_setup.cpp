#include "fuzz/league_setup.h"

#include "fuzz/fuzz_support.h"

void WriteThreeBbsLeague(const std::string& inbound, const std::string& netmail) {
  WriteWholeFile("BBS.Cfg", "Quillboard league\nBeta BBS\n2:250/102\n" + inbound + "\n" + netmail +
                                "\n7\nFrontDoor\n");
  WriteWholeFile("InterBBS.Cfg",
                 "1\nAlpha BBS\n2:250/101\nLondon\n\n\n"
                 "2\nBeta BBS\n2:250/102\nNew York\nNY\nUSA\n"
                 "3\nGamma BBS\n1:100/5.2\nParis\n\nFRA\n");
}
