// Stored texts longer than their field (written by another tool) in every dialog with limited
// text fields: an OK that did not touch such a field keeps the stored text whole (it was cut to
// the field's size), and a field the user changed is saved as typed.
#include "model/lawyer_info_record.h"
#include "tests/storage/storage_fixture.h"
#include "tests/ui/case_dialogs_fixture.h"
#include "ui/action_dialog.h"
#include "ui/client_editor_dialog.h"
#include "ui/lawyer_info_sheet.h"
#include "ui/notes_dialog.h"

#include <functional>

namespace {

enum class Dialog { ClientEditor, Notes, Action, LawyerSheet };

struct LimitedField {
    Dialog dialog;
    const char* table;
    const char* column;
    int id;
    int size; // the field takes size - 1 characters
    int page; // of the lawyer sheet
    bool visible;
};

// clang-format off
const LimitedField kLimitedFields[] = {
    {Dialog::ClientEditor, "Client",     "lname",        1005,  40, 0, true},
    {Dialog::ClientEditor, "Client",     "fname",        1006,  40, 0, true}, // combo box
    {Dialog::ClientEditor, "Client",     "mname",        1007,  40, 0, true},
    {Dialog::ClientEditor, "Client",     "act",          1008,  70, 0, true},
    {Dialog::ClientEditor, "Client",     "investigator", 1014,  70, 0, true},
    {Dialog::ClientEditor, "Client",     "judge",        1015,  70, 0, true},
    {Dialog::Notes,        "Client",     "note",         1028, 200, 0, true},
    {Dialog::Action,       "WorkDay",    "action",       1032,  70, 0, true}, // combo box
    {Dialog::Action,       "WorkDay",    "note",         1028, 200, 0, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "lname",        1005,  40, 0, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "fname",        1006,  40, 0, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "mname",        1007,  40, 0, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "certificate",  1042,  20, 0, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "reg_n",        1009,  20, 0, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "the_bar",      1010,  70, 0, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "countr",       1063,  40, 1, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "state",        1064,  40, 1, false},
    {Dialog::LawyerSheet,  "LawyerInfo", "region",       1065,  40, 1, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "city",         1067,  40, 1, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "street",       1068,  40, 1, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "house",        1069,  20, 1, false},
    {Dialog::LawyerSheet,  "LawyerInfo", "build",        1070,  20, 1, false},
    {Dialog::LawyerSheet,  "LawyerInfo", "flat",         1071,  20, 1, false},
    {Dialog::LawyerSheet,  "LawyerInfo", "home_phone",   1069,  40, 2, true},
    {Dialog::LawyerSheet,  "LawyerInfo", "work_phone",   1070,  40, 2, true},
};
// clang-format on

class OverLongTextsTest : public CaseDialogsTest {
protected:
    void SetUp() override {
        CaseDialogsTest::SetUp();
        client_ = AddCase(L"Smith");
        action_ = AddAction(client_, L"2006-03-04", L"court");
    }

    std::string RowOf(const LimitedField& field) const {
        const std::string table = field.table;
        if (table == "Client")
            return "id_client = " + std::to_string(client_);
        if (table == "WorkDay")
            return "id_workday = " + std::to_string(action_);
        return "1 = 1";
    }
    void Store(const LimitedField& field, const std::string& utf8) {
        ExecFile(folder_.File("vadex.cdb"), std::string("update ") + field.table + " set " +
                                                field.column + " = '" + utf8 + "' where " +
                                                RowOf(field));
    }
    std::string Stored(const LimitedField& field) {
        return QueryFile(folder_.File("vadex.cdb"), std::string("select ") + field.column +
                                                        " from " + field.table + " where " +
                                                        RowOf(field));
    }

    // Opens the field's dialog, hands the field's control to act, then presses OK.
    void RunOn(const LimitedField& field, std::function<void(HWND)> act) {
        win::test::OnNextDialog([&field, act](HWND dialog) {
            HWND parent = dialog;
            if (field.dialog == Dialog::LawyerSheet) {
                win::test::SelectSheetPage(dialog, field.page);
                parent = GetParent(GetFocus());
            }
            act(GetDlgItem(parent, field.id));
            win::test::ClickDone(dialog);
        });
        switch (field.dialog) {
        case Dialog::ClientEditor: {
            ClientRecord client(db(), client_);
            LawyerInfoRecord lawyer(db());
            ShowClientEditor(nullptr, &client, &lawyer);
            break;
        }
        case Dialog::Notes: {
            ClientRecord client(db(), client_);
            ShowNotesDialog(nullptr, &client);
            break;
        }
        case Dialog::Action: {
            WorkDayRecord action(db(), client_, action_);
            ShowActionDialog(nullptr, &action);
            break;
        }
        case Dialog::LawyerSheet: {
            LawyerInfoRecord lawyer(db());
            ShowLawyerInfoSheet(nullptr, &lawyer);
            break;
        }
        }
    }

