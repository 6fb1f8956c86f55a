#include "builder/write/page_comparison.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_descriptor.h"

using platform::FileDescriptor;

namespace {

// Whether the file open at `descriptor`, of the size of `bytes` when it was opened, holds
// exactly `bytes`, read only from what the page cache holds: a page that would have to
// come from the disk is written anew instead, which is never slower. A file that grows
// meanwhile is told by the size of its second name.
CachedBytes CompareCachedBytes(int descriptor, std::string_view bytes, std::string& buffer,
                               const SystemCalls& calls) {
    buffer.resize(bytes.size());
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t step = calls.ReadCached(descriptor, buffer.data() + got, buffer.size() - got,
                                              static_cast<off_t>(got));
        if (step < 0 && errno == EINTR)
            continue;
        if (step < 0)
            return errno == EOPNOTSUPP ? CachedBytes::kCannotTell : CachedBytes::kDifferent;
        if (step == 0)
            break;
        got += static_cast<std::size_t>(step);
    }
    return got == bytes.size() && std::memcmp(buffer.data(), bytes.data(), got) == 0
               ? CachedBytes::kSame
               : CachedBytes::kDifferent;
}

}  // namespace

EarlierPageComparison::EarlierPageComparison(int earlierTree, const std::vector<OutputFile>& tree,
                                             std::vector<const struct stat*> candidates,
                                             const SystemCalls& calls)
    : earlierTree_(earlierTree),
      tree_(tree),
      candidates_(std::move(candidates)),
      calls_(calls),
      verdicts_(tree.size()),
      ready_(std::make_unique<std::atomic<bool>[]>(tree.size())) {
    // The system's own calls hold no state: the comparisons can go on beside the links,
    // which take most of a repeated create's time. A test's calls record each call in
    // order, so that they compare where asked.
    if (&calls_ != &RealSystemCalls())
        return;
    ahead_ = std::thread([this] {
        std::string buffer;
        for (std::size_t index = 0; index < tree_.size() && !stopped_; ++index) {
            Compare(index, buffer);
            ready_[index].store(true, std::memory_order_release);
            ready_[index].notify_one();
        }
    });
}

EarlierPageComparison::~EarlierPageComparison() {
    stopped_ = true;
    if (ahead_.joinable())
        ahead_.join();
}

const PageVerdict& EarlierPageComparison::VerdictFor(std::size_t index) {
    if (!ahead_.joinable()) {
        Compare(index, buffer_);
        return verdicts_[index];
    }
    // Only the caller stops the comparisons: until it does, every verdict comes.
    if (!stopped_)
        ready_[index].wait(false, std::memory_order_acquire);
    return ready_[index].load(std::memory_order_acquire) ? verdicts_[index] : none_;
}

void EarlierPageComparison::Compare(std::size_t index, std::string& buffer) {
    PageVerdict& verdict = verdicts_[index];
    verdict.bytes = CachedBytes::kDifferent;
    const struct stat* earlier = candidates_[index];
    if (earlier == nullptr || stopped_)
        return;
    const OutputFile& file = tree_[index];
    const FileDescriptor page(calls_.OpenAt(earlierTree_, file.name.c_str(),
                                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
    struct stat& opened = verdict.opened;
    // The file that was listed, still alone under its name and of the same size.
    if (!page || fstat(page.get(), &opened) != 0 || opened.st_ino != earlier->st_ino ||
        opened.st_dev != earlier->st_dev || opened.st_nlink != 1 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != earlier->st_uid || opened.st_size != earlier->st_size)
        return;
    verdict.bytes = CompareCachedBytes(page.get(), file.bytes, buffer, calls_);
}
