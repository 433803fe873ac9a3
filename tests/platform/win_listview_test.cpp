// The report-view list view: filling it notifies nothing; taps, keys and LVM_SETITEMSTATE arrive
// as LVN_ITEMCHANGED with old and new states; double taps and Enter activate a row.
#include "tests/platform/win_fixture.h"

#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

using wintest::SequenceIs;

const DialogItem kItems[] = {
    {L"", 1001, WC_LISTVIEWW,
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 0,
     160, 100},
    {L"Add", 1002, WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 1, 102, 38, 12},
};
const DialogTemplate kTemplate = {L"List", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 120, 8, L"Tahoma",
                                  kItems};

LRESULT InsertColumn(HWND list, int index, LPCWSTR text, int width, int format) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(text);
    return SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                        reinterpret_cast<LPARAM>(&column));
}

void Fill(HWND list, int rows) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < rows; ++i) {
        std::wstring first = L"row " + std::to_wstring(i);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = first.data();
        ASSERT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
        std::wstring second = L"second " + std::to_wstring(i);
        item.iSubItem = 1;
        item.pszText = second.data();
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
    }
}

void SetState(HWND list, int row, UINT mask, UINT state) {
    LVITEMW item{};
    item.stateMask = mask;
    item.state = state;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

class ListViewTest : public wintest::WindowTest {
protected:
    HWND OpenList(int rows) {
        HWND dialog = Open(kTemplate);
        list_ = GetDlgItem(dialog, 1001);
        EXPECT_EQ(InsertColumn(list_, 0, L"Date", 50, LVCFMT_RIGHT), 0);
        EXPECT_EQ(InsertColumn(list_, 1, L"Client", 90, LVCFMT_LEFT), 1);
        Fill(list_, rows);
        wintest::Received().clear();
        return dialog;
    }
    HWND list_ = nullptr;
};

TEST_F(ListViewTest, FillingNotifiesNothingAndKeepsTheTexts) {
    OpenList(3);
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(win::test::ListCellText(list_, 2, 0), L"row 2");
    EXPECT_EQ(win::test::ListCellText(list_, 1, 1), L"second 1");
    EXPECT_EQ(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    Fill(list_, 2);
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_TRUE(SequenceIs({}));
}

TEST_F(ListViewTest, TapsMoveTheSelectionWithOneChangePerRow) {
    OpenList(4);
    win::test::ClickListRow(list_, 1);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 1 state 0->3"}));
    win::test::ClickListRow(list_, 3);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 1 state 3->0",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 3 state 0->3"}));
    EXPECT_EQ(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
    // Beside the rows: nothing selected, the focus mark stays.
    win::test::ClickListRow(list_, -1);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 3 state 3->1"}));
    EXPECT_EQ(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0), 0);
}

TEST_F(ListViewTest, DoubleTapAndEnterActivateTheRow) {
    OpenList(4);
    win::test::DoubleClickListRow(list_, 2);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 2 state 0->3",
                            "WM_NOTIFY 1001 LVN_ITEMACTIVATE item 2"}));
    win::test::PressKey(VK_DOWN, list_);
    win::test::PressKey(VK_RETURN, list_);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 2 state 3->0",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 3 state 0->3",
                            "WM_NOTIFY 1001 LVN_ITEMACTIVATE item 3"}));
}

// The keyboard bringing the focus to a list with no row selected marks no row; the first Down
// selects the first.
TEST_F(ListViewTest, TheFirstDownInAListWithoutSelectionSelectsTheFirstRow) {
    HWND dialog = OpenList(4);
    win::test::Focus(GetDlgItem(dialog, 1002));
    win::test::PressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), list_);
    win::test::PressKey(VK_DOWN, list_);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 0 state 0->3"}));
    EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
}

TEST_F(ListViewTest, SetItemStateNotifiesEachChangeAsTheSelectionHelperCausesIt) {
    OpenList(4);
    win::test::ClickListRow(list_, 0);
    wintest::Received().clear();
    SetState(list_, -1, LVIS_SELECTED, 0);
    SetState(list_, 2, LVIS_SELECTED, LVIS_SELECTED);
    SetState(list_, 2, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 0 state 3->1",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 2 state 0->2",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 0 state 1->0",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 2 state 2->3"}));
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 2, LVIS_SELECTED | LVIS_FOCUSED), 3);
    // A single-selection list keeps one selected row.
    SetState(list_, 1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 1, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_FALSE(SendMessageW(list_, LVM_SETITEMSTATE, 9, 0)); // no such row
}