    LONG client_ = 0;
    LONG action_ = 0;
};

// A text of length characters (two-byte letters), starting with the column's name.
std::string OverLongText(const char* column, int length) {
    std::string text = std::string(column) + " ";
    for (int i = static_cast<int>(text.size()); i < length; ++i)
        text += "\xd0\xb6"; // U+0436
    return text;
}

TEST_F(OverLongTextsTest, StoredTextLongerThanItsFieldSurvivesAnUntouchedOk) {
    for (const LimitedField& field : kLimitedFields) {
        SCOPED_TRACE(std::string(field.table) + "." + field.column);
        const std::string stored = OverLongText(field.column, field.size + 10);
        Store(field, stored);
        RunOn(field, [&](HWND control) {
            ASSERT_NE(nullptr, control);
            // The field shows the whole text.
            EXPECT_EQ(static_cast<LRESULT>(field.size + 10),
                      SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
        });
        EXPECT_EQ(stored, Stored(field));
    }
}

TEST_F(OverLongTextsTest, ChangedFieldIsSavedAsTyped) {
    for (const LimitedField& field : kLimitedFields) {
        if (!field.visible)
            continue;
        SCOPED_TRACE(std::string(field.table) + "." + field.column);
        Store(field, OverLongText(field.column, field.size + 10));
        const std::string typed = std::string("new ") + field.column;
        RunOn(field, [&](HWND control) {
            win::test::ReplaceText(control, std::wstring(typed.begin(), typed.end()));
        });
        EXPECT_EQ(typed, Stored(field));
        // Typed up to the limit (or the width of a field that does not scroll): saved whole.
        Store(field, OverLongText(field.column, field.size + 10));
        const std::wstring full(static_cast<std::size_t>(field.size - 1), L'w');
        std::wstring shown;
        RunOn(field, [&](HWND control) {
            win::test::ReplaceText(control, full);
            shown = win::test::WindowText(control);
        });
        EXPECT_GT(shown.size(), 10u);
        EXPECT_EQ(0u, full.find(shown));
        EXPECT_EQ(std::string(shown.begin(), shown.end()), Stored(field));
    }
}

// A screen reader reads each field's stored text and writes over it (AT-SPI's SetTextContents)
// with a text longer than the field takes: the field holds what typing the same text leaves in
// it, and OK saves that as it saves typing (cut to the column's width), never the old text.
TEST_F(OverLongTextsTest, AReadersTextIsSavedAsTypingWouldBe) {
    for (const LimitedField& field : kLimitedFields) {
        if (!field.visible)
            continue;
        SCOPED_TRACE(std::string(field.table) + "." + field.column);
        const std::string before = std::string("short ") + field.column;
        std::wstring written;
        for (int i = 0; i < field.size + 5; ++i)
            written += i % 2 ? L'w' : L'W';
        std::wstring typed;
        Store(field, before);
        RunOn(field, [&](HWND control) {
            win::test::ReplaceText(control, written);
            typed = win::test::WindowText(control);
        });
        ASSERT_GT(typed.size(), 10u);

        Store(field, before);
        std::wstring read;
        std::wstring held;
        RunOn(field, [&](HWND control) {
            read = win::test::ReadAsReader(control);
            EXPECT_TRUE(win::test::WriteAsReader(control, written));
            held = win::test::WindowText(control);
        });
        EXPECT_EQ(std::wstring(before.begin(), before.end()), read);
        EXPECT_EQ(typed, held);
        const std::wstring saved = held.substr(0, static_cast<std::size_t>(field.size - 1));
        EXPECT_EQ(std::string(saved.begin(), saved.end()), Stored(field));

        // A text that fits is saved whole.
        RunOn(field, [&](HWND control) { win::test::WriteAsReader(control, L"Смит"); });
        EXPECT_EQ("\xd0\xa1\xd0\xbc\xd0\xb8\xd1\x82", Stored(field));
    }
}

// A note stored by another tool with lone line feeds or carriage returns keeps them through an
// OK that did not touch it (they came back as carriage return and line feed).
TEST_F(OverLongTextsTest, StoredLineBreaksSurviveAnUntouchedOk) {
    for (const LimitedField& field : kLimitedFields) {
        if (std::string(field.column) != "note")
            continue;
        SCOPED_TRACE(field.table);
        const std::string stored = "one\ntwo\rthree\r\nfour\n";
        Store(field, stored);
        RunOn(field, [](HWND) {});
        EXPECT_EQ(stored, Stored(field));
    }
}

} // namespace
