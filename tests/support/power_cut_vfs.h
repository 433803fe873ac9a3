// A file system that loses power: an SQLite VFS over the default one that holds every write in
// memory until the file is synced, as a disk's cache does (closing the file is no barrier: the
// cache keeps it, and a handle opened again reads it), keeps a truncation and a deletion undoable
// until the file, or its folder, is synced. At the cut (after a given number of writes, syncs and
// deletions) each sector of each write not yet synced reaches the disk or not, at random and in
// any order (a write of several sectors may be torn), an unsynced truncation is undone or not,
// each file made or deleted since its folder was last synced is kept or undone, and the process
// ends at once, as at a power loss.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>

// Becomes the default VFS of this process: every connection opened afterwards goes through it.
// The cut comes at operation cutAfter (never when 0); seed chooses what survives it. Processes
// that share a machine share powerOff (memory mapped shared, 0 while the power is on): the
// first to reach its cut sets it, and every other one is cut at its next operation.
void InstallPowerCutVfs(std::uint64_t cutAfter, std::uint32_t seed,
                        volatile std::sig_atomic_t* powerOff = nullptr);

// How many writes, syncs and deletions the VFS has counted since it was installed.
std::uint64_t PowerCutVfsOperations();

// A file the program makes itself, not through SQLite, after the VFS is installed (the data file
// of a first start): unless its folder is synced after it, its folder entry may be lost at the
// cut. Nothing when the file is there already.
void MadeOutsideSqlite(const std::string& path);
