#include "platform/adoce/stray_logs.h"
#include "platform/adoce/binary_format.h"
#include "platform/adoce/database_header.h"

#include "platform/ole/ole.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace adoce {
namespace {

constexpr std::array<unsigned char, 8> kJournalMagic = {0xd9, 0xd5, 0x05, 0xf9,
                                                        0x20, 0xa1, 0x63, 0xd7};
constexpr std::size_t kJournalHeader = kJournalHeaderSize;
constexpr std::size_t kWalHeader = 32;
constexpr std::size_t kWalFrameHeader = 24;
constexpr std::size_t kJournalNonceOffset = 12;
constexpr std::size_t kJournalInitialPagesOffset = 16;

// Reads exactly size bytes at offset; false at the end of the file or on an error.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* into, std::size_t size) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd() const { return fd_; }
    std::uint64_t Size() const {
        struct stat info;
        return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }

private:
    int fd_;
};

bool IsPowerOfTwoBetween(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

// The header of the journal's copy of page 1 (the file's header as the interrupted write found
// it), if the journal holds page 1.
bool JournalPageOneHeader(const File& journal, unsigned char (&into)[kDatabaseHeaderSize]) {
    const std::uint64_t size = journal.Size();
    std::uint64_t offset = 0;
    while (offset + kJournalHeader <= size) {
        unsigned char header[kJournalHeader];
        if (!ReadAt(journal.fd(), offset, header, sizeof header) ||
            !std::equal(kJournalMagic.begin(), kJournalMagic.end(), header))
            return false;
        std::uint64_t records = BigEndian32(header + 8);
        const std::uint32_t sector = BigEndian32(header + 20);
        const std::uint32_t pageSize = BigEndian32(header + 24);
        if (!IsPowerOfTwoBetween(sector, 32, 65536) || !IsPowerOfTwoBetween(pageSize, 512, 65536))
            return false;
        const std::uint64_t recordSize = 4 + std::uint64_t{pageSize} + 4;
        offset += sector;
        if (records == 0xffffffffu) // written without syncs: as many records as there are
            records = (size - std::min(size, offset)) / recordSize;
        for (std::uint64_t i = 0; i < records && offset + recordSize <= size; ++i) {
            unsigned char number[4];
            if (!ReadAt(journal.fd(), offset, number, sizeof number))
                return false;
            if (BigEndian32(number) == 1)
                return ReadAt(journal.fd(), offset + 4, into, sizeof into);
            offset += recordSize;
        }
        offset = (offset + sector - 1) / sector * sector; // a further segment's header
    }
    return false;
}

bool IsHotJournal(const std::string& path) {
    File journal(path);
    unsigned char magic[kJournalMagic.size()];
    return journal.fd() >= 0 && ReadAt(journal.fd(), 0, magic, sizeof magic) &&
           std::equal(kJournalMagic.begin(), kJournalMagic.end(), magic);
}

bool WalHasFrame(const std::string& path) {
    File log(path);
    unsigned char header[kWalHeader];
    if (log.fd() < 0 || !ReadAt(log.fd(), 0, header, sizeof header))
        return false;
    const std::uint32_t pageSize = BigEndian32(header + 8);
    const std::uint64_t frame = kWalFrameHeader + (pageSize == 1 ? 65536u : pageSize);
    return log.Size() >= kWalHeader + frame;
}

// Whether another process holds a lock on the file: a writer at work, whose journal or log is
// live, not left behind. (Only asked before this process opens the file: closing a descriptor
// would drop the process's own locks on it.)
bool LockedByAnotherProcess(const std::string& path) {
    File file(path);
    if (file.fd() < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0; // the whole file, and beyond its end where SQLite's lock bytes lie
    return ::fcntl(file.fd(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// A name beside the log that nothing else uses: name.set-aside-YYYYMMDD-HHMMSS[-n].
std::string SetAsideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = path + ".set-aside-" + stamp;
    for (int n = 2; Exists(name); ++n)
        name = path + ".set-aside-" + stamp + "-" + std::to_string(n);
    return name;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Moves the log out of SQLite's way; the notice for the user, or why it could not be moved.
std::wstring SetAside(const std::string& log, const std::string& database) {
    const std::string target = SetAsideName(log);
    if (::rename(log.c_str(), target.c_str()) != 0)
        return ole::FromUtf8("The file " + log + " beside the database file " + database +
                             " was not written for it, and it could not be set aside. Move it "
                             "away before you start Lexora again.");
    return ole::FromUtf8("The log " + BaseName(log) + " beside the database file " + database +
                         " was not written for the file that is there now (it was replaced, for "
                         "example by a restored backup). It has not been applied and is kept "
                         "as " +
                         BaseName(target) + ".");
}

// Whether the journal was begun on an empty file: rolled back, it empties the file again.
bool JournalOfAnEmptyFile(const File& journal) {
    unsigned char header[kJournalHeader];
    return ReadAt(journal.fd(), 0, header, sizeof header) &&
           BigEndian32(header + kJournalInitialPagesOffset) == 0;
}

// The identity given to a file made in the transaction whose journal has this nonce.
std::int32_t IdentityOfNonce(std::uint32_t nonce) {
    const auto identity = static_cast<std::int32_t>(nonce & 0x7fffffffu);
    return identity != 0 ? identity : 1; // 0 is the identity of a file made elsewhere
}

bool ReadNonce(const File& journal, std::uint32_t& nonce) {
    unsigned char bytes[4];
    if (!ReadAt(journal.fd(), kJournalNonceOffset, bytes, sizeof bytes))
        return false;
    nonce = BigEndian32(bytes);
    return true;
}

bool HasDatabaseHeader(const File& database, unsigned char (&header)[kDatabaseHeaderSize]) {
    return ReadAt(database.fd(), 0, header, sizeof header) &&
           std::equal(std::begin(kDatabaseMagic), std::end(kDatabaseMagic), header);
}

std::int32_t IdentityOf(const unsigned char (&header)[kDatabaseHeaderSize]) {
    return static_cast<std::int32_t>(BigEndian32(header + kUserVersionOffset));
}

// Whether the journal of a file being made made this one: the file has no header yet, or it
// carries the identity drawn from the journal's nonce.
bool MadeBy(const File& journal, const File& database) {
    unsigned char header[kDatabaseHeaderSize];
    if (!HasDatabaseHeader(database, header))
        return true;
    std::uint32_t nonce = 0;
    return ReadNonce(journal, nonce) && IdentityOf(header) == IdentityOfNonce(nonce);
}

} // namespace

bool IdentityForNewFile(const unsigned char (&journalHeader)[kJournalHeaderSize],
                        std::int32_t& identity) {
    if (BigEndian32(journalHeader + kJournalInitialPagesOffset) != 0)
        return false;
    identity = IdentityOfNonce(BigEndian32(journalHeader + kJournalNonceOffset));
    return true;
}

bool JournalBelongsTo(const std::string& journalPath, const std::string& databasePath) {
    File journal(journalPath);
    File database(databasePath);
    if (journal.fd() < 0 || database.fd() < 0)
        return false;
    if (JournalOfAnEmptyFile(journal))
        return MadeBy(journal, database);
    unsigned char before[kDatabaseHeaderSize], now[kDatabaseHeaderSize];
    // A journal whose page 1 carries no identity was written on a file made elsewhere, or by
    // the write that gives the file its identity, which is harmless to leave undone: it is
    // never applied, as nothing tells its file from another.
    if (!JournalPageOneHeader(journal, before) || !HasDatabaseHeader(database, now) ||
        IdentityOf(before) == 0 || IdentityOf(before) != IdentityOf(now))
        return false;
    const std::uint32_t counterBefore = BigEndian32(before + kChangeCounterOffset);
    const std::uint32_t counterNow = BigEndian32(now + kChangeCounterOffset);
    // Page 1 not yet written back: the header is still the one the journal saved, byte for byte.
    if (counterNow == counterBefore)
        return std::equal(std::begin(before), std::end(before), now);
    return counterNow == counterBefore + 1;
}

bool WriteAheadLogBelongsTo(const std::string& logPath, const std::string& databasePath) {
    struct stat log, database;
    if (::stat(logPath.c_str(), &log) != 0 || ::stat(databasePath.c_str(), &database) != 0)
        return false;
    const auto after = [](const timespec& a, const timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    return !after(database.st_ctim, log.st_mtim);
}

std::vector<std::wstring> SetAsideStrayLogs(const std::string& native) {
    std::vector<std::wstring> notices;
    if (LockedByAnotherProcess(native) || LockedByAnotherProcess(native + "-shm"))
        return notices; // another process is using the file: its logs are its own
    const std::string journal = native + "-journal";
    if (IsHotJournal(journal) && !JournalBelongsTo(journal, native))
        notices.push_back(SetAside(journal, native));
    const std::string log = native + "-wal";
    if (WalHasFrame(log) && !WriteAheadLogBelongsTo(log, native)) {
        notices.push_back(SetAside(log, native));
        ::unlink((native + "-shm").c_str()); // the index of the log set aside
    }
    return notices;
}

} // namespace adoce
