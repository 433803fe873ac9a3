// The first bytes of a database file as SQLite lays them out, for the engine's readers of a
// file's header: the backup's checks, the stray logs' and a file's committed state.
#pragma once

#include <cstddef>

namespace adoce {

constexpr std::size_t kDatabaseHeaderSize = 100;
constexpr char kDatabaseMagic[] = "SQLite format 3"; // with its '\0', the first 16 bytes
constexpr std::size_t kPageSizeOffset = 16;          // 2 bytes
// Bytes 18 and 19: 1 for a rollback journal, 2 for a write-ahead log.
constexpr std::size_t kFormatVersionOffset = 18;
// 4 bytes each: the change counter, the page count, the schema cookie, the user version (which
// the program may use to tell its files apart), and the counter for which the page count and the
// version number after it are valid.
constexpr std::size_t kChangeCounterOffset = 24;
constexpr std::size_t kPageCountOffset = 28;
constexpr std::size_t kSchemaCookieOffset = 40;
constexpr std::size_t kUserVersionOffset = 60;
constexpr std::size_t kVersionValidForOffset = 92;

} // namespace adoce
