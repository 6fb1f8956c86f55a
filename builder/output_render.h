// The render stage of a create: every output made in memory from the cards and the plan,
// before anything is written.
#pragma once

#include <stdexcept>

#include "builder/output_plan.h"
#include "builder/output_set.h"
#include "core/card_store.h"

// The compression library failed while the packaged book was made, which in memory
// means that memory ran out. what() is the message for the user, naming the book.
class RenderFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The merged quiz file, the browser page and the packaged book in `files`, the EPUB tree
// in `tree`, all named after plan.outputName and rendered from one book model of `cards`.
// Throws RenderFailure.
OutputSet RenderOutputs(const CardStore& cards, const OutputPlan& plan);
