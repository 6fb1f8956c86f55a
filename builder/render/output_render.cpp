#include "builder/render/output_render.h"

#include "builder/common/message_text.h"
#include "builder/common/path_name.h"
#include "builder/render/book_model.h"
#include "builder/render/browser_page.h"
#include "builder/render/epub_book.h"
#include "builder/render/epub_tree.h"
#include "builder/render/merged_quiz.h"
#include "builder/write/file_output.h"

WriteStatus RenderOutputs(const CardStore& cards, const OutputPlan& plan, OutputSet& outputs) {
    const BookModel model = MakeBookModel(cards, plan.outputName);
    outputs = {};
    outputs.files.push_back({MergedQuizFileName(plan.outputName),
                             MergedQuizBytes(cards, plan.outputName, plan.passwordLine)});
    outputs.files.push_back({plan.outputName + ".html", BrowserPage(model)});
    const std::string bookName = plan.outputName + ".epub";
    std::string reason;
    std::string book = EpubPackage(model, plan.book, reason);
    if (book.empty())
        return WriteStatus::Failure(
            CannotMessage("write", JoinPath(plan.folder, bookName), reason));
    outputs.files.push_back({bookName, std::move(book)});
    outputs.tree = EpubTree(model);
    return WriteStatus::Success();
}
