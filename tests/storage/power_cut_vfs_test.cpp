// The power cut of the crash check, itself checked: what a cut keeps of writes, closes and
// truncations that no sync made lasting, and that it keeps all of what one did.
#include "tests/support/file_bytes.h"
#include "tests/support/power_cut_vfs.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSector = 512;
constexpr int kSectors = 4;

// The file's sectors as letters: "oonn" is two old sectors, then two new ones; "?" a sector
// holding anything else, as a write torn within a sector would leave it.
std::string Sectors(const std::string& bytes) {
    std::string letters;
    for (std::size_t at = 0; at < bytes.size(); at += kSector) {
        const std::string sector = bytes.substr(at, kSector);
        letters += sector == std::string(kSector, 'o')   ? 'o'
                   : sector == std::string(kSector, 'n') ? 'n'
                                                         : '?';
    }
    return letters;
}

sqlite3_file* OpenThrough(sqlite3_vfs* vfs, const std::string& path) {
    auto* file = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    int flags = 0;
    if (vfs->xOpen(vfs, path.c_str(), file,
                   SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                   &flags) != SQLITE_OK)
        _exit(2);
    return file;
}

void Close(sqlite3_file* file) {
    file->pMethods->xClose(file);
    sqlite3_free(file);
}

// What is done on a file of four old sectors (already on the disk) before the power goes.
enum class Before { Write, WriteAndSync, WriteAndClose, Truncate, TruncateAndSync };

// Runs the steps in a child process whose power is cut after them (seed chooses what the cut
// keeps); answers the file's sectors after the cut. In the child, also checks that the file
// reads as written while the power is on (the cache is seen by every handle).
std::string AfterTheCut(const std::string& path, Before before, std::uint32_t seed) {
    WriteAll(path, std::string(kSectors * kSector, 'o'));
    static auto* power = static_cast<volatile std::sig_atomic_t*>(
        mmap(nullptr, sizeof(std::sig_atomic_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
             -1, 0));
    *power = 0;
    const pid_t child = fork();
    if (child == 0) {
        InstallPowerCutVfs(0, seed, power);
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        sqlite3_file* file = OpenThrough(vfs, path);
        const std::string fresh(kSectors * kSector, 'n');
        const bool truncate = before == Before::Truncate || before == Before::TruncateAndSync;
        if (truncate)
            file->pMethods->xTruncate(file, kSector);
        else
            file->pMethods->xWrite(file, fresh.data(), static_cast<int>(fresh.size()), 0);
        if (before == Before::WriteAndSync || before == Before::TruncateAndSync)
            file->pMethods->xSync(file, SQLITE_SYNC_FULL);
        if (before == Before::WriteAndClose) {
            Close(file);
            file = OpenThrough(vfs, path); // opened again: reads what the cache holds
        }
        sqlite3_int64 size = 0;
        file->pMethods->xFileSize(file, &size);
        std::string read(static_cast<std::size_t>(size), '\0');
        file->pMethods->xRead(file, read.data(), static_cast<int>(size), 0);
        if (Sectors(read) != (truncate ? "o" : "nnnn"))
            _exit(3); // not read as written
        *power = 1;
        file->pMethods->xRead(file, read.data(), 1, 0); // the cut
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "status " << status;
    return Sectors(ReadAll(path));
}

bool AllOld(const std::string& s) {
    return s == "oooo";
}
bool Torn(const std::string& s) {
    return s.find('o') != std::string::npos && s.find('n') != std::string::npos;
}
bool AnyMixOfWholeSectors(const std::string& s) {
    return s.size() == kSectors && s.find('?') == std::string::npos;
}
bool AllNew(const std::string& s) {
    return s == "nnnn";
}
bool CutShort(const std::string& s) {
    return s == "o";
}
bool CutShortOrAsBefore(const std::string& s) {
    return s == "o" || s == "oooo";
}

TEST(PowerCutVfs, KeepsWhatWasSyncedAndOfTheRestWholeSectorsAtRandom) {
    struct Case {
        const char* name;
        Before before;
        bool (*allowed)(const std::string&);
        std::vector<bool (*)(const std::string&)> mustBeSeen; // among the outcomes of the cuts
    };
    const Case cases[] = {
        {"a write of four sectors", Before::Write, AnyMixOfWholeSectors, {AllOld, Torn}},
        {"a write, synced", Before::WriteAndSync, AllNew, {AllNew}},
        {"a write, the file closed", Before::WriteAndClose, AnyMixOfWholeSectors, {AllOld, Torn}},
        {"a truncation", Before::Truncate, CutShortOrAsBefore, {CutShort, AllOld}},
        {"a truncation, synced", Before::TruncateAndSync, CutShort, {CutShort}},
    };
    TempFolder folder;
    const std::string path = folder.File("file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        for (std::uint32_t seed = 1; seed <= 64; ++seed) {
            seen.push_back(AfterTheCut(path, c.before, seed));
            EXPECT_TRUE(c.allowed(seen.back())) << seen.back() << " with seed " << seed;
        }
        for (std::size_t i = 0; i < c.mustBeSeen.size(); ++i)
            EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), c.mustBeSeen[i]))
                << "outcome " << i << " never came";
    }
}

} // namespace
