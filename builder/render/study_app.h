// The study app: the study page as a folder that any static web host serves over HTTPS,
// which phones add to their home screen and run offline. Beside the page: a web app
// manifest, its icons, and a service worker that keeps every file of the app.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "builder/render/book_model.h"
#include "builder/write/folder_output.h"

// The files' names, as the page, the manifest and the worker name each other.
inline constexpr std::string_view kStudyAppPage = "index.html";
inline constexpr std::string_view kStudyAppManifest = "manifest.webmanifest";
inline constexpr std::string_view kStudyAppWorker = "sw.js";

// The app's files, in the order they are to be written: the worker last, since it names
// the version of all the others. The same cards give the same bytes. Empty when an icon
// cannot be made (memory).
// `folder` as for StudyPage.
std::vector<FolderFile> StudyAppFiles(const BookModel& model, std::string_view language,
                                      std::string_view folder);
