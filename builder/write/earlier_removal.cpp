#include "builder/write/earlier_removal.h"

#include <fcntl.h>

EarlierRemoval::EarlierRemoval(int folder, Placement placement, const SystemCalls& calls)
    // A descriptor of its own: the caller's may close before the removal ends.
    : folder_(fcntl(folder, F_DUPFD_CLOEXEC, 0)) {
    if (!folder_) {
        RemoveEarlier(folder, placement, calls);
        return;
    }
    thread_ = std::thread([this, placement = std::move(placement), &calls] {
        RemoveEarlier(folder_.get(), placement, calls);
    });
}

EarlierRemoval::~EarlierRemoval() {
    if (thread_.joinable())
        thread_.join();
}
