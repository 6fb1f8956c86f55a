/*
 * Assembles the study app as a list of files in memory: page, manifest, icons and, last, the
 * worker. The worker is made from the files listed before it, taking their names for its file list
 * and a hash of their names and bytes for its version. A change to any of them therefore gives a
 * new version. If an icon cannot be made, the whole list comes back empty.
 */
#include "builder/render/study_app.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "builder/markup/json_string.h"
#include "builder/render/app_icon.h"
#include "builder/render/study_assets.h"
#include "builder/render/study_page.h"

namespace {

// The page's colours in the light theme: the bar of an installed app and its splash.
constexpr std::string_view kThemeColour = "#1f5fa8";
constexpr std::string_view kBackgroundColour = "#fbfaf7";

// The manifest and the file list both take the names from here. The study page spells out
// icon-192.png and the theme colour in its own text, so a change to either must be made there too.
std::string IconName(int size) {
    return "icon-" + std::to_string(size) + ".png";
}

// The app is named, on the home screen too, by the book's title: the quizzes' own.
std::string Manifest(const BookMetadata& book) {
    std::string manifest = "{\"name\":";
    AppendJsonString(manifest, book.title);
    manifest += ",\"short_name\":";
    AppendJsonString(manifest, book.title);
    manifest += ",\"start_url\":\"";
    manifest += kStudyAppPage;
    manifest += "\",\"scope\":\"./\",\"display\":\"standalone\",\"theme_color\":\"" +
                std::string(kThemeColour) + "\",\"background_color\":\"" +
                std::string(kBackgroundColour) + "\",\"icons\":[";
    bool first = true;
    // Each icon is listed once for each purpose, so the two image files give four entries.
    for (const std::string_view purpose : {"any", "maskable"}) {
        for (const int size : {kSmallAppIconSize, kLargeAppIconSize}) {
            if (!first)
                manifest += ',';
            first = false;
            const std::string edge = std::to_string(size);
            manifest += "{\"src\":\"" + IconName(size) + "\",\"sizes\":\"" + edge + "x" + edge +
                        "\",\"type\":\"image/png\",\"purpose\":\"" + std::string(purpose) + "\"}";
        }
    }
    manifest += "]}\n";
    return manifest;
}

// The first 16 hex digits of SHA-256 over every file's name and bytes: a new export of
// other cards is a new version, the same cards are the same one.
std::string VersionOf(const std::vector<FolderFile>& files) {
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned digestLength = 0;
    // A failed step leaves `hashed` false, and the && chains then skip the later calls, so a
    // context that could not be made is never used.
    bool hashed = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    for (const FolderFile& file : files) {
        // The length goes in ahead of the bytes with its closing null, which marks where the
        // digits end: a file of 120 bytes adds "120" and a zero byte.
        const std::string length = std::to_string(file.bytes.size());
        hashed = hashed && EVP_DigestUpdate(context.get(), file.name.data(), file.name.size()) &&
                 EVP_DigestUpdate(context.get(), length.data(), length.size() + 1) &&
                 EVP_DigestUpdate(context.get(), file.bytes.data(), file.bytes.size());
    }
    hashed = hashed && EVP_DigestFinal_ex(context.get(), digest, &digestLength) == 1;
    // The version is then empty, and the worker is still written with it.
    if (!hashed)
        return {};
    std::string version;
    // Eight bytes at two digits each; %02x keeps a leading zero, so a byte of 10 gives "0a" and
    // the length stays 16.
    for (unsigned i = 0; i < 8 && i < digestLength; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        version += pair;
    }
    return version;
}

std::string Worker(const std::vector<FolderFile>& files) {
    std::string worker = "const APP_VERSION=";
    AppendJsonString(worker, VersionOf(files));
    worker += ";const APP_FILES=[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0)
            worker += ',';
        AppendJsonString(worker, files[i].name);
    }
    worker += "];\n";
    worker += kStudyWorkerScript;
    return worker;
}

}  // namespace

std::vector<FolderFile> StudyAppFiles(const BookModel& model, const BookMetadata& book,
                                      std::string_view folder) {
    std::vector<FolderFile> files;
    files.push_back({std::string(kStudyAppPage), StudyAppPage(model, book, folder)});
    files.push_back({std::string(kStudyAppManifest), Manifest(book)});
    for (const int size : {kSmallAppIconSize, kLargeAppIconSize}) {
        std::string icon = AppIconPng(size);
        // The manifest already names both icons, so the app is not made with one missing.
        if (icon.empty())
            return {};
        files.push_back({IconName(size), std::move(icon)});
    }
    // Made before it joins the list, since it cannot hold a hash of itself. A file added to the
    // app must be pushed above this line, or the worker neither lists it nor counts it in the
    // version.
    std::string worker = Worker(files);
    files.push_back({std::string(kStudyAppWorker), std::move(worker)});
    return files;
}
