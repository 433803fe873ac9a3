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

// The file WriteWholeFile writes, for a writer that produces its content piece by piece
// through the descriptor (writes at any offset, reads back, truncation): made as that one is,
// and given the target's name by Place only. A file never placed is removed with the object,
// so a failure at any point leaves nothing under the target's name.
class PendingFile {
public:
    // Makes the file; Descriptor() is -1 when the folder cannot take it, the reason in failure.
    PendingFile(const std::string& target, std::string& failure);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int Descriptor() const { return fd_; }

    // The reason a write through the descriptor failed with the system's error number error,
    // in WriteWholeFile's words.
    std::string WriteFailure(int error) const;

    // Flushes the file to the disk, gives it the target's name (replacing a file of that name)
    // and flushes the folder; the descriptor is closed. False with the reason in failure.
    bool Place(std::string& failure);

private:
    std::string target_;
    std::string folder_;
    std::string named_; // the temporary name where the folder cannot hold an unnamed file
    int fd_ = -1;
};

} // namespace win
