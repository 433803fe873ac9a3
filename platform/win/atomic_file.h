// A file written whole or not at all.
#pragma once

#include <cstddef>
#include <string>

namespace win {

// Writes data to the native path: into an unnamed file of the target's folder (a named
// temporary one where the file system cannot make one), owner-only (0600), flushed to the disk
// and only then given the target's name, replacing a file of that name. A failure (a full disk,
// a folder that may not be written, a kill) leaves no file, whole or half; false with the
// reason in failure. A replacement killed just before its rename leaves its temporary name,
// <target>.partial-<process>-<n>, which the next write of the same target removes once that
// process is gone.
bool WriteWholeFile(const std::string& target, const void* data, std::size_t size,
                    std::string& failure);

} // namespace win
