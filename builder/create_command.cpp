#include "builder/create_command.h"

#include <unistd.h>

#include <climits>

#include "builder/browser_page.h"
#include "builder/epub_package.h"
#include "builder/epub_writer.h"
#include "builder/file_output.h"
#include "builder/merge_limits_message.h"
#include "builder/merged_quiz_writer.h"
#include "builder/source_merge.h"
#include "core/card_store.h"

namespace {

WriteStatus WriteEveryOutput(const OutputPlan& plan) {
    const char* name = plan.outputName.c_str();
    const std::string& folder = plan.folder;
    // What a create killed half-way left behind; the outputs it wrote are whole.
    RemoveAbandonedTemporaries(folder);
    const std::string epub = JoinPath(folder, "epub");
    const std::string metaInf = JoinPath(epub, "META-INF");
    const std::string oebps = JoinPath(epub, "OEBPS");
    WriteStatus status = MakeFolder(epub);
    if (status.ok)
        status = WriteMimetypeFile(epub);
    if (status.ok)
        status = MakeFolder(metaInf);
    if (status.ok)
        status = WriteContainerFile(metaInf, name);
    if (status.ok)
        status = MakeFolder(oebps);
    if (status.ok)
        status = WriteMergedQuiz(folder, name, plan.passwordLine.c_str());
    if (status.ok)
        status = WriteEpubContent(oebps, name);
    if (status.ok)
        status = WriteBrowserPage(folder, name);
    if (status.ok)
        status = WriteEpubPackage(JoinPath(folder, plan.outputName + ".epub"), plan.book);
    return status;
}

}  // namespace

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
}

CreateResult RunCreateCommand(const CreateRequest& request) {
    CardStore& cards = g_cardStore;
    const SourceList sources = CollectSources(request.startDirectory, request.folderText);
    const MergeLimits limits = MergeSources(sources, cards);
    const CreatePlan plan = PlanOutputs(request, sources, limits, cards);
    if (plan.refusal) {
        const bool notFound = plan.refusal->kind == PlanRefusal::Kind::kNotFound;
        return {notFound ? CreateOutcome::kNotFound : CreateOutcome::kFailed,
                plan.refusal->message};
    }
    if (WriteStatus status = WriteEveryOutput(plan.outputs); !status.ok)
        return {CreateOutcome::kFailed, std::move(status.message)};
    return {CreateOutcome::kCreated, CreatedMessage(plan.outputs.limits)};
}
