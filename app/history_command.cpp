#include "app/history_command.h"

#include "platform/adoce/adoce.h"
#include "platform/ole/ole.h"
#include "storage/database.h"
#include "storage/field_integer.h"
#include "storage/record_handle.h"
#include "ui/dialog_helpers.h"
#include "ui/history_dialog.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

std::wstring Text(DbRecordset& row, LONG ordinal) {
    FieldValue converted;
    VariantInit(&converted);
    const std::wstring text = FieldAsText(row.GetValue(ordinal), converted);
    VariantClear(&converted);
    return text;
}

// The statement that lists a case's changes, newest first: the same on both engines.
std::vector<HistoryEntry> CaseEntries(Database& database, LONG caseId) {
    std::vector<HistoryEntry> entries;
    WCHAR statement[300];
    std::swprintf(statement, 300,
                  L"select id, at, by_user, column_name, old_value, new_value from "
                  L"lexora_history where table_name = \"client\" and row_id = %d order by id "
                  L"desc",
                  static_cast<int>(caseId));
    DbRecordset rows(database.Connection());
    if (!rows.Open(statement, adOpenForwardOnly, adLockReadOnly))
        return entries; // a file that was never written has no history yet
    for (rows.MoveFirst(); !rows.IsEOF(); rows.MoveNext()) {
        HistoryEntry entry;
        entry.id = FieldInteger(rows.GetValue(0));
        entry.at = Text(rows, 1).substr(0, 19); // to the second, without the zone
        entry.user = Text(rows, 2);
        entry.field = Text(rows, 3);
        entry.before = Text(rows, 4);
        entry.after = Text(rows, 5);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The history table of the server the database is on, read and acted on through the program's
// own statements; the server puts a value back by the caller's rights.
class ServerHistory final : public HistorySource {
public:
    ServerHistory(Database& database, LONG caseId) : database_(database), caseId_(caseId) {}

    std::vector<HistoryEntry> Entries() override { return CaseEntries(database_, caseId_); }
    bool MayPutBack() override { return adoce::PermissionsOn(database_.Path()).putBack; }
    bool PutBack(long long entryId, std::wstring& failure) override {
        WCHAR statement[200];
        std::swprintf(statement, 200,
                      L"select lexora_put_back(id) from lexora_history where id = %lld", entryId);
        DbRecordset done(database_.Connection());
        if (done.Open(statement, adOpenForwardOnly, adLockReadOnly))
            return true;
        failure = adoce::LastErrorDescription();
        return false;
    }

private:
    Database& database_;
    LONG caseId_;
};

// The history a data file keeps of the program's changes. A value is put back through the
// row's own recordset, as any edit is written, and so is kept in the history in turn.
class FileHistory final : public HistorySource {
public:
    FileHistory(Database& database, LONG caseId) : database_(database), caseId_(caseId) {}

    std::vector<HistoryEntry> Entries() override { return CaseEntries(database_, caseId_); }
    bool MayPutBack() override { return true; }
    bool PutBack(long long entryId, std::wstring& failure) override {
        WCHAR statement[200];
        std::swprintf(statement, 200,
                      L"select table_name, row_id, column_name, old_value from lexora_history "
                      L"where id = %lld",
                      entryId);
        DbRecordset entry(database_.Connection());
        if (!entry.Open(statement, adOpenForwardOnly, adLockReadOnly) || entry.IsEOF()) {
            failure = L"no such change in the history";
            return false;
        }
        const std::wstring table = Text(entry, 0);
        const LONG rowId = FieldInteger(entry.GetValue(1));
        const std::wstring column = Text(entry, 2);
        FieldValue before;
        VariantInit(&before);
        entry.CopyValue(3, before);
        const bool done = PutBackInto(table, rowId, column, before, failure);
        VariantClear(&before);
        return done;
    }

private:
    // Writes value into the row's column: names come from the history, so the table must be
    // one the history keeps and the column one of its row's (never its key).
    bool PutBackInto(const std::wstring& table, LONG rowId, const std::wstring& column,
                     const FieldValue& value, std::wstring& failure) {
        const adoce::HistoryTable* kept = nullptr;
        for (const adoce::HistoryTable& candidate : adoce::kHistoryTables)
            if (table == ole::FromUtf8(candidate.name))
                kept = &candidate;
        WCHAR statement[200];
        if (kept)
            std::swprintf(statement, 200, L"select * from %s where %s = %d", kept->name, kept->key,
                          static_cast<int>(rowId));
        DbRecordset row(database_.Connection());
        if (!kept || !row.Open(statement, adOpenKeyset, adLockPessimistic)) {
            failure = L"this change cannot be put back";
            return false;
        }
        if (row.IsEOF()) {
            failure = L"the row is no longer there";
            return false;
        }
        LONG ordinal = -1;
        for (LONG i = 1; i < row.FieldCount(); ++i) // the key, field 0, stays
            if (const LPCWSTR name = row.GetFieldName(i); name && column == name)
                ordinal = i;
        if (ordinal < 0) {
            failure = L"this change cannot be put back";
            return false;
        }
        if (row.SetValue(ordinal, value))
            return true;
        failure = adoce::LastErrorDescription();
        return false;
    }

    Database& database_;
    LONG caseId_;
};

} // namespace

void HistoryCommand(HWND window, Database& database, LONG caseId, const std::wstring& caseName) {
    if (database.Path() && adoce::IsServerLocation(database.Path())) {
        ServerHistory history(database, caseId);
        ShowHistoryDialog(window, caseName, history);
        return;
    }
    FileHistory history(database, caseId);
    ShowHistoryDialog(window, caseName, history);
}
