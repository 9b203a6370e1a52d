#pragma once
// Echomail.Cfg: the echomail wall's set-up, in the door directory beside Quillbrd.Cfg. A file of
// its own because /MAINT, which reads the area too, reads no Quillbrd.Cfg. Lines as in the
// door's other keyword files (keyword, value; ';' starts a comment), keywords in any case:
//
//   ECHOMAIL      ON to take part (Flag: ON or TRUE); off without the file or the line
//   ECHOAREA      the area: the folder of its *.msg files, or the JAM base without extension
//   ECHOAREATYPE  MSG or JAM (default MSG)
//   ECHOADDRESS   this BBS's address in the echo's network, zone:net/node[.point], for the
//                 MSGID and origin of the posts and to know its own posts when they come back
//   ECHOORIGIN    the origin line's text (default: the source name)
//   ECHOSOURCE    the Source: name of the posts (default: the BBS name, BBSNAME)
//   ECHOPOST      ON: post the oneliners written here
//   ECHOREAD      ON: store the posts of the other BBSes on the wall
//
// Everything is off by default: a BBS outside every network sees no change.

#include <string>

#include "ftn/echo_area.h"

inline constexpr const char* kEchoConfigFileName = "Echomail.Cfg";

struct EchoConfig {
  bool enabled = false;  // ECHOMAIL ON
  bool post = false;
  bool read = false;
  EchoAreaKind kind = EchoAreaKind::StoredMessages;
  std::string kindName = "MSG";
  std::string area;
  std::string address;  // as written
  std::string origin;
  std::string source;

  // True when the set-up can be used: the area and a sound address are given.
  bool Usable() const { return problem.empty(); }
  // Why ECHOMAIL ON cannot be used ("" when it can or when it is off), for the log.
  std::string problem;
  // address as zone:net/node[.point].
  std::string normalAddress;
};

// Reads fileName. A missing file leaves everything off; a file with ECHOMAIL ON and a missing
// area, an unknown kind or no sound address sets problem.
EchoConfig ReadEchoConfig(const std::string& fileName);
// The same on the text of such a file.
EchoConfig ParseEchoConfig(const std::string& text);
