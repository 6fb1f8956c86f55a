// The files in which the viewer remembers accepted passwords, as digests, between runs.
#pragma once

#include <string>

// The remembered-passwords file's name, beside the program and in the user's folder.
inline constexpr const char* kRememberedPasswordsName = "Mirvops";

// Where remembered passwords are looked up, and where new ones go.
struct RememberedPasswordsFiles {
    // Beside the program: read when it is there (a copy run from a folder keeps what it
    // remembered), never written, so an installed program leaves nothing in /usr.
    std::string besideProgram;
    // The user's own file, read and appended to; empty when there is no place for it.
    std::string perUser;
};

// The two files for a program in `programFolder` (empty: none beside it) and a user whose
// state folder is `userStateFolder` (empty: none, nothing is remembered).
RememberedPasswordsFiles RememberedPasswordsFilesFor(const std::string& programFolder,
                                                     const std::string& userStateFolder);

// What the look-up found.
struct RememberedLookUp {
    bool found = false;
    // The user's file could not be used (it was said on standard error): it is treated as
    // empty and nothing is written to it.
    bool perUserUnusable = false;
};

// Looks the digest up in both files. A file that is not there holds nothing; one that
// cannot be used (not a regular file, unreadable) holds nothing either, and one line on
// standard error says so. Never waits: a named pipe in a file's place is refused.
RememberedLookUp LookUpRememberedDigest(const RememberedPasswordsFiles& files,
                                        const std::string& digest);

// Appends the digest to the user's file, creating its folder (owner-only) and the file
// (mode 0600, five zero bytes first) when they are missing. What cannot be done is said in
// one line on standard error; the caller goes on either way.
void RememberDigest(const RememberedPasswordsFiles& files, const std::string& digest);
