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
    const std::string bookName = plan.outputName + ".epub";
    // The packaged book is compressed on a second thread while this one renders the other
    // outputs and the write stage writes the tree; its bytes do not depend on the timing.
    // The thread reads the model and the card store, which outlive the output set.
    std::shared_future<LaterBytes> book =
        std::async(std::launch::async | std::launch::deferred, [model, metadata = plan.book,
                                                                path = JoinPath(plan.folder,
                                                                                bookName)] {
            LaterBytes made;
            std::string reason;
            made.bytes = EpubPackage(*model, metadata, reason);
            if (made.bytes.empty())
                made.status = WriteStatus::Failure(CannotMessage("write", path, reason));
            return made;
        }).share();
    outputs.files.push_back({MergedQuizFileName(plan.outputName),
                             MergedQuizBytes(cards, plan.outputName, plan.passwordLine),
                             {}});
    outputs.files.push_back({plan.outputName + ".html", BrowserPage(*model), {}});
    outputs.files.push_back({bookName, {}, std::move(book)});
    outputs.tree = EpubTree(*model);
    return WriteStatus::Success();
}
