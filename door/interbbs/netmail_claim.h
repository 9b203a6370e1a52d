#pragma once
// Claims on the message files of the netmail directory. A collector renames a message for this
// BBS to a claim name that carries its process id before it stores the message's oneliner, so
// that no other node of the BBS can take the same message, and the claimed file goes only when
// the store has committed. A collector that dies leaves its claims; the next collector takes
// over those of processes that are gone. Neither a claim name nor the name of a refused message
// set aside ("12.bad") is one a tosser or the scan of message files reads.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Renames from to to, never over a file standing at to (errno EEXIST then).
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

// "12.claim.4711": message 12, claimed by process 4711.
std::string ClaimFileName(std::uint32_t number, pid_t pid);
bool ParseClaimFileName(std::string_view name, std::uint32_t& number, pid_t& pid);

// Renames name of directory to this process's claim of number; claimPath is then where it is.
// False when the file is gone (another collector won) or cannot be renamed.
bool ClaimMessageFile(const std::string& directory, const std::string& name, std::uint32_t number,
                      std::string& claimPath);

// Puts a claimed file back under name of directory, never over a file that stands there now;
// false when it stays claimed (the next collector after this process takes it over).
bool ReleaseMessageFile(const std::string& claimPath, const std::string& directory,
                        const std::string& name);

// Renames a claimed file to "<number>.bad" of directory, or "<number>_<k>.bad" for the first k
// from 1 whose name is free; keptAs is then the new name. False when it cannot.
bool SetMessageFileAside(const std::string& claimPath, const std::string& directory,
                         std::uint32_t number, std::string& keptAs);

struct ClaimsInDirectory {
  struct Claim {
    std::uint32_t number = 0;
    std::string name;  // this process's claim name
  };
  std::vector<Claim> mine;   // in ascending number order
  std::size_t setAside = 0;  // refused messages kept there ("*.bad")
};

// The claims of directory that are this process's, after taking over every claim of a process
// that is gone; also removes what a sender that is gone left half written, and counts the
// refused messages kept there. Call it where no collector that is gone can still be storing
// (under the data-store lock), so that the claims of a store that committed are gone already.
ClaimsInDirectory TakeOverClaims(const std::string& directory);

// The name under which a message is written before it takes its number: nobody reads it.
std::string SendingFileName(pid_t pid);