TEST_F(ListViewTest, ScrollingMovesWholeRowsWithinTheList) {
    OpenList(100);
    RECT bounds{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&bounds)));
    const int height = bounds.bottom - bounds.top;
    ASSERT_GT(height, 8);
    const int perPage = static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 2);
    EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 0);
    SendMessageW(list_, LVM_SCROLL, 0, 10 * height);
    EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 10);
    SendMessageW(list_, LVM_SCROLL, 0, -50 * height); // clamped at the top
    EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 0);
    SendMessageW(list_, LVM_SCROLL, 0, 500 * height); // and at the bottom
    EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 100 - perPage);
    // The rectangle of a row below the header and the top row.
    RECT row5{LVIR_BOUNDS, 0, 0, 0};
    SendMessageW(list_, LVM_SCROLL, 0, -500 * height);
    SendMessageW(list_, LVM_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&row5));
    EXPECT_EQ(row5.top - bounds.top, 5 * height);
    EXPECT_GT(bounds.top, 0); // below the header
}

TEST_F(ListViewTest, ColumnsScaleTheDevicePixelsAndKeepTheFirstLeftAligned) {
    OpenList(1);
    const LRESULT date = SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0);
    const LRESULT client = SendMessageW(list_, LVM_GETCOLUMNWIDTH, 1, 0);
    EXPECT_NEAR(static_cast<double>(client) / date, 90.0 / 50.0, 0.1);
    EXPECT_EQ(InsertColumn(list_, 7, L"Far", 10, LVCFMT_LEFT), 2); // past the end: appended
    EXPECT_EQ(SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                           LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP),
              0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), 0x30);
}

} // namespace

namespace {

const DialogItem kOwnerDataItems[] = {
    {L"", 1001, WC_LISTVIEWW,
     LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_BORDER | WS_TABSTOP |
         WS_VISIBLE,
     0, 0, 160, 100},
};
const DialogTemplate kOwnerDataTemplate = {L"List",   WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 120, 8,
                                           L"Tahoma", kOwnerDataItems};

// An owner-data list: the dialog answers LVN_GETDISPINFOW with "cell <row> <column>" and counts
// the rows asked for, and notes each LVN_ODCACHEHINT with the asks after it; the lines the
// recording keeps are those of the other notifications.
class OwnerDataListTest : public wintest::WindowTest {
protected:
    struct Hint {
        int from, to;
        std::set<int> askedAfter; // until the next hint
    };
    void SetUp() override {
        WindowTest::SetUp();
        asked_.clear();
        hints_.clear();
        wintest::Behaviour() = [this](HWND, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
            if (message != WM_NOTIFY)
                return message == WM_COMMAND;
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
            if (info->hdr.code == LVN_ODCACHEHINT) {
                wintest::Received().pop_back();
                const auto* hint = reinterpret_cast<const NMLVCACHEHINT*>(lParam);
                hints_.push_back({hint->iFrom, hint->iTo, {}});
            }
            if (info->hdr.code == LVN_GETDISPINFOW) {
                wintest::Received().pop_back();
                asked_.insert(info->item.iItem);
                if (!hints_.empty())
                    hints_.back().askedAfter.insert(info->item.iItem);
                const std::wstring text = prefix_ + L"cell " + std::to_wstring(info->item.iItem) +
                                          L" " + std::to_wstring(info->item.iSubItem);
                wcsncpy(info->item.pszText, text.c_str(),
                        static_cast<std::size_t>(info->item.cchTextMax));
            }
            return TRUE;
        };
        list_ = GetDlgItem(Open(kOwnerDataTemplate), 1001);
        InsertColumn(list_, 0, L"Date", 50, LVCFMT_RIGHT);
        InsertColumn(list_, 1, L"Client", 90, LVCFMT_LEFT);
        wintest::Received().clear();
    }
    HWND list_ = nullptr;
    std::set<int> asked_;
    std::vector<Hint> hints_;
    std::wstring prefix_; // before every text the dialog gives
};

// Before it paints, the list tells its dialog the rows it is about to ask for (so that they may
// be read together): the rows on screen, and every row a paint asks for was in the hint before.
TEST_F(OwnerDataListTest, APaintTellsTheRowsItWillAskForFirst) {
    SendMessageW(list_, LVM_SETITEMCOUNT, 100000, 0);
    win::test::ProcessEvents();
    const int perPage = static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_FALSE(hints_.empty());
    EXPECT_EQ(hints_.front().from, 0);
    EXPECT_GE(hints_.front().to, perPage - 1);
    EXPECT_LE(hints_.front().to, perPage + 1);
    for (const Hint& hint : hints_)
        for (int row : hint.askedAfter) {
            EXPECT_GE(row, hint.from);
            EXPECT_LE(row, hint.to);
        }
    hints_.clear();
    SendMessageW(list_, LVM_ENSUREVISIBLE, 50000, FALSE);
    win::test::ProcessEvents();
    ASSERT_FALSE(hints_.empty());
    bool covered = false;
    for (const Hint& hint : hints_) {
        covered = covered || (hint.from <= 50000 && 50000 <= hint.to);
        for (int row : hint.askedAfter) {
            EXPECT_GE(row, hint.from);
            EXPECT_LE(row, hint.to);
        }
    }
    EXPECT_TRUE(covered);
    EXPECT_TRUE(SequenceIs({})); // the hints are no other notification
}

// 100,000 rows cost a count: the list asks only for the rows it shows, and only when it shows
// them.
TEST_F(OwnerDataListTest, TheListAsksForTheTextsOfTheRowsItShows) {
    SendMessageW(list_, LVM_SETITEMCOUNT, 100000, 0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 100000);
    win::test::ProcessEvents();
    const int perPage = static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 2);
    ASSERT_FALSE(asked_.empty());
    EXPECT_LE(*asked_.rbegin(), perPage + 1);
    EXPECT_EQ(win::test::ListCellText(list_, 99999, 1), L"cell 99999 1");
    asked_.clear();
    SendMessageW(list_, LVM_ENSUREVISIBLE, 50000, FALSE);
    win::test::ProcessEvents();
    ASSERT_FALSE(asked_.empty());
    EXPECT_GE(*asked_.begin(), 50000 - perPage - 1);
    EXPECT_LE(*asked_.rbegin(), 50000 + perPage + 1);
    EXPECT_TRUE(SequenceIs({})); // setting the count notifies nothing
}

