// The List stage: the folder, resolved once, and its quiz files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "builder/pipeline/folder_languages.h"
#include "builder/pipeline/merge_limits.h"
#include "builder/pipeline/merge_observer.h"

inline constexpr int kMaxSources = 1000;
inline constexpr std::size_t kPathBytes = 1024;

// What the List stage found.
struct SourceList {
    enum class Folder {
        kListed,      // the folder was read: `paths` holds its quiz files
        kMissing,     // no folder text, or nothing (or no directory) at the folder
        kUnreadable,  // the folder is there but cannot be read: `failure` says why
    };
    // Absolute, with "." and ".." resolved once from the start directory; every later
    // stage reads this, never the text as typed.
    std::string folder;
    std::string outputName;  // UTF-8: every output is named after it
    Folder state = Folder::kMissing;
    std::string failure;
    // The quiz files the merge reads, in listing order: regular files, and links that end
    // at a regular file inside the folder (a link out of it is left out, never read). The
    // merged quiz file of an earlier create is among them but takes no place of the
    // kMaxSources: the next create of an unchanged folder reads the same files.
    std::vector<std::string> paths;
    MergeLimits limits;  // what the listing left out
    // The languages that the folder's settings file declares, read with the listing.
    LanguageDeclaration languages;
};

// The List stage: resolves `folderText` (UTF-8) from `startDirectory` and lists the
// folder's "*.sqa" entries in listing order. Only quiz files that the merge can read count
// against kMaxSources.
SourceList CollectSources(std::string_view startDirectory, std::string_view folderText,
                          MergeObserver* observer = nullptr);
