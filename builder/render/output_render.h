// The render stage of a create: every output made in memory from the cards and the plan,
// before anything is written.
#pragma once

#include "builder/render/output_plan.h"
#include "builder/write/output_set.h"
#include "core/card_store.h"

// The merged quiz file, the browser page and the packaged book in `files`, the EPUB tree
// in `tree`, all named after plan.outputName and rendered from one book model of `cards`.
// The three files are still being made on a second thread when this returns (their
// `later`); a failure to make the book, which in memory means that memory ran out, reaches
// the write stage, which reports it naming the book before anything is put in place.
// `cards` must outlive `outputs`.
Result<> RenderOutputs(const CardStore& cards, const OutputPlan& plan, OutputSet& outputs);
