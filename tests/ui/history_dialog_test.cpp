// The "History" dialog driven as a user over a history of its own: the rows and columns it
// shows, when "Put back" may be used, the question it asks, what Yes and No do, how a refused
// put back is told, and the empty list.
#include "ui/history_dialog.h"

#include "platform/ole/ole.h"
#include "platform/win_test/test_hook.h"
#include "tests/ui/dialog_reading.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the dialog from inside its own modal loop. A test fills a FakeHistory, sets how message
// boxes are answered, and calls Run, which queues the user's actions and then opens the dialog.
// Expectations about controls sit in those actions, while the dialog is alive; those about
// recorded ids, reads and message boxes mostly follow after Run has returned. The queued actions,
// the answering and the list of boxes seen belong to win::test, not to the fixture, so SetUp and
// TearDown reset them, and a loop that counts boxes per round clears the list itself.
constexpr WCHAR kCaption[] = L"History";
constexpr WCHAR kCase[] = L"Smith v. Jones";

// A history kept in memory. PutBack records the ids it is asked for; it refuses with reason
// while one is set, else it puts the value back as a new newest entry.
class FakeHistory : public HistorySource {
public:
    // Filled by the test before Run. A put back changes it, so afterwards it holds what the dialog
    // should be showing.
    std::vector<HistoryEntry> entries;
    bool mayPutBack = true;
    std::wstring reason;
    // Ids in the order asked for, refused ones included.
    std::vector<long long> putBackIds;
    // Tells a reload from a redraw: 1 after Run means the list was read at opening and not again,
    // 2 that it was read once more.
    int entriesRead = 0;

    std::vector<HistoryEntry> Entries() override {
        ++entriesRead;
        return entries;
    }
    bool MayPutBack() override { return mayPutBack; }
    bool PutBack(long long entryId, std::wstring& failure) override {
        // Recorded before the refusal check, so a test of a refusal can still see which id was
        // sent.
        putBackIds.push_back(entryId);
        if (!reason.empty()) {
            failure = reason;
            return false;
        }
        // The lookup is by id, not by row, so a dialog that sent a row number or a shortened id
        // would be refused here.
        const auto old = std::find_if(entries.begin(), entries.end(),
                                      [entryId](const HistoryEntry& e) { return e.id == entryId; });
        if (old == entries.end()) {
            failure = L"no such entry";
            return false;
        }
        // The old entry's after becomes the new before and the reverse: Fee 100.00 to 150.00 is
        // put back as 150.00 to 100.00. The new entry is built in full before the insert, because
        // inserting into the vector makes the iterator old invalid.
        HistoryEntry back{nextId++,   L"2024-05-02 09:00", L"lawyer",
                          old->field, old->after,          old->before};
        entries.insert(entries.begin(), back);
        return true;
    }

private:
    // Starts away from the ids in ThreeChanges, so a new entry cannot be mistaken for one of them.
    long long nextId = 900;
};

// Three changes, newest first; the middle one's id needs more than 32 bits.
std::vector<HistoryEntry> ThreeChanges() {
    // The ids 31, 5000000000 and 7 follow no order, so a list sorted by id would show. The last
    // entry has an empty before and quotes in its after, to try both in the cells.
    return {
        {31, L"2024-05-01 16:20", L"anna", L"Fee", L"100.00", L"150.00"},
        {5000000000LL, L"2024-04-30 11:05", L"клерк", L"Client", L"Иванов И.И.", L"Петров П.П."},
        {7, L"2024-04-01 08:00", L"anna", L"Court", L"", L"District \"North\""},
    };
}

// The cells in the dialog's column order: When, Who, Field, Before, After. The id has no column,
// so RowIds checks it apart.
std::vector<std::wstring> Cells(const HistoryEntry& e) {
    return {e.at, e.user, e.field, e.before, e.after};
}

std::vector<std::vector<std::wstring>> RowsOf(const std::vector<HistoryEntry>& entries) {
    std::vector<std::vector<std::wstring>> rows;
    for (const HistoryEntry& e : entries)
        rows.push_back(Cells(e));
    return rows;
}

