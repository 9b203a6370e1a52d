#pragma once
// The Top Writers and Non Writers bulletins, each in plain text, ANSI and Avatar, written from
// the ranking to the file names, colours and switches of the settings.
//
// Every file is written under a temporary name in its directory and renamed over the old one
// when it is complete, so a BBS showing it, or another node writing it at the same time, never
// shows or leaves part of a file; a file that could not be written whole leaves the old one as
// it was.
//
// Names are written as they are shown on the door's screens: at most 40 characters, control
// bytes as blanks.

#include <functional>

#include "door/bulletins/ranking.h"
#include "door/config/settings.h"

enum class BulletinKind { Ascii, Ansi, Avatar };

// The users with oneliners, best first, with their counts, and how many they are. False when
// the file cannot be opened or not be written whole.
bool WriteTopWritersBulletin(const Settings& settings, BulletinKind kind, RankingSource& ranking);
// The users with a name and without oneliners, and how many they are. False as above.
bool WriteNonWritersBulletin(const Settings& settings, BulletinKind kind, RankingSource& ranking);

// Receives each bulletin's progress text (GENERATETOPWRITERSASCIITEXT and the others) as it is
// started; the door shows it on a line of its own.
using BulletinProgress = std::function<void(const char* text)>;
// Receives an "Error: " line for each bulletin that could not be written.
using BulletinLog = std::function<void(const char* line)>;

// Writes the bulletins whose bits are set in TopWritersBulletins and NonWritersBulletins, in the
// order top writers plain, ANSI, Avatar, then non writers plain, ANSI, Avatar, all from one walk
// over the ranking (none when no bit is set). A file that fails is logged and the others are
// written all the same; files of a kind whose bit is off are neither written nor removed.
void GenerateBulletins(const Settings& settings, RankingSource& ranking,
                       const BulletinProgress& progress, const BulletinLog& log);
