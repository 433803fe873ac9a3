/*
 * Fuzzing entry points that feed raw bytes to the SQL layer, the date and number conversions, and
 * the code that opens and restores database files. Ordinary failures are ignored; a finding is a
 * broken round trip or a refused restore, which aborts, or a crash. Files live in one scratch
 * folder, made on first use and removed when the process ends. Statements run against one sample
 * database kept for the whole process, while the file targets write fresh files under fixed names
 * and must clear them, with their companions, after each input.
 */
#include "tests/fuzz/targets.h"

#include "platform/ole/ole.h"
#include "storage/data_backup.h"
#include "storage/database.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
// Nested under the defined() test because a preprocessor without __has_feature could not parse its
// call in the same condition.
#define LEXORA_SANITIZER_DEATH_CALLBACK 1
#endif
#endif

namespace {

std::wstring AsText(const std::uint8_t* data, std::size_t size) {
    return ole::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
}

// mkdtemp replaces the X's in place, so the pattern has to be a writable string, and that same
// string is then the folder's name.
std::string MakeScratchFolder() {
    std::string pattern = "/tmp/lexora-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

// The folder's name, also kept where no destructor reaches it: a sanitizer's finding ends the
// process after the static objects are gone.
char scratchName[64];
// Only the process that made the folder removes it, when it ends.
pid_t scratchMaker = 0;
void RemoveScratchFolder() {
    // A forked child inherits the exit handler and both variables, but its pid differs, so it
    // leaves the parent's folder alone.
    if (getpid() == scratchMaker && scratchName[0]) {
        // The error_code overload reports failure instead of throwing, which would terminate a
        // process already on its way out.
        std::error_code ignored;
        std::filesystem::remove_all(scratchName, ignored);
    }
}

const std::string& ScratchFolder() {
    static const std::string folder = MakeScratchFolder();
    // A static initializer, so the name is stored and the handlers registered exactly once. The
    // name and pid are set first, since the handler does nothing without them.
    static const bool removedAtExit = [] {
        std::snprintf(scratchName, sizeof scratchName, "%s", folder.c_str());
        scratchMaker = getpid();
#ifdef LEXORA_SANITIZER_DEATH_CALLBACK
        // A finding ends the process without its exit handlers.
        __sanitizer_set_death_callback(RemoveScratchFolder);
#endif
        return std::atexit(RemoveScratchFolder) == 0;
    }();
    (void)removedAtExit;
    return folder;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// SQLite looks for its journal and log by the database's name, so one left behind would be applied
// to the next input's file. Files with the set-aside mark are removed throughout the folder,
// whatever database they came from.
void RemoveBeside(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((path + suffix).c_str());
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder()))
        if (entry.path().filename().string().find(".set-aside-") != std::string::npos)
            std::filesystem::remove(entry.path());
}

// One database with a row in every table, made once per process.
Database& SampleDatabase() {
    // Later calls get this same connection, so a statement meets whatever earlier inputs left in
    // the tables.
    static std::unique_ptr<Database> database = [] {
        const std::wstring path = ole::FromUtf8(ScratchFolder() + "/sample.cdb");
        ::unlink(ole::ToUtf8(path).c_str());
        auto created = std::make_unique<Database>(path.c_str());
        DbRecordset recordset(created->Connection());
        recordset.Open(L"insert into Pay values (0, 0, \"2024-01-02\", 1, 10.5, FALSE)", 0, 1);
        recordset.Open(L"insert into WorkDay values (0, 0, \"2024-01-02\", \"x\", TRUE, 2, \"\")",
                       0, 1);
        return created;
    }();
    return *database;
}

void Walk(DbRecordset& recordset) {
    recordset.MoveFirst();
    // The row limit keeps a statement with a huge result, such as a join of a table with itself
    // many times over, from stalling the run.
    for (int row = 0; row < 20 && !recordset.IsEOF(); ++row) {
        // Goes one past each end on purpose: with 3 fields the columns asked for are -1 to 3, so
        // out-of-range indexes are exercised too.
        for (LONG column = -1; column <= recordset.FieldCount(); ++column) {
            const FieldValue value = recordset.GetValue(column);
            FieldValue copy;
            VariantInit(&copy);
            VariantChangeType(&copy, &value, 0, VT_BSTR);
            VariantClear(&copy);
            recordset.GetFieldName(column);
        }
        recordset.MoveNext();
    }
}

} // namespace

const std::string& FuzzScratchFolder() {
    return ScratchFolder();
}

