/*
 * Gathers two resource images, :/zandel/icon/128/48.png and its 256.png neighbour, into one QIcon
 * that Qt picks from by size.
 */
#include "builder/window/program_icon.h"

#include <QString>

#include "builder/window/zandel_template.h"

namespace builder {

QIcon LoadProgramIcon() {
    QIcon icon;
    for (const char* size : {"48", "256"}) {
        icon.addFile(QStringLiteral(":/zandel/icon/%1/%2.png").arg(kProgramIconId).arg(size));
    }
    return icon;
}

}  // namespace builder
