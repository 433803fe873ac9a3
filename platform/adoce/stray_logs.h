// Logs beside a database file that were not written against it.
//
// SQLite applies whatever write-ahead log (name-wal) or hot rollback journal (name-journal) it
// finds beside a file when it opens it, without asking whether the log belongs to that file.
// When the user has put another file in place (a backup copied or renamed over it after the
// program was killed), the old log would overwrite the restored pages and leave a damaged
// mixture. These checks run before a file is opened: a log that does not belong is set aside
// under a dated name, never applied and never deleted, and a notice says so.
#pragma once

#include <string>
#include <vector>

namespace adoce {

// Sets aside the logs beside the file at native path that do not belong to it; answers the
// notices for the user (empty when there was nothing to set aside). The logs of a file that
// another process holds locked are live and left alone. Called only while this process has no
// connection to the file: closing a descriptor of it would drop that connection's locks.
std::vector<std::wstring> SetAsideStrayLogs(const std::string& native);

// Whether the hot rollback journal at journalPath was written against the database file at
// databasePath: the journal holds the file's first page as it was before the interrupted
// commit, and the file's change counter is that page's counter or the one after it. A journal
// begun on an empty file (a first start cut short while it made the file) belongs to a file that
// holds nothing committed after it: no database header yet, or that of the first commit.
bool JournalBelongsTo(const std::string& journalPath, const std::string& databasePath);

// Whether the write-ahead log at logPath may be applied to the database file: the log holds a
// complete frame and the file has not been changed since the log's last write (a file put in
// place afterwards, by a copy or a rename, has a later change time).
bool WriteAheadLogBelongsTo(const std::string& logPath, const std::string& databasePath);

} // namespace adoce