void FuzzStatement(const std::uint8_t* data, std::size_t size) {
    const std::wstring statement = AsText(data, size);
    DbRecordset recordset(SampleDatabase().Connection());
    if (recordset.Open(statement.c_str(), adOpenForwardOnly, adLockReadOnly))
        Walk(recordset);
    // The same statement again through an updatable cursor, so that SetValue is reached as well.
    if (recordset.Open(statement.c_str(), adOpenKeyset, adLockPessimistic)) {
        Walk(recordset);
        // Walk leaves the cursor past the rows it read, so it is moved back before writing.
        recordset.MoveFirst();
        FieldValue value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(L"01.02.2024");
        // One date text goes into every column whatever its kind; the string is freed once, after
        // the last use.
        for (LONG column = 0; column < recordset.FieldCount(); ++column)
            recordset.SetValue(column, value);
        VariantClear(&value);
    }
}

void FuzzText(const std::uint8_t* data, std::size_t size) {
    const std::wstring text = AsText(data, size);
    int year, month, day;
    if (ole::ParseShortDate(text, year, month, day)) {
        int y2, m2, d2;
        // What is read can be written and read back as the same date.
        if (!ole::ParseShortDate(ole::FormatShortDate(year, month, day), y2, m2, d2) ||
            y2 != year || m2 != month || d2 != day)
            std::abort();
    }
    double number;
    ole::ParseLocaleNumber(text, number);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    // Allocated by length, so zero characters inside the input survive into the conversions.
    source.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    for (VARTYPE type : {VT_I4, VT_R8, VT_BOOL, VT_DATE, VT_BSTR}) {
        VARIANT converted;
        VariantInit(&converted);
        // A refused conversion is a normal outcome. One that succeeds is also turned back into
        // text, so extreme numbers and dates reach the formatting code.
        if (SUCCEEDED(VariantChangeType(&converted, &source, 0, type))) {
            VARIANT back;
            VariantInit(&back);
            VariantChangeType(&back, &converted, 0, VT_BSTR);
            VariantClear(&back);
        }
        VariantClear(&converted);
    }
    VariantClear(&source);
}

static void OpenAndQuery(const std::string& path) {
    {
        DbConnection connection(ole::FromUtf8(path).c_str());
        DbRecordset recordset(&connection);
        for (const wchar_t* statement :
             {L"select db_version from Uid", L"select id_client from Client order by date_case",
              L"select * from Client where id_client = 0",
              L"select * from LawyerInfo where "
              L"id_lawyer = 1",
              L"select Pay.amount from Pay INNER JOIN Client ON Client.id_client=Pay.id_client "
              L"where Client.currency = 0"}) {
            if (recordset.Open(statement, adOpenForwardOnly, adLockReadOnly))
                Walk(recordset);
        }
        // Reading alone would miss the update path, so a value is also written into the possibly
        // damaged file.
        if (recordset.Open(L"select id_client from Uid", adOpenKeyset, adLockPessimistic)) {
            FieldValue next;
            VariantInit(&next);
            next.vt = VT_I4;
            next.lVal = 7;
            recordset.SetValue(0, next);
        }
    }
    // Runs after the block has destroyed the recordset and connection, so that no open handle
    // outlives the file when the caller deletes it.
    adoce::CloseAllConnections();
    adoce::TakeNotices();
}

void FuzzFile(const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFolder() + "/file.cdb";
    WriteFile(path, data, size);
    OpenAndQuery(path);
    // The same bytes chosen as a backup: checked and, when taken, restored into a data file of
    // the program's own, which then reads as any other.
    CheckedBackup backup(ole::FromUtf8(path).c_str());
    if (backup.verdict() == CheckedBackup::Good) {
        const std::string restored = ScratchFolder() + "/restored.cdb";
        {
            Database database(ole::FromUtf8(restored).c_str());
            if (!backup.RestoreInto(database))
                std::abort(); // a backup that passed its checks is always taken
        }
        // The database that received the restore is closed by now, so this opens the result anew.
        OpenAndQuery(restored);
        RemoveBeside(restored);
    }
    RemoveBeside(path);
}

// Input layout: byte 0 picks the log kind (even for a rollback journal, odd for a write-ahead
// log), bytes 1 and 2 say where to split, and the rest is the database followed by its log.
void FuzzLogs(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return;
    const bool journal = data[0] % 2 == 0;
    // The split counts in 16-byte units, high byte first: 1 and 0 give 256 * 16 = 4096. With 5000
    // bytes after the header, the file gets 4096 and the log 904. A split beyond the end leaves
    // the log empty; zero leaves the file empty.
    const std::size_t split = std::min<std::size_t>(size - 3, data[1] * 256u + data[2]) * 16;
    const std::size_t fileSize = std::min(split, size - 3);
    const std::string path = ScratchFolder() + "/logs.cdb";
    WriteFile(path, data + 3, fileSize);
    // The log must be in place before the database is opened, as that is when SQLite looks for it.
    WriteFile(path + (journal ? "-journal" : "-wal"), data + 3 + fileSize, size - 3 - fileSize);
    OpenAndQuery(path);
    RemoveBeside(path);
}
