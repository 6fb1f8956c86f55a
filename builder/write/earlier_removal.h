// The removal of an earlier tree once the new one stands in its place, on a thread of its
// own: the create is done and says so while the earlier tree's thousands of names go.
#pragma once

#include <thread>

#include "builder/write/swap_in.h"
#include "builder/write/system_calls.h"
#include "platform/file_descriptor.h"

class EarlierRemoval {
  public:
    // Starts removing what `placement` left of the earlier output in the open folder
    // `folder`. `calls` must be safe to use from another thread (the system's own are).
    EarlierRemoval(int folder, Placement placement, const SystemCalls& calls);
    EarlierRemoval(const EarlierRemoval&) = delete;
    EarlierRemoval& operator=(const EarlierRemoval&) = delete;
    // Waits until the removal is done. A process that ends before leaves the rest under an
    // unfinished name of its own, which the next create removes.
    ~EarlierRemoval();

  private:
    platform::FileDescriptor folder_;
    std::thread thread_;
};
