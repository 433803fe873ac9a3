// Logs beside a database file that were not written against it.
//
// SQLite applies whatever write-ahead log (name-wal) or hot rollback journal (name-journal) it
// finds beside a file when it opens it, without asking whether the log belongs to that file.
// When the user has put another file in place (a backup copied or renamed over it after the
// program was killed), the old log would overwrite the restored pages and leave a damaged
// mixture. These checks run before a file is opened: a log that does not belong is set aside
// under a dated name, never applied and never deleted, and a notice says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adoce {

// Sets aside the logs beside the file at native path that do not belong to it; answers the
// notices for the user (empty when there was nothing to set aside). The logs of a file that
// another process holds locked are live and left alone. Called only while this process has no
// connection to the file: closing a descriptor of it would drop that connection's locks.
std::vector<std::wstring> SetAsideStrayLogs(const std::string& native);

// Every file this program makes carries an identity of its own in its header's user version (a
// number SQLite leaves to the application: the schema and the data are untouched, and a copy
// made with the online backup keeps it). It is drawn from the random nonce of the journal of
// the transaction that makes the file, so that the journal of a creation cut short can tell the
// file it was making. IdentityForNewFile answers it from the header of that journal, read once
// the transaction has begun on the empty file; false when the journal is not one of an empty
// file.
constexpr std::size_t kJournalHeaderSize = 28;
bool IdentityForNewFile(const unsigned char (&journalHeader)[kJournalHeaderSize],
                        std::int32_t& identity);

// Whether the hot rollback journal at journalPath was written against the database file at
// databasePath, decided by what another file cannot share: the journal holds the file's first
// page as it was before the interrupted commit, whose identity the file must carry; the file's
// change counter is that page's counter (and then its header is that page's header, not yet
// written back) or the one after it. A journal of a file without an identity is not applied:
// the program gives one to a file made elsewhere before its first write to it, in a
// transaction of its own, whose journal leaves nothing but page 1 to undo. A journal begun on an
// empty file (a first start cut short while it made the file) belongs to a file with no database
// header yet or with the identity that journal gave it. When unsure, the answer is no: the journal
// is set aside, not applied.
bool JournalBelongsTo(const std::string& journalPath, const std::string& databasePath);

// Whether the write-ahead log at logPath may be applied to the database file: the log holds a
// complete frame and the file has not been changed since the log's last write (a file put in
// place afterwards, by a copy or a rename, has a later change time).
bool WriteAheadLogBelongsTo(const std::string& logPath, const std::string& databasePath);

} // namespace adoce
