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

namespace {

// The three files that the second thread makes.
struct LaterFiles {
    LaterBytes mergedQuiz;
    LaterBytes page;
    LaterBytes book;
};

// One file of `files`, for the write stage to wait for on its own. Run where it is waited
// for, so that it also runs the making itself when no second thread could be had.
std::shared_future<LaterBytes> OneOf(const std::shared_future<LaterFiles>& files,
                                     LaterBytes LaterFiles::*file) {
    return std::async(std::launch::deferred, [files, file] { return files.get().*file; }).share();
}

}  // namespace

Result<> RenderOutputs(const CardStore& cards, const OutputPlan& plan, OutputSet& outputs) {
    auto model =
        std::make_shared<const BookModel>(MakeBookModel(cards, plan.outputName, plan.parts));
    outputs = {};
    // Only the tree is made here, as the write stage writes it first; a second thread makes
    // the three files meanwhile, the packaged book's compression the largest part. Their
    // bytes do not depend on the timing. The thread reads the model and the card store,
    // which outlive the output set.
    const std::string bookName = plan.outputName + ".epub";
    const std::shared_future<LaterFiles> files =
        std::async(std::launch::async | std::launch::deferred, [model, &cards, plan, bookName] {
            LaterFiles made;
            made.mergedQuiz.bytes = MergedQuizBytes(cards, plan.outputName, plan.passwordLine);
            made.page.bytes =
                BrowserPage(*model, plan.book.questionLanguage, plan.book.answerLanguage);
            Result<std::string> book = EpubPackage(*model, plan.book);
            if (book) {
                made.book.bytes = std::move(book).value();
            } else {
                made.book.status = Result<>::Refused(
                    CannotMessage("write", JoinPath(plan.folder, bookName), book.reason()));
            }
            return made;
        }).share();
    outputs.files.push_back(
        {MergedQuizFileName(plan.outputName), {}, OneOf(files, &LaterFiles::mergedQuiz)});
    outputs.files.push_back({plan.outputName + ".html", {}, OneOf(files, &LaterFiles::page)});
    outputs.files.push_back({bookName, {}, OneOf(files, &LaterFiles::book)});
    outputs.tree = EpubTree(*model);
    return Result<>::Made();
}
