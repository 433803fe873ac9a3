// Entry points shared by the libFuzzer programs and the corpus replay test: each takes any
// bytes and must neither crash nor leak, whatever they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Any text as a statement through a recordset on a real database, in read and write mode,
// then every row and column of what it returns.
void FuzzStatement(const std::uint8_t* data, std::size_t size);
// Any text through the short-date and number readers and the variant conversions.
void FuzzText(const std::uint8_t* data, std::size_t size);
// Any bytes as the database file, opened and queried with the system's statements, and as a
// backup chosen to be restored.
void FuzzFile(const std::uint8_t* data, std::size_t size);
// Any bytes as a database file with a rollback journal or a write-ahead log beside it: the
// first byte chooses which, the next two where the file ends and the log begins.
void FuzzLogs(const std::uint8_t* data, std::size_t size);
// A crafted file (the input: a dialog choice, then row edits applied to a sound seed file)
// opened through the records and the dialogs, OK pressed without touching anything. Answers
// what changed that the dialogs were not meant to change, or "" (FuzzDialogOk aborts instead).
std::string FuzzDialogOkFaults(const std::uint8_t* data, std::size_t size);
void FuzzDialogOk(const std::uint8_t* data, std::size_t size);

// The process's scratch folder under /tmp, removed when the process ends.
const std::string& FuzzScratchFolder();
