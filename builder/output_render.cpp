/*
 * Renders each output into memory from one book model, so that the page, the package and the tree
 * show the same cards.
 */
#include "builder/output_render.h"

#include "builder/book_model.h"
#include "builder/browser_page.h"
#include "builder/epub_package.h"
#include "builder/epub_writer.h"
#include "builder/file_output.h"
#include "builder/merged_quiz_writer.h"

WriteStatus RenderOutputs(const CardStore& cards, const OutputPlan& plan, OutputSet& outputs) {
    const BookModel model = MakeBookModel(cards, plan.outputName);
    outputs = {};
    outputs.files.push_back({MergedQuizFileName(plan.outputName),
                             MergedQuizBytes(cards, plan.outputName, plan.passwordLine)});
    outputs.files.push_back({plan.outputName + ".html", BrowserPage(model)});
    const std::string bookName = plan.outputName + ".epub";
    std::string reason;
    std::string book = EpubPackage(model, plan.book, reason);
    // An empty package signals failure, with the cause in `reason`. By then `outputs` already
    // holds two files, so a caller must not use it after a failure.
    if (book.empty())
        return WriteStatus::Failure(
            CannotMessage("write", JoinPath(plan.folder, bookName), reason));
    outputs.files.push_back({bookName, std::move(book)});
    outputs.tree = EpubTree(model);
    return WriteStatus::Success();
}
