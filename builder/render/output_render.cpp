#include "builder/render/output_render.h"

#include <future>
#include <memory>

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/render/book_model.h"
#include "builder/render/browser_page.h"
#include "builder/render/epub_book.h"
#include "builder/render/epub_tree.h"
#include "builder/render/merged_quiz.h"
#include "builder/write/file_output.h"

WriteStatus RenderOutputs(const CardStore& cards, const OutputPlan& plan, OutputSet& outputs) {
    auto model = std::make_shared<const BookModel>(MakeBookModel(cards, plan.outputName));
    outputs = {};
    // Only the tree is made here, as the write stage writes it first; a second thread makes
    // the three files meanwhile, the packaged book's compression the largest part. Their
    // bytes do not depend on the timing. The thread reads the model and the card store,
    // which outlive the output set.
    std::promise<LaterBytes> mergedQuiz;
    std::promise<LaterBytes> page;
    outputs.files.push_back(
        {MergedQuizFileName(plan.outputName), {}, mergedQuiz.get_future().share()});
    outputs.files.push_back({plan.outputName + ".html", {}, page.get_future().share()});
    const std::string bookName = plan.outputName + ".epub";
    std::shared_future<LaterBytes> book =
        std::async(std::launch::async | std::launch::deferred, [model, &cards, plan, bookName,
                                                                mergedQuiz = std::move(mergedQuiz),
                                                                page = std::move(page)]() mutable {
            mergedQuiz.set_value({{}, MergedQuizBytes(cards, plan.outputName, plan.passwordLine)});
            page.set_value({{}, BrowserPage(*model)});
            LaterBytes made;
            std::string reason;
            made.bytes = EpubPackage(*model, plan.book, reason);
            if (made.bytes.empty()) {
                made.status = WriteStatus::Failure(
                    CannotMessage("write", JoinPath(plan.folder, bookName), reason));
            }
            return made;
        }).share();
    outputs.files.push_back({bookName, {}, std::move(book)});
    outputs.tree = EpubTree(*model);
    return WriteStatus::Success();
}