// Typing in an owner-data list searches nothing: the list would have to ask for the texts of
// every row to find one, and the dialog is not asked to find an item for it.
TEST_F(OwnerDataListTest, TypingAsksForNoRowsBeyondTheScreen) {
    SendMessageW(list_, LVM_SETITEMCOUNT, 100000, 0);
    win::test::ProcessEvents();
    win::test::TypeText(list_, L"zq");
    win::test::ProcessEvents();
    const int perPage = static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_LE(static_cast<int>(asked_.size()), 3 * (perPage + 2));
}

// Taps, item states and activation notify as they do in a list that keeps its rows; the
// count set anew keeps the states of the rows below it, and deleting all rows clears them.
TEST_F(OwnerDataListTest, SelectionAndActivationNotifyAsInAListOfItsOwnRows) {
    SendMessageW(list_, LVM_SETITEMCOUNT, 1000, 0);
    win::test::ClickListRow(list_, 1);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 1 state 0->3"}));
    SetState(list_, -1, LVIS_SELECTED, 0);
    SetState(list_, 700, LVIS_SELECTED, LVIS_SELECTED);
    SetState(list_, 700, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 1 state 3->1",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 700 state 0->2",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 1 state 1->0",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 700 state 2->3"}));
    EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 700);
    win::test::DoubleClickListRow(list_, 702);
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1001 LVN_ITEMCHANGED item 700 state 3->0",
                            "WM_NOTIFY 1001 LVN_ITEMCHANGED item 702 state 0->3",
                            "WM_NOTIFY 1001 LVN_ITEMACTIVATE item 702"}));
    SendMessageW(list_, LVM_SETITEMCOUNT, 900, 0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 702, LVIS_SELECTED), LVIS_SELECTED);
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_TRUE(SequenceIs({}));
    // Rows of their own are refused: the texts are the dialog's.
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(L"own");
    EXPECT_EQ(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), -1);
}

// A refill deletes every row and sets the count again. With as many rows as before (the view
// may keep its rows then) or with another number, the list is as after a reset: no selection
// and no focused row, the rows on screen where they were, and their texts asked for anew.
TEST_F(OwnerDataListTest, ARefillShowsTheRowsAnewWhateverTheirNumber) {
    for (const int count : {1000, 999, 1001, 0}) {
        SCOPED_TRACE(count);
        prefix_.clear();
        SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
        SendMessageW(list_, LVM_SETITEMCOUNT, 1000, 0);
        win::test::ProcessEvents();
        SetState(list_, 600, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(list_, LVM_ENSUREVISIBLE, 600, FALSE);
        win::test::ProcessEvents();
        const auto top = static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
        ASSERT_GT(top, 0);
        ASSERT_EQ(win::test::ListCellText(list_, 600, 1), L"cell 600 1");
        wintest::Received().clear();
        asked_.clear();
        prefix_ = L"new ";

        SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
        SendMessageW(list_, LVM_SETITEMCOUNT, count, 0);
        win::test::ProcessEvents();

        EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), count);
        EXPECT_EQ(SendMessageW(list_, LVM_GETSELECTEDCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), -1);
        EXPECT_EQ(SendMessageW(list_, LVM_GETITEMSTATE, 600, LVIS_SELECTED | LVIS_FOCUSED), 0);
        EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), count == 0 ? 0 : top);
        EXPECT_TRUE(SequenceIs({}));
        if (count == 0) {
            EXPECT_TRUE(asked_.empty());
            continue;
        }
        EXPECT_EQ(win::test::ListCellText(list_, top, 1),
                  L"new cell " + std::to_wstring(top) + L" 1");
        // With no focused row, the first Down selects the first row.
        win::test::Focus(list_);
        win::test::PressKey(VK_DOWN, list_);
        EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    }
}

} // namespace

