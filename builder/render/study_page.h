// The study page, output name + ".study.html": one self-contained HTML5 file made for
// phones that drills the cards as the viewer does, schedules reviews and keeps the
// learner's progress in the browser. It loads nothing and runs only its own script, whose
// source and style live in builder/render/study/.
#pragma once

#include <string>
#include <string_view>

#include "builder/render/book_metadata.h"
#include "builder/render/book_model.h"

// Titled `book.title`; `book.language`: the cards' BCP 47 language ("und" when unknown),
// and the languages of each side where the folder declares them, for reading them aloud.
// `folder`: the source folder's absolute path, which only the deck's identifier holds (as
// a hash).
std::string StudyPage(const BookModel& model, const BookMetadata& book, std::string_view folder);

// The deck's identifier: the same for every page made from one folder, so that editing
// some cards keeps the progress of all others, and different for two folders of one name,
// so that two decks never mix. The page keeps its progress under it and its own address.
std::string StudyDeckIdentifier(std::string_view folder);

// The key under which earlier pages kept their progress, by the folder's name alone: the
// page takes over what was kept under it.
std::string StudyDeckKey(std::string_view outputName);

// Appends `text` to the page's card texts, which travel as raw text in a
// <script type="text/plain"> element, so that the page's script gets them as the
// browser's own string instead of a copy out of a JSON string. An HTML parser ends that
// element at the first "</script", and after a "<!--" a "<script" makes it pass over the
// next end: each '<' that starts "<!", "<script" or "</script" (in any case) is written
// "&lt;", which still shows as '<' as the page sets the texts as HTML. The parser reads a
// NUL, and each byte sequence that is not UTF-8, as U+FFFD: written so already, the texts
// that the builder fingerprints are the texts that the page reads. Nothing else changes.
void AppendToStudyTextsBlock(std::string& out, std::string_view text);

// The single file for the desktop and for sharing, or the page of the installed app
// (builder/render/study_app.h), which names its manifest, icon and worker.
enum class StudyPageForm { kSingleFile, kInstalledApp };

// The same page as the study app's index.html.
std::string StudyAppPage(const BookModel& model, const BookMetadata& book, std::string_view folder);

// The page's Content-Security-Policy: only the page's own style and script (named by their
// SHA-256) may apply or run, and nothing may load but, in the app, its own manifest, icon
// and worker.
std::string StudyPagePolicy(StudyPageForm form = StudyPageForm::kSingleFile);
