// The render stage of a create: every output made in memory from the cards and the plan,
// before anything is written.
#pragma once

#include "builder/render/output_plan.h"
#include "builder/write/output_set.h"
#include "core/card_store.h"

// The merged quiz file, the browser page and the packaged book in `files`, the EPUB tree
// in `tree`, all named after plan.outputName and rendered from one book model of `cards`.
// Fails, naming the book, only when the compression library fails while the packaged book
// is made, which in memory means that memory ran out.
WriteStatus RenderOutputs(const CardStore& cards, const OutputPlan& plan, OutputSet& outputs);
