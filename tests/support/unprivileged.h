// Permissions do not bind root, and the suite may run as root (CI does). A test of what a
// denied permission does hands its files to an unprivileged user and, in a child process,
// becomes that user; run as anybody else, both steps leave things as they are.
#pragma once

#include <string>

// In the test process: gives a file or folder to the unprivileged user when running as root.
void HandToUnprivilegedUser(const std::string& path);

// In a child process: becomes the unprivileged user when running as root. False when that
// failed, and the child must not go on.
bool BecomeUnprivilegedUser();