// The base is inherited as protected, which lets the test bodies call Text, Rows and the other
// readers without a prefix.
class HistoryDialogTest : public ::testing::Test, protected DialogReading {
protected:
    void SetUp() override {
        win::test::Reset();
        win::test::ClearMessageBoxesSeen();
    }
    void TearDown() override {
        win::test::StopAnsweringMessageBoxes();
        // Counted before the Reset below, so that nothing the reset does can alter the number. An
        // action still waiting means its expectations did not run, and the test would otherwise
        // pass without them.
        EXPECT_EQ(0u, win::test::PendingDialogActions())
            << "a dialog the test waited for never opened";
        win::test::Reset();
    }

    // Runs the dialog with the user's actions, then ends it should they have left it open (so a
    // failed expectation never leaves the test in its modal loop).
    static void Run(FakeHistory& history, std::function<void(HWND)> actions,
                    const std::wstring& caseName = kCase) {
        // Queued before the dialog is shown, since ShowHistoryDialog does not return until the
        // dialog has ended.
        win::test::OnNextDialog([actions = std::move(actions)](HWND dialog) {
            // A failed ASSERT inside actions returns from that lambda alone, so the closing step
            // below still runs.
            actions(dialog);
            // The actions may have closed the dialog themselves, and then the handle may no longer
            // name a window.
            if (IsWindow(dialog))
                EndDialog(dialog, IDCANCEL);
        });
        ShowHistoryDialog(nullptr, caseName, history);
    }

    static HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_HISTORY_LIST); }
    static void ClickRow(HWND dialog, int row) {
        win::test::ClickListRow(List(dialog), row);
        win::test::ProcessEvents();
    }
    static void ClickPutBack(HWND dialog) {
        win::test::Click(GetDlgItem(dialog, IDC_HISTORY_PUT_BACK));
        // Lets the messages the click has posted be handled before the caller looks at the dialog.
        win::test::ProcessEvents();
    }
    // Questions are answered with answer, other boxes with OK.
    static void AnswerQuestions(int answer) {
        win::test::AnswerMessageBoxes([answer](const win::test::MessageBoxSeen& box) {
            // The mask strips the icon bits: MB_YESNO | MB_ICONQUESTION leaves MB_YESNO and gets
            // answer, while MB_ICONEXCLAMATION alone leaves 0, which is MB_OK, and gets IDOK.
            return (box.type & MB_TYPEMASK) == MB_YESNO ? answer : IDOK;
        });
    }
    // Reads the ids back from the item data of the rows, where the dialog is expected to keep
    // them. LPARAM has 64 bits in a 64-bit build; in 32 bits 5000000000 would come back as
    // 705032704.
    static std::vector<long long> RowIds(HWND list) {
        std::vector<long long> ids;
        const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        for (int row = 0; row < count; ++row) {
            // Zeroed for each row, so a read that fails gives id 0, which no entry here has, and
            // not the id of the row before.
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            ids.push_back(static_cast<long long>(item.lParam));
        }
        return ids;
    }
    static std::vector<long long> Ids(const std::vector<HistoryEntry>& entries) {
        std::vector<long long> ids;
        for (const HistoryEntry& e : entries)
            ids.push_back(e.id);
        return ids;
    }
    static std::wstring ColumnText(HWND list, int column) {
        // Starts empty, so a column that does not exist reads as an empty text and fails the
        // comparison.
        WCHAR text[100] = L"";
        LVCOLUMNW header{};
        header.mask = LVCF_TEXT;
        header.pszText = text;
        header.cchTextMax = 100;
        SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&header));
        return text;
    }
};

