// The EPUB book tree of the merged cards: "mimetype" in epub/, "container.xml" in
// epub/META-INF/, and in epub/OEBPS/ the contents page, one card page per drill
// position, the NCX, the OPF and the page template. Every file is UTF-8 with bare line
// feeds and no byte order mark. The output name (UTF-8) is escaped wherever it stands
// inside markup; card texts are written as stored, since authors use markup in cards.
#pragma once

#include <string>
#include <string_view>

#include "builder/write_status.h"

WriteStatus WriteMimetypeFile(const std::string& epubFolder);
WriteStatus WriteContainerFile(const std::string& metaInfFolder, const char* outputName);
// Reads g_cardStore.
WriteStatus WriteEpubContent(const std::string& oebpsFolder, const char* outputName);

// The file texts, for the writers above and for measuring them.
std::string CardPageFileName(std::string_view outputName, int pageNumber);
void AppendContentsPage(std::string& out, std::string_view outputName, int count);
// The page of drill position `position` (cards passed) of g_cardStore.
void AppendCardPage(std::string& out, int position);
void AppendNcx(std::string& out, std::string_view outputName, int count);
void AppendOpf(std::string& out, std::string_view outputName, int count);
extern const std::string_view kPageTemplateText;
extern const std::string_view kMimetypeText;
