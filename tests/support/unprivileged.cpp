/*
 * Both steps act only when the effective user is root, and both take their ids from one lookup, so
 * the files handed over belong to the user the child becomes.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

// "nobody" where the system has it, else its usual ids.
passwd Unprivileged() {
    if (const passwd* nobody = ::getpwnam("nobody"))
        return *nobody;
    passwd fallback{};
    fallback.pw_uid = 65534;
    fallback.pw_gid = 65534;
    return fallback;
}

} // namespace

void HandToUnprivilegedUser(const std::string& path) {
    if (::geteuid() != 0)
        return;
    const passwd user = Unprivileged();
    (void)!::chown(path.c_str(), user.pw_uid, user.pw_gid);
}

bool BecomeUnprivilegedUser() {
    if (::geteuid() != 0)
        return true;
    const passwd user = Unprivileged();
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    return ::setgroups(0, nullptr) == 0 && ::setgid(user.pw_gid) == 0 &&
           ::setuid(user.pw_uid) == 0 && ::geteuid() != 0;
}
