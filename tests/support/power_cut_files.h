// A power loss for the files the program writes itself, not through SQLite (a backup's copy, an
// export, a file put in place of another): the process's write, pwrite, fsync, fdatasync,
// linkat, rename and unlink are taken over for the files of one folder. What a file holds is on
// the disk only once the file is synced; a name made, changed or removed only once its folder is
// synced. At the cut (after a given number of those operations) each sector written since the
// file's last sync is kept or back as it was, at random, a file that grew since may be cut back,
// and the folder's changes since its last sync are kept up to a random one, in their order (the
// file system keeps names in a journal of its own); then the process ends at once with code 9.
#pragma once

#include <cstdint>
#include <string>

// Takes over the operations on the files in folder for the rest of the process (a child's);
// the cut comes at operation cutAfter (never when 0), seed chooses what survives it.
void InstallPowerCutForFiles(const std::string& folder, std::uint64_t cutAfter, std::uint32_t seed);

// How many operations on the folder's files have been done since the installation.
std::uint64_t PowerCutFileOperations();
