// The events of the List and Merge stages, for the builder's check and the export.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "builder/pipeline/merge_limits.h"
#include "core/quiz_loader.h"
#include "core/quiz_read_observer.h"
#include "platform/directory_search.h"

struct SourceList;

// What the merge met on its way through the folder, for the builder's check. A handler
// that is not overridden ignores its event; the create passes no observer at all.
class MergeObserver : public QuizReadObserver {
  public:
    // CollectSources has listed the folder (and told of every entry it left out).
    virtual void OnListed(const SourceList& sources) { (void)sources; }
    // CollectSources leaves a listed entry out.
    virtual void OnEntryLeftOut(const platform::DirectoryEntry& entry, LeftOutReason reason) {
        (void)entry, (void)reason;
    }
    // MergeSource starts on a listed entry; every event up to the next start is about it.
    virtual void OnSourceStart(const std::string& path) { (void)path; }
    // The entry was read whole (`text`, valid until the next source starts; two NUL bytes
    // follow it) and its header decoded.
    virtual void OnSourceRead(std::string_view text, const QuizStart& start) {
        (void)text, (void)start;
    }
    virtual void OnSourceLeftOut(LeftOutReason reason) { (void)reason; }

    void OnLine(const LineRead& line) override { (void)line; }
    void OnTextEnd(std::size_t position) override { (void)position; }
    void OnCardLimit(std::size_t position) override { (void)position; }
};