TEST_F(HistoryDialogTest, ShowsTheCaseAndItsChangesInTheOrderGiven) {
    struct Case {
        std::wstring caseName;
        std::vector<HistoryEntry> entries;
    };
    // Gives the ids 7, 5000000000, 31, with the oldest change on top.
    std::vector<HistoryEntry> reversed = ThreeChanges();
    std::reverse(reversed.begin(), reversed.end());
    const Case cases[] = {
        {kCase, ThreeChanges()},
        // The order is the source's own: the dialog sorts nothing.
        {L"Петров / Иванов", reversed},
        {L"One change", {{1, L"today", L"anna", L"Notes", L"old", L""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ole::ToUtf8(c.caseName));
        FakeHistory history;
        history.entries = c.entries;
        // Yes on purpose: should a question appear after Close, it would lead to a recorded put
        // back and fail the test, where No would hide it.
        AnswerQuestions(IDYES);
        Run(
            history,
            [&](HWND dialog) {
                EXPECT_EQ(kCaption, win::test::ProgramWindowTitle());
                EXPECT_EQ(L"Changes of " + c.caseName + L", newest first",
                          Text(dialog, IDC_HISTORY_HEADING));
                const std::wstring columns[] = {L"When", L"Who", L"Field", L"Before", L"After"};
                for (int i = 0; i < 5; ++i)
                    EXPECT_EQ(columns[i], ColumnText(List(dialog), i)) << i;
                EXPECT_EQ(RowsOf(c.entries), Rows(List(dialog), 5));
                EXPECT_EQ(Ids(c.entries), RowIds(List(dialog)));
                // -1 is the list's answer when no row is selected.
                EXPECT_EQ(-1, SelectedRow(List(dialog)));
                EXPECT_EQ(L"Put back", Text(dialog, IDC_HISTORY_PUT_BACK));
                EXPECT_EQ(L"Close", Text(dialog, IDOK));
                // Close ends the dialog: a put back asked for afterwards is not heard.
                win::test::Click(GetDlgItem(dialog, IDOK));
                win::test::ProcessEvents();
                ClickRow(dialog, 0);
                ClickPutBack(dialog);
            },
            c.caseName);
        EXPECT_TRUE(history.putBackIds.empty());
    }
    // The boxes are not cleared between the rounds, so this covers all three cases.
    EXPECT_TRUE(win::test::MessageBoxesSeen().empty());
}

TEST_F(HistoryDialogTest, PutBackNeedsAChosenRowAndTheRight) {
    struct Case {
        bool mayPutBack;
        int clickedRow; // -1: none
        bool enabled;
    };
    // The button needs both conditions: row 1 without the right stays greyed, as does the right
    // without a row.
    const Case cases[] = {
        {true, -1, false}, {true, 0, true}, {true, 2, true}, {false, -1, false}, {false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mayPutBack ? "may" : "may not") + ", row " +
                     std::to_string(c.clickedRow));
        FakeHistory history;
        history.entries = ThreeChanges();
        history.mayPutBack = c.mayPutBack;
        AnswerQuestions(IDYES);
        Run(history, [&](HWND dialog) {
            EXPECT_FALSE(Enabled(dialog, IDC_HISTORY_PUT_BACK)); // nothing chosen at first
            if (c.clickedRow >= 0) {
                ClickRow(dialog, c.clickedRow);
                ASSERT_EQ(c.clickedRow, SelectedRow(List(dialog)));
            }
            // Checked before the press, because a put back that succeeds reloads the list and
            // greys the button again.
            EXPECT_EQ(c.enabled, Enabled(dialog, IDC_HISTORY_PUT_BACK));
            // A greyed button does nothing when pressed.
            ClickPutBack(dialog);
        });
        // With Yes as the answer, an enabled button gives exactly one put back, so a press handled
        // twice would fail too.
        EXPECT_EQ(c.enabled ? 1u : 0u, history.putBackIds.size());
        win::test::StopAnsweringMessageBoxes();
    }
}

TEST_F(HistoryDialogTest, PutBackAsksAndNoChangesNothing) {
    struct Case {
        int row;
        std::wstring question;
    };
    const Case cases[] = {
        {0, L"Put back the field Fee to \"100.00\"?"},
        {1, L"Put back the field Client to \"Иванов И.И.\"?"},
        // An empty value before is named, not shown as empty quotes.
        {2, L"Put back the field Court to \"(empty)\"?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        FakeHistory history;
        history.entries = ThreeChanges();
        // Cleared in each round, since one box is expected per row.
        win::test::ClearMessageBoxesSeen();
        AnswerQuestions(IDNO);
        Run(history, [&](HWND dialog) {
            ClickRow(dialog, c.row);
            ClickPutBack(dialog);
            EXPECT_EQ(RowsOf(ThreeChanges()), Rows(List(dialog), 5));
            // After No the row stays chosen and the button usable, so the user can ask again
            // without another click.
            EXPECT_EQ(c.row, SelectedRow(List(dialog)));
            EXPECT_TRUE(Enabled(dialog, IDC_HISTORY_PUT_BACK));
        });
        const auto boxes = win::test::MessageBoxesSeen();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(kCaption, boxes[0].caption);
        EXPECT_EQ(c.question, boxes[0].text);
        // The whole type is compared, so an added flag, such as another default button, fails
        // here.
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), boxes[0].type);
        EXPECT_TRUE(history.putBackIds.empty());
        // The one read is that of the opening: No does not reload the list.
        EXPECT_EQ(1, history.entriesRead);
    }
}