// A tap on a header, or Ctrl and the column's place, tells the dialog; the list keeps its
// rows, and shows the arrow the dialog sets on one column at a time. With LVS_NOSORTHEADER
// the headers are no buttons.
TEST_F(ListViewTest, HeaderTapsAndCtrlDigitsTellTheColumnAndTheArrowIsTheDialogs) {
    OpenList(3);
    win::test::ClickListHeader(list_, 1);
    win::test::PressKey('1', list_, false, true);
    win::test::PressKey('3', list_, false, true); // no third column
    EXPECT_TRUE(SequenceIs(
        {"WM_NOTIFY 1001 LVN_COLUMNCLICK column 1", "WM_NOTIFY 1001 LVN_COLUMNCLICK column 0"}));
    EXPECT_EQ(win::test::ListCellText(list_, 0, 0), L"row 0");
    EXPECT_EQ(0, win::test::ListSortArrow(list_, 1)); // the dialog set none

    LVCOLUMNW column{};
    column.mask = LVCF_FMT;
    column.fmt = LVCFMT_LEFT | HDF_SORTDOWN;
    SendMessageW(list_, LVM_SETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    column.fmt = LVCFMT_RIGHT | HDF_SORTUP;
    SendMessageW(list_, LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    EXPECT_EQ(1, win::test::ListSortArrow(list_, 0));
    EXPECT_EQ(0, win::test::ListSortArrow(list_, 1));
    win::test::ClickListHeader(list_, 1); // the header would turn its arrow by itself
    EXPECT_EQ(1, win::test::ListSortArrow(list_, 0));
    LVCOLUMNW read{};
    read.mask = LVCF_FMT;
    ASSERT_TRUE(SendMessageW(list_, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.fmt, LVCFMT_LEFT | HDF_SORTUP); // the first column is always left-aligned
    column.fmt = LVCFMT_RIGHT;
    SendMessageW(list_, LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    EXPECT_EQ(0, win::test::ListSortArrow(list_, 0));
    wintest::Received().clear();
}

// The find field: shown with the focus and its name, what the user types reaches the dialog key
// by key, Escape empties it (one more change) and hides it and gives the rows the focus; hidden
// by the dialog it empties without a word. It takes its line from the rows, none hides below it.
TEST_F(ListViewTest, TheFindFieldTellsWhatIsTypedAndEscapeEmptiesAndHidesIt) {
    OpenList(30);
    SendMessageW(list_, LVM_SHOWFINDFIELD, TRUE, reinterpret_cast<LPARAM>(L"Find rows"));
    ASSERT_TRUE(win::test::ListFindShown(list_));
    EXPECT_TRUE(win::test::ListFindFocused(list_));
    EXPECT_EQ(L"Find rows", win::test::ListFindName(list_));
    win::test::TypeKeys(L"Жу");
    win::test::PressKey(VK_ESCAPE);
    EXPECT_TRUE(
        SequenceIs({"WM_NOTIFY 1001 LVN_FINDCHANGED \"Ж\"", "WM_NOTIFY 1001 LVN_FINDCHANGED \"Жу\"",
                    "WM_NOTIFY 1001 LVN_FINDCHANGED \"\""}));
    EXPECT_FALSE(win::test::ListFindShown(list_));
    EXPECT_FALSE(win::test::ListFindFocused(list_));

    SendMessageW(list_, LVM_SHOWFINDFIELD, TRUE, reinterpret_cast<LPARAM>(L"Find rows"));
    win::test::TypeKeys(L"x");
    wintest::Received().clear();
    // The field takes its line from the rows; hidden, it gives it back.
    const LRESULT perPageWithField = SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0);
    SendMessageW(list_, LVM_SHOWFINDFIELD, FALSE, 0);
    EXPECT_FALSE(win::test::ListFindShown(list_));
    EXPECT_EQ(L"", win::test::ListFindText(list_));
    EXPECT_LT(perPageWithField, SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    EXPECT_TRUE(SequenceIs({}));
}
