// A database connection onto a file already open as a descriptor, such as a file that has no
// name yet (win::PendingFile). Built for writing a copy into it with the online backup: the
// connection keeps no journal and takes no locks, as nobody else can see the file, and it
// flushes nothing (the file's owner flushes it once, before giving it a name).
#pragma once

struct sqlite3;

namespace adoce {

// A connection whose main database is the file of descriptor fd (left open when the connection
// closes), with a page cache of at most cacheKiB KiB, whatever the page size: what the
// connection writes beyond it goes to the file at once. Null when it cannot be opened.
sqlite3* OpenDescriptorDatabase(int fd, int cacheKiB);

// The same, for reading only a file written by anyone: nothing is written to it, and its header
// reads as that of a file with a rollback journal (a file that says "write-ahead log" would not
// open without its log, and what it holds is in its pages).
sqlite3* OpenDescriptorDatabaseToRead(int fd, int cacheKiB);

// The system's error number of the last read, write or resize of such a file that failed since
// the last OpenDescriptorDatabase; 0 when none did.
int DescriptorError();

} // namespace adoce
