#include "app/history_command.h"

#include "platform/adoce/adoce.h"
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

// The history table of the server the database is on, read and acted on through the program's
// own statements.
class ServerHistory final : public HistorySource {
public:
    ServerHistory(Database& database, LONG caseId) : database_(database), caseId_(caseId) {}

    std::vector<HistoryEntry> Entries() override {
        std::vector<HistoryEntry> entries;
        WCHAR statement[300];
        std::swprintf(statement, 300,
                      L"select id, at, by_user, column_name, old_value, new_value from "
                      L"lexora_history where table_name = \"client\" and row_id = %d order by id "
                      L"desc",
                      static_cast<int>(caseId_));
        DbRecordset rows(database_.Connection());
        if (!rows.Open(statement, adOpenForwardOnly, adLockReadOnly))
            return entries;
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

} // namespace

void HistoryCommand(HWND window, Database& database, LONG caseId, const std::wstring& caseName) {
    if (!database.Path() || !adoce::IsServerLocation(database.Path())) {
        MessageBoxW(window,
                    L"The history of every change is kept on a firm's server: see Help > "
                    L"Contents, \"Working on a firm's server\".",
                    L"History", MB_OK | MB_ICONINFORMATION);
        return;
    }
    ServerHistory history(database, caseId);
    ShowHistoryDialog(window, caseName, history);
}