TEST_F(HistoryDialogTest, YesPutsBackTheChosenEntryAndShowsTheNewChangeFirst) {
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        FakeHistory history;
        history.entries = ThreeChanges();
        // Taken from a fresh list, because the put back changes history.entries.
        const HistoryEntry chosen = ThreeChanges()[static_cast<std::size_t>(row)];
        win::test::ClearMessageBoxesSeen();
        AnswerQuestions(IDYES);
        Run(history, [&](HWND dialog) {
            ClickRow(dialog, row);
            ClickPutBack(dialog);
            // The source's list, read again: the put back is the newest change.
            const auto rows = Rows(List(dialog), 5);
            EXPECT_EQ(RowsOf(history.entries), rows);
            // An ASSERT, since rows[0] is read next and must exist.
            ASSERT_EQ(4u, rows.size());
            EXPECT_EQ((std::vector<std::wstring>{L"2024-05-02 09:00", L"lawyer", chosen.field,
                                                 chosen.after, chosen.before}),
                      rows[0]);
            // For row 0 the ids are now 900, 31, 5000000000, 7: the old entry stays and the new
            // one stands above it.
            EXPECT_EQ(Ids(history.entries), RowIds(List(dialog)));
            // The reload drops the choice; otherwise a second press could act on a row the user
            // did not pick.
            EXPECT_EQ(-1, SelectedRow(List(dialog)));
            EXPECT_FALSE(Enabled(dialog, IDC_HISTORY_PUT_BACK));
        });
        EXPECT_EQ(std::vector<long long>{chosen.id}, history.putBackIds);
        EXPECT_EQ(2, history.entriesRead);
        EXPECT_EQ(1u, win::test::MessageBoxesSeen().size()); // the question only
    }
}

TEST_F(HistoryDialogTest, ARefusedPutBackIsToldAndTheRowsStay) {
    // Both must reach the user unaltered, the second with its prefix and its double space.
    const std::wstring reasons[] = {
        L"The field was changed again since.",
        L"ERROR:  permission denied for table cases",
    };
    for (const std::wstring& reason : reasons) {
        SCOPED_TRACE(ole::ToUtf8(reason));
        FakeHistory history;
        history.entries = ThreeChanges();
        history.reason = reason;
        win::test::ClearMessageBoxesSeen();
        AnswerQuestions(IDYES);
        Run(history, [&](HWND dialog) {
            ClickRow(dialog, 1);
            ClickPutBack(dialog);
            EXPECT_EQ(RowsOf(ThreeChanges()), Rows(List(dialog), 5));
            EXPECT_EQ(Ids(ThreeChanges()), RowIds(List(dialog)));
        });
        // Row 1 is the entry with the wide id, so an id cut to 32 bits on the way would show here.
        EXPECT_EQ(std::vector<long long>{5000000000LL}, history.putBackIds);
        EXPECT_EQ(1, history.entriesRead);
        const auto boxes = win::test::MessageBoxesSeen();
        // The question comes first, then the warning; the size is asserted because both are
        // indexed below.
        ASSERT_EQ(2u, boxes.size());
        EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), boxes[0].type);
        EXPECT_EQ(kCaption, boxes[1].caption);
        EXPECT_EQ(L"The value was not put back:\n" + reason, boxes[1].text);
        EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), boxes[1].type);
    }
}

TEST_F(HistoryDialogTest, AnEmptyHistorySaysSo) {
    FakeHistory history;
    Run(history, [&](HWND dialog) {
        EXPECT_TRUE(Rows(List(dialog), 5).empty());
        EXPECT_EQ(L"no changes kept", win::test::ListEmptyText(List(dialog)));
        EXPECT_FALSE(Enabled(dialog, IDC_HISTORY_PUT_BACK));
        // -1 stands for no row: a click that chooses nothing must not enable the button.
        ClickRow(dialog, -1);
        EXPECT_FALSE(Enabled(dialog, IDC_HISTORY_PUT_BACK));
    });
    // With rows the text gives way to them.
    FakeHistory some;
    some.entries = ThreeChanges();
    Run(some, [&](HWND dialog) { EXPECT_EQ(L"", win::test::ListEmptyText(List(dialog))); });
    EXPECT_TRUE(win::test::MessageBoxesSeen().empty());
}

} // namespace
