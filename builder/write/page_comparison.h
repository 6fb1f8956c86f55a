// Which pages of the earlier tree already hold the bytes that the new tree's pages are to
// have, told ahead of the writer: a repeated create links those in instead of writing them.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "builder/write/output_set.h"
#include "builder/write/system_calls.h"

enum class CachedBytes {
    kSame,
    kDifferent,   // or not all in the page cache, or not the file that was listed
    kCannotTell,  // the file system answers no read that must not wait (tmpfs)
};

struct PageVerdict {
    CachedBytes bytes = CachedBytes::kDifferent;
    struct stat opened {};  // the file compared, as it was open: its second name must be it
};

class EarlierPageComparison {
  public:
    // Compares each file `tree[i]` that has a candidate `candidates[i]` (the earlier tree's
    // entry at its name, as listed; nullptr: none worth comparing) with the file of that
    // name in the open folder `earlierTree`. With the system's own calls the comparisons run
    // on a thread of their own, ahead of the caller; with any other, where they are asked.
    EarlierPageComparison(int earlierTree, const std::vector<OutputFile>& tree,
                          std::vector<const struct stat*> candidates, const SystemCalls& calls);
    EarlierPageComparison(const EarlierPageComparison&) = delete;
    EarlierPageComparison& operator=(const EarlierPageComparison&) = delete;
    ~EarlierPageComparison();

    // The verdict for `tree[index]`, waiting for it. Asked in increasing order of `index`.
    const PageVerdict& VerdictFor(std::size_t index);

    // No more verdicts are wanted: what the file system could not do for one page, it
    // cannot do for the next.
    void Stop() { stopped_ = true; }

  private:
    void Compare(std::size_t index, std::string& buffer);

    int earlierTree_;
    const std::vector<OutputFile>& tree_;
    std::vector<const struct stat*> candidates_;
    const SystemCalls& calls_;
    std::vector<PageVerdict> verdicts_;
    std::unique_ptr<std::atomic<bool>[]> ready_;
    std::atomic<bool> stopped_ = false;
    std::string buffer_;      // for comparisons made where they are asked
    const PageVerdict none_;  // for a page not compared once the comparisons stopped
    std::thread ahead_;
};
