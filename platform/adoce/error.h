// Why an operation of the SQL component failed, as a value the caller can tell apart.
#pragma once

#include <string>

namespace adoce {

// What stood in the way, whatever the engine's words: the caller chooses what to tell by this.
enum class ErrorKind {
    Other,
    Lost,         // the file (or the connection to it) is gone
    Refused,      // the file cannot be opened at all
    NotPermitted, // the file or its folder may not be written
    Locked,       // another program holds the file
    Damaged,      // what the file holds is broken
    Full,         // the disk is full or the file may not grow
    NotADatabase, // the file is not a database file
};

struct Error {
    ErrorKind kind = ErrorKind::Other;
    int code = 0;          // the engine's extended result code; 0 when the component failed itself
    std::wstring text;     // the engine's words, with the system's reason
    bool onServer = false; // the failure was a server's (or of the way to it), not a file's
};

// The kind of a failure by the engine's extended result code and the system's error number.
ErrorKind KindOfFailure(int engineCode, int systemError);

} // namespace adoce
