// The study page, output name + ".study.html": one self-contained HTML5 file made for
// phones that drills the cards as the viewer does, schedules reviews and keeps the
// learner's progress in the browser. It loads nothing and runs only its own script, whose
// source and style live in builder/render/study/.
#pragma once

#include <string>
#include <string_view>

#include "builder/render/book_model.h"

// `language`: the cards' BCP 47 language ("und" when unknown), for reading them aloud.
// `folder`: the source folder's absolute path, which only the deck's identifier holds (as
// a hash).
std::string StudyPage(const BookModel& model, std::string_view language, std::string_view folder);

// The deck's identifier: the same for every page made from one folder, so that editing
// some cards keeps the progress of all others, and different for two folders of one name,
// so that two decks never mix. The page keeps its progress under it and its own address.
std::string StudyDeckIdentifier(std::string_view folder);

// The key under which earlier pages kept their progress, by the folder's name alone: the
// page takes over what was kept under it.
std::string StudyDeckKey(std::string_view outputName);

// The single file for the desktop and for sharing, or the page of the installed app
// (builder/render/study_app.h), which names its manifest, icon and worker.
enum class StudyPageForm { kSingleFile, kInstalledApp };

// The same page as the study app's index.html.
std::string StudyAppPage(const BookModel& model, std::string_view language,
                         std::string_view folder);

// The page's Content-Security-Policy: only the page's own style and script (named by their
// SHA-256) may apply or run, and nothing may load but, in the app, its own manifest, icon
// and worker.
std::string StudyPagePolicy(StudyPageForm form = StudyPageForm::kSingleFile);
