// The study page, output name + ".study.html": one self-contained HTML5 file made for
// phones that drills the cards as the viewer does, schedules reviews and keeps the
// learner's progress in the browser. It loads nothing and runs only its own script, whose
// source and style live in builder/render/study/.
#pragma once

#include <string>
#include <string_view>

#include "builder/render/book_metadata.h"
#include "builder/render/book_model.h"

// Titled `book.title`; `book.language`: the cards' BCP 47 language ("und" when unknown), and
// the languages of each side where declared, for reading them aloud.
std::string StudyPage(const BookModel& model, const BookMetadata& book);

// The key under which the page keeps its progress: the same for every page made from a
// folder of the same name, so that editing some cards keeps the progress of all others,
// and different for decks of other names, so that two decks never mix.
std::string StudyDeckKey(std::string_view outputName);

// The page's Content-Security-Policy: nothing may load, and only the page's own style and
// script (named by their SHA-256) may apply or run.
std::string StudyPagePolicy();
