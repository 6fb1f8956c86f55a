#include "builder/write/entry_owner.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "builder/common/message_text.h"

bool IsOwnEntry(const struct stat& status) {
    return status.st_uid == geteuid();
}

std::string OwnerShown(const struct stat& status) {
    // A name of the user database is bounded by the buffer; a longer one is not looked up.
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(status.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
        return ShownName(found->pw_name);
    return "user " + std::to_string(status.st_uid);
}
