// What assistive technology reads of the dialogs and what it can do with their controls, through
// the interfaces Qt's AT-SPI bridge hands to a screen reader.
#include "platform/win/dialog.h"
#include "platform/win/program_window.h"
#include "tests/platform/win_fixture.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>

#include <algorithm>
#include <map>

namespace {

using wintest::SequenceIs;

// Dialogs are opened from the templates below, and their controls are then looked at from two
// sides: through the accessible interface a screen reader is given, and through the messages and
// states the dialog's own code sees. The Reader helpers lead from a widget, a control or a dialog
// to that interface, and DoAction triggers one of its actions by name. Effects of an action may
// arrive through the event loop, so ProcessEvents runs before SequenceIs compares what the dialog
// received. A test that needs the dialog to answer messages sets Behaviour before it calls Open,
// so that WM_INITDIALOG is covered too.
QAccessibleInterface* Reader(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

QAccessibleInterface* Reader(HWND control) {
    return Reader(control->Widget());
}

// The interface is that of the page inside the dialog's window. The cast is unchecked, so the
// handle must be a dialog and not a control.
QAccessibleInterface* ReaderOfDialog(HWND dialog) {
    return Reader(static_cast<win::DialogWindow*>(dialog)->Page());
}

// The assertions return from this helper alone, not from the test that called it, so a missing
// action is reported and the test goes on. The names on offer are printed when the wanted one is
// not among them.
void DoAction(QAccessibleInterface* reader, const QString& action) {
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(reader->actionInterface(), nullptr);
    ASSERT_TRUE(reader->actionInterface()->actionNames().contains(action))
        << reader->actionInterface()->actionNames().join(QLatin1Char(' ')).toStdString();
    reader->actionInterface()->doAction(action);
}

std::wstring Name(HWND control) {
    return Reader(control)->text(QAccessible::Name).toStdWString();
}

constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;

// Fields whose labels stand before them, to their left behind them in the template, above
// them, or nowhere (a list, and a total below a list's column).
const DialogItem kNamedItems[] = {
    {L"Payment", 2000, WC_STATICW, kLabel, 2, 2, 30, 8},
    {L"", 1001, WC_EDITW, kEdit, 40, 1, 80, 12},
    {L"...", 1002, WC_BUTTONW, kButton, 122, 1, 12, 12},
    {L"Days / actions", -1, WC_STATICW, kLabel, 2, 16, 36, 8},
    {L"", 1003, WC_EDITW, kEdit, 40, 15, 80, 12},
    {L"...", 1004, WC_BUTTONW, kButton, 122, 15, 12, 12},
    {L"", 1006, WC_LISTVIEWW, LVS_REPORT | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 2, 46, 150, 40},
    {L"", 1005, WC_EDITW, kEdit, 40, 30, 80, 12},
    {L"Still to be paid ", -1, WC_STATICW, kLabel, 2, 31, 60, 8},
    {L"", 1007, WC_EDITW, kEdit, 110, 87, 42, 12},
    {L"", 1008, WC_EDITW, ES_MULTILINE | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 2, 112, 150, 30},
    {L"Enter the note", -1, WC_STATICW, kLabel, 2, 101, 150, 12},
};
// The items reach below one another on purpose: the naming has to work from their positions as
// well as from their order in the template.
const DialogTemplate kNamedTemplate = {
    L"Fees", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 150, 8, L"Tahoma", kNamedItems};

// The text pointer of the column structure is not const because the same structure serves for
// reading a column back; inserting does not write through it.
void InsertColumn(HWND list, int index, LPCWSTR text, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<LPWSTR>(text);
    column.cx = width;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(&column));
}

const DialogItem kControlItems[] = {
    {L"Push", 1010, WC_BUTTONW, kButton, 2, 2, 40, 12},
    {L"Company", 1011, WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 2, 16, 60, 10},
    {L"Pay", -1, WC_STATICW, kLabel, 2, 31, 20, 8},
    {L"", 1022, WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 30, 30, 60,
     60},
    {L"Begun", -1, WC_STATICW, kLabel, 2, 47, 20, 8},
    {L"", 1018, DATETIMEPICK_CLASSW, DTS_SHOWNONE | WS_TABSTOP | WS_VISIBLE, 30, 46, 70, 12},
    {L"www.example.org", 1030, WC_STATICW, kLabel, 2, 62, 80, 8},
};
// WS_EX_CAPTIONOKBTN asks for an OK button in the caption. The link test depends on it: Return
// pressed on the link must not be taken for that OK.
const DialogTemplate kControlTemplate = {
    L"Choices", WS_POPUP | WS_CAPTION, WS_EX_CAPTIONOKBTN, 0, 0, 160, 80, 8,
    L"Tahoma",  kControlItems};
const DialogTemplate kNestedTemplate = {
    L"Nested", WS_POPUP | WS_CAPTION, 0, 0, 0, 100, 40, 8, L"Tahoma", {}};

class AccessibilityTest : public wintest::WindowTest {};

TEST_F(AccessibilityTest, EveryFieldIsNamedByWhatItHolds) {
    // The list gets its columns while the dialog is being set up, so they are there when the names
    // are asked for. Controls 1006 and 1007 have no label and take their names from these
    // headings.
    wintest::Behaviour() = [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
        if (message == WM_INITDIALOG) {
            InsertColumn(GetDlgItem(dialog, 1006), 0, L"Date", 90);
            // The first column ends 90 into the list and this one runs on for 400. Field 1007
            // starts at 110 against the list's 2, far enough to the right to stand below Sum and
            // not below Date.
            InsertColumn(GetDlgItem(dialog, 1006), 1, L"Sum", 400);
        }
        return message != WM_INITDIALOG;
    };
    HWND dialog = Open(kNamedTemplate);
    // Two of the labels overlap their fields, so a label need not end before its field begins. The
    // one for 1005 spans 2 to 62 while the field starts at 40, and the one for 1008 ends at 113
    // while the field starts at 112.
    const struct {
        int id;
        std::wstring name;
    } expected[] = {
        {1001, L"Payment"},           // the label before it
        {1002, L"Payment..."},        // a button without words, by the label of its line
        {1003, L"Days / actions"},    // the label on its line
        {1004, L"Days / actions..."}, // distinct from the other "..."
        {1005, L"Still to be paid "}, // the label starting to its left, later in the template
        {1006, L"Date, Sum"},         // a list without a label: its columns
        {1007, L"Sum"},               // below a list: the heading of the column above it
        {1008, L"Enter the note"},    // the label just above it
    };
    for (const auto& [id, name] : expected)
        EXPECT_EQ(Name(GetDlgItem(dialog, id)), name) << "control " << id;

    // The names follow a label the dialog changes, the button's with its own text.
    SetDlgItemTextW(dialog, 2000, L"Fee");
    EXPECT_EQ(Name(GetDlgItem(dialog, 1001)), L"Fee");
    EXPECT_EQ(Name(GetDlgItem(dialog, 1002)), L"Fee...");
}

TEST_F(AccessibilityTest, ADialogIsADialogNamedByItsCaptionAndThoseBelowItAreNotShowing) {
    HWND below = Open(kControlTemplate);
    QAccessibleInterface* reader = ReaderOfDialog(below);
    EXPECT_EQ(reader->role(), QAccessible::Dialog);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Choices"));
    EXPECT_FALSE(reader->state().invisible);

    // The program's window holds the dialogs: a window named by its title.
    QAccessibleInterface* window = Reader(win::ProgramWindow::Existing());
    EXPECT_EQ(window->role(), QAccessible::Window);
    // The title comes from the dialog being shown, which is why it equals the caption checked
    // above.
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Choices"));

    HWND top = Open(kNestedTemplate);
    EXPECT_EQ(ReaderOfDialog(top)->text(QAccessible::Name), QStringLiteral("Nested"));
    EXPECT_FALSE(ReaderOfDialog(top)->state().invisible);
    // The lower dialog still exists and can be queried, but a reader must not offer what another
    // dialog covers.
    EXPECT_TRUE(ReaderOfDialog(below)->state().invisible);

    SetWindowTextW(top, L"Renamed");
    EXPECT_EQ(ReaderOfDialog(top)->text(QAccessible::Name), QStringLiteral("Renamed"));
    DestroyWindow(top);
    win::test::ProcessEvents();
    // Closing the upper dialog brings the lower one back for the reader without its being opened
    // again.
    EXPECT_FALSE(ReaderOfDialog(below)->state().invisible);
}

TEST_F(AccessibilityTest, ACheckBoxToggledByItsActionNotifiesAsAClickOrSpaceDoes) {
    HWND dialog = Open(kControlTemplate);
    HWND check = GetDlgItem(dialog, 1011);
    QAccessibleInterface* reader = Reader(check);
    EXPECT_EQ(reader->role(), QAccessible::CheckBox);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Company"));

    DoAction(reader, QAccessibleActionInterface::toggleAction());
    win::test::ProcessEvents();
    // SequenceIs starts afresh after each comparison: the check further down expects three clicks,
    // not four with this one.
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1011 BN_CLICKED"}));
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_TRUE(reader->state().checked);

    // The box is checked at this point. The key, the click and the press action each turn it over
    // once, so it goes to unchecked, checked and unchecked again, with one BN_CLICKED for each.
    // The press action thus does the same as the toggle action.
    win::test::PressKey(VK_SPACE, check);
    win::test::Click(check);
    DoAction(reader, QAccessibleActionInterface::pressAction());
    win::test::ProcessEvents();
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1011 BN_CLICKED", "WM_COMMAND 1011 BN_CLICKED",
                            "WM_COMMAND 1011 BN_CLICKED"}));
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
}

TEST_F(AccessibilityTest, ADatesCheckBoxToggledByItsActionEnablesTheDate) {
    HWND dialog = Open(kControlTemplate);
    HWND picker = GetDlgItem(dialog, 1018);
    // With DTS_SHOWNONE the picker is made of a check box and a date field. Messages carry the
    // picker's id, while the reader meets the two parts, so the box needs a name and takes it from
    // the label beside the picker.
    auto* box = picker->Widget()->findChild<QCheckBox*>();
    auto* date = picker->Widget()->findChild<QDateEdit*>();
    ASSERT_TRUE(box && date);
    EXPECT_EQ(Reader(box)->text(QAccessible::Name), QStringLiteral("Begun"));

    DoAction(Reader(box), QAccessibleActionInterface::toggleAction());
    win::test::ProcessEvents();
    // The box starts out checked, so the first toggle means no date and the second brings a valid
    // one back.
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1018 DTN_DATETIMECHANGE none"}));
    EXPECT_FALSE(date->isEnabled());
    DoAction(Reader(box), QAccessibleActionInterface::toggleAction());
    win::test::ProcessEvents();
    EXPECT_TRUE(SequenceIs({"WM_NOTIFY 1018 DTN_DATETIMECHANGE valid"}));
    EXPECT_TRUE(date->isEnabled());
}

TEST_F(AccessibilityTest, AComboBoxItemIsChosenThroughItsInterface) {
    HWND dialog = Open(kControlTemplate);
    HWND combo = GetDlgItem(dialog, 1022);
    for (LPCWSTR item : {L"fixed", L"hourly", L"daily"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Setting the selection from the program sends no CBN_SELCHANGE; the sequence checked below
    // holds just the one caused by the reader.
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    QAccessibleInterface* reader = Reader(combo);
    EXPECT_EQ(reader->role(), QAccessible::ComboBox);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Pay"));
    // The items are direct children of the combo box, with no list in between, and can be reached
    // without opening it.
    ASSERT_EQ(reader->childCount(), 3);
    QAccessibleInterface* hourly = reader->child(1);
    EXPECT_EQ(hourly->text(QAccessible::Name), QStringLiteral("hourly"));
    // A reader moves both up and down the tree, so the parent and the index must lead back to
    // where the child was found.
    EXPECT_EQ(hourly->parent(), reader);
    EXPECT_EQ(reader->indexOfChild(hourly), 1);
    EXPECT_FALSE(hourly->state().selected);

    DoAction(hourly, QAccessibleActionInterface::pressAction());
    win::test::ProcessEvents();
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1022 CBN_SELCHANGE"}));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    // The value of the combo box and the state of the item are read from interfaces obtained
    // before the choice, so they must follow the control and not keep what they first saw.
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("hourly"));
    EXPECT_TRUE(hourly->state().selected);

    // An item that is gone is no longer offered.
    SendMessageW(combo, CB_DELETESTRING, 2, 0);
    EXPECT_EQ(reader->childCount(), 2);
}

TEST_F(AccessibilityTest, APressReturnsBeforeTheMessageBoxItsCommandOpens) {
    // The message box opens inside the handling of WM_COMMAND. Were the command run directly from
    // the action, the reader's call would not return until the box had been answered.
    wintest::Behaviour() = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
            MessageBoxW(dialog, L"Delete the case?", L"Lexora", MB_YESNO | MB_ICONQUESTION);
        return message == WM_COMMAND;
    };
    HWND dialog = Open(kControlTemplate);
    // The boxes seen are counted from here on, so the record has to be empty before the first
    // press.
    win::test::ClearMessageBoxesSeen();
    for (QWidget* button :
         {static_cast<QWidget*>(static_cast<win::DialogWindow*>(dialog)->DoneButton()),
          GetDlgItem(dialog, 1010)->Widget()}) {
        DoAction(Reader(button), QAccessibleActionInterface::pressAction());
        // The reader has its answer before the command has run.
        EXPECT_TRUE(win::test::MessageBoxesSeen().empty());
        EXPECT_TRUE(SequenceIs({}));
        win::test::ProcessEvents();
        EXPECT_EQ(win::test::MessageBoxesSeen().size(), 1u);
        win::test::ClearMessageBoxesSeen();
        // Just the number of messages is compared, because the two buttons send different ids. The
        // record is then cleared by hand so that the second button also starts from nothing.
        EXPECT_EQ(wintest::Received().size(), 1u);
        wintest::Received().clear();
    }
}

// Depth first through the children a reader is given, as a reader walks the tree.
QAccessibleInterface* ReachedByReader(QAccessibleInterface* node, QAccessible::Role role,
                                      const QString& name) {
    // The starting node is tested too, before its children.
    if (node->role() == role && node->text(QAccessible::Name) == name)
        return node;
    // A child may come back null and is passed over. The first match ends the search, so siblings
    // after it are not visited.
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            if (QAccessibleInterface* found = ReachedByReader(child, role, name))
                return found;
    return nullptr;
}

const DialogItem kListItems[] = {
    {L"", 1001, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0,
     0, 160, 100},
    {L"Add", 1002, WC_BUTTONW, kButton, 1, 102, 38, 12},
};
const DialogTemplate kListTemplate = {
    L"Cases", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 120, 8, L"Tahoma", kListItems};

// A list's find field is in the tree a reader walks from the dialog: an editable text named as
// the dialog named it, focusable, with the focus when it opens; text a reader puts in through
// the editable text interface reaches the dialog as typing does.
TEST_F(AccessibilityTest, AListsFindFieldIsReachedAndTypedInByAReader) {
    HWND dialog = Open(kListTemplate);
    HWND list = GetDlgItem(dialog, 1001);
    InsertColumn(list, 0, L"Client", 100);
    // The text passed along becomes the accessible name by which the field is looked up below.
    SendMessageW(list, LVM_SHOWFINDFIELD, TRUE, reinterpret_cast<LPARAM>(L"Find"));
    win::test::ProcessEvents();
    // Messages from opening the dialog and showing the field are dropped, so the sequence below
    // holds nothing but the edits.
    wintest::Received().clear();

    QAccessibleInterface* field =
        ReachedByReader(ReaderOfDialog(dialog), QAccessible::EditableText, QStringLiteral("Find"));
    ASSERT_NE(field, nullptr) << "no editable text 'Find' below the dialog";
    EXPECT_TRUE(field->state().focusable);
    EXPECT_TRUE(field->state().focused);
    EXPECT_FALSE(field->state().invisible);
    QAccessibleInterface* above = field->parent();
    ASSERT_NE(above, nullptr);
    // The field must be found again from its parent, or a reader could arrive at it and be unable
    // to move on.
    EXPECT_EQ(above->child(above->indexOfChild(field)), field);
    ASSERT_NE(field->editableTextInterface(), nullptr);

    // The text goes from nothing to two letters, to two others, to empty and to x. Each step
    // brings exactly one notification with the text as it then stands; the replacement in
    // particular does not report an empty text halfway.
    field->editableTextInterface()->insertText(0, QStringLiteral("Жу"));
    field->editableTextInterface()->replaceText(0, 2, QStringLiteral("ив"));
    field->editableTextInterface()->deleteText(0, 2);
    field->setText(QAccessible::Value, QStringLiteral("x"));
    win::test::ProcessEvents();
    EXPECT_TRUE(SequenceIs(
        {"WM_NOTIFY 1001 LVN_FINDCHANGED \"Жу\"", "WM_NOTIFY 1001 LVN_FINDCHANGED \"ив\"",
         "WM_NOTIFY 1001 LVN_FINDCHANGED \"\"", "WM_NOTIFY 1001 LVN_FINDCHANGED \"x\""}));

    // Hidden by its dialog it empties without a word, and leaves the reader's tree.
    SendMessageW(list, LVM_SHOWFINDFIELD, FALSE, 0);
    win::test::ProcessEvents();
    EXPECT_TRUE(SequenceIs({}));
    QAccessibleInterface* hidden =
        ReachedByReader(ReaderOfDialog(dialog), QAccessible::EditableText, QStringLiteral("Find"));
    // Either form counts as having left the tree: the field is not reached at all, or it is
    // reached but marked as invisible.
    EXPECT_TRUE(hidden == nullptr || hidden->state().invisible);
}

// The fields a reader writes into: an edit field with a typing limit, an editable combo box
// (which keeps no limit), a multi-line field, and, without ES_AUTOHSCROLL, a combo box and an
// edit field that take no more than their width shows.
constexpr DWORD kDropDown = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
const DialogItem kFieldItems[] = {
    {L"Last name", -1, WC_STATICW, kLabel, 2, 2, 36, 8},
    {L"", 1040, WC_EDITW, kEdit, 40, 1, 80, 12},
    {L"First name", -1, WC_STATICW, kLabel, 2, 16, 36, 8},
    {L"", 1041, WC_COMBOBOXW, kDropDown | CBS_AUTOHSCROLL, 40, 15, 80, 60},
    {L"Note", -1, WC_STATICW, kLabel, 2, 30, 36, 8},
    {L"", 1042, WC_EDITW, ES_MULTILINE | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 40, 29, 80, 24},
    {L"Action", -1, WC_STATICW, kLabel, 2, 56, 36, 8},
    {L"", 1043, WC_COMBOBOXW, kDropDown, 40, 55, 40, 60},
    {L"Hours", -1, WC_STATICW, kLabel, 2, 70, 36, 8},
    {L"", 1044, WC_EDITW, ES_LEFT | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 40, 69, 30, 12},
};
const DialogTemplate kFieldTemplate = {
    L"Client", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 90, 8, L"Tahoma", kFieldItems};

// What a reader reads and writes for the control: the field itself, or a combo box's edit field.
QAccessibleInterface* TextOf(HWND control) {
    QAccessibleInterface* reader = Reader(control);
    if (reader->role() != QAccessible::ComboBox)
        return reader;
    for (int i = 0; i < reader->childCount(); ++i)
        if (QAccessibleInterface* child = reader->child(i))
            if (child->role() == QAccessible::EditableText)
                return child;
    return nullptr;
}

QString ReadText(QAccessibleInterface* field) {
    QAccessibleTextInterface* text = field->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

std::wstring WindowText(HWND control) {
    WCHAR text[300] = {};
    SendMessageW(control, WM_GETTEXT, 300, reinterpret_cast<LPARAM>(text));
    return text;
}

// The dialog heard of the change only as the keyboard tells it: once, or twice where the range
// replaced was deleted before the text was typed in; clears the record.
::testing::AssertionResult ToldAsTyping(const std::string& told) {
    const std::vector<std::string> got = wintest::Received();
    if (!got.empty() && got.size() <= 2 &&
        std::all_of(got.begin(), got.end(), [&](const std::string& line) { return line == told; }))
        return SequenceIs(got);
    return SequenceIs({told});
}

class FieldAccessibilityTest : public AccessibilityTest {
protected:
    HWND OpenFields() {
        HWND dialog = Open(kFieldTemplate);
        SendDlgItemMessageW(dialog, 1040, EM_LIMITTEXT, 10, 0);
        SendDlgItemMessageW(dialog, 1042, EM_LIMITTEXT, 10, 0);
        for (int combo : {1041, 1043})
            for (LPCWSTR item : {L"court", L"document preparation"})
                SendDlgItemMessageW(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        for (int id : {1040, 1041, 1042, 1043, 1044})
            SetDlgItemTextW(dialog, id, L"stored");
        win::test::ProcessEvents();
        wintest::Received().clear();
        return dialog;
    }
};

// A reader reads the text a field was given and writes into it through the editable text
// interface; each write reaches the dialog as typing does (EN_CHANGE, CBN_EDITCHANGE; a
// replacement as a deletion and then the typing), counts as the user's change (EM_GETMODIFY),
// and is held to the field's limit as typing holds it.
TEST_F(FieldAccessibilityTest, AReadersWritesActAsTypingInEveryField) {
    HWND dialog = OpenFields();
    const struct {
        int id;
        std::string change;
        std::wstring afterInsert; // "Жуков" followed by "ABCDEFGHIJ", as far as the field takes
    } fields[] = {
        {1040, "EN_CHANGE", L"ЖуковABCDE"},           // limit 10
        {1041, "CBN_EDITCHANGE", L"ЖуковABCDEFGHIJ"}, // a combo box keeps no limit
        {1042, "EN_CHANGE", L"ЖуковABCDE"},           // limit 10
    };
    for (const auto& [id, change, afterInsert] : fields) {
        SCOPED_TRACE(id);
        HWND control = GetDlgItem(dialog, id);
        QAccessibleInterface* field = TextOf(control);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->editableTextInterface(), nullptr);
        EXPECT_EQ(ReadText(field), QStringLiteral("stored"));
        EXPECT_EQ(field->text(QAccessible::Value), QStringLiteral("stored"));
        EXPECT_TRUE(field->state().editable);
        EXPECT_EQ(SendMessageW(control, EM_GETMODIFY, 0, 0), FALSE);

        const std::string told = "WM_COMMAND " + std::to_string(id) + " " + change;
        QAccessibleEditableTextInterface* edit = field->editableTextInterface();
        edit->replaceText(0, 6, QStringLiteral("Жуков"));
        EXPECT_TRUE(ToldAsTyping(told));
        EXPECT_EQ(SendMessageW(control, EM_GETMODIFY, 0, 0), TRUE);
        EXPECT_EQ(WindowText(control), L"Жуков");
        edit->insertText(5, QStringLiteral("ABCDEFGHIJ"));
        EXPECT_TRUE(SequenceIs({told}));
        EXPECT_EQ(WindowText(control), afterInsert);
        EXPECT_EQ(ReadText(field).toStdWString(), afterInsert);
        edit->deleteText(0, 2);
        EXPECT_TRUE(SequenceIs({told}));
        EXPECT_EQ(WindowText(control), afterInsert.substr(2));
        field->setText(QAccessible::Value, QStringLiteral("x"));
        EXPECT_TRUE(ToldAsTyping(told));
        EXPECT_EQ(WindowText(control), L"x");
    }
}

// Where typing stops at the limit or at the field's width, a reader's text is cut at the same
// place: the field holds what typing the same text gives, never more and never nothing.
TEST_F(FieldAccessibilityTest, AReadersTextIsCutWhereTypingStops) {
    const std::wstring longText(200, L'W');
    HWND dialog = OpenFields();
    const int ids[] = {1040, 1042, 1043, 1044};
    std::map<int, std::wstring> typed;
    for (int id : ids) {
        win::test::ReplaceText(GetDlgItem(dialog, id), longText);
        typed[id] = WindowText(GetDlgItem(dialog, id));
        SetDlgItemTextW(dialog, id, L"stored");
    }
    for (int id : ids) {
        SCOPED_TRACE(id);
        ASSERT_FALSE(typed[id].empty());
        ASSERT_LT(typed[id].size(), longText.size());
        QAccessibleInterface* field = TextOf(GetDlgItem(dialog, id));
        ASSERT_NE(field, nullptr);
        field->editableTextInterface()->replaceText(0, 6, QString::fromStdWString(longText));
        EXPECT_EQ(WindowText(GetDlgItem(dialog, id)), typed[id]);
    }
}

// Writing the text a field holds changes nothing, and tells the dialog nothing: a text longer
// than the field stays whole, still the stored one.
TEST_F(FieldAccessibilityTest, AReaderWritingTheTextAFieldHoldsChangesNothing) {
    HWND dialog = OpenFields();
    const std::wstring longer(30, L'Ж');
    for (int id : {1040, 1041}) {
        SCOPED_TRACE(id);
        HWND control = GetDlgItem(dialog, id);
        SetWindowTextW(control, longer.c_str());
        QAccessibleInterface* field = TextOf(control);
        ASSERT_NE(field, nullptr);
        field->editableTextInterface()->replaceText(0, 30, QString::fromStdWString(longer));
        field->setText(QAccessible::Value, QString::fromStdWString(longer));
        EXPECT_EQ(WindowText(control), longer);
        EXPECT_EQ(SendMessageW(control, EM_GETMODIFY, 0, 0), FALSE);
    }
    EXPECT_TRUE(SequenceIs({}));
}

// A field the keyboard cannot change takes nothing from a reader either.
TEST_F(FieldAccessibilityTest, AReadOnlyOrDisabledFieldTakesNoTextFromAReader) {
    HWND dialog = OpenFields();
    SendDlgItemMessageW(dialog, 1040, EM_SETREADONLY, TRUE, 0);
    EnableWindow(GetDlgItem(dialog, 1041), FALSE);
    for (int id : {1040, 1041}) {
        SCOPED_TRACE(id);
        QAccessibleInterface* field = TextOf(GetDlgItem(dialog, id));
        ASSERT_NE(field, nullptr);
        field->editableTextInterface()->replaceText(0, 6, QStringLiteral("changed"));
        field->setText(QAccessible::Value, QStringLiteral("changed"));
        EXPECT_EQ(WindowText(GetDlgItem(dialog, id)), L"stored");
        EXPECT_EQ(SendDlgItemMessageW(dialog, id, EM_GETMODIFY, 0, 0), FALSE);
    }
    EXPECT_TRUE(Reader(GetDlgItem(dialog, 1040))->state().readOnly);
    EXPECT_TRUE(SequenceIs({}));
}

// An editable combo box holds its edit field first, named as the combo box, then its items,
// each still chosen by a press; with an empty list the field is still there.
TEST_F(FieldAccessibilityTest, AnEditableComboBoxHoldsItsFieldAndItsItems) {
    HWND dialog = OpenFields();
    HWND combo = GetDlgItem(dialog, 1041);
    QAccessibleInterface* reader = Reader(combo);
    EXPECT_EQ(reader->role(), QAccessible::ComboBox);
    EXPECT_TRUE(reader->state().editable);
    ASSERT_EQ(reader->childCount(), 3);
    QAccessibleInterface* field = reader->child(0);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), QStringLiteral("First name"));
    EXPECT_EQ(field->parent(), reader);
    EXPECT_EQ(reader->indexOfChild(field), 0);
    EXPECT_EQ(reader->childAt(field->rect().center().x(), field->rect().center().y()), field);

    QAccessibleInterface* preparation = reader->child(2);
    ASSERT_NE(preparation, nullptr);
    EXPECT_EQ(preparation->text(QAccessible::Name), QStringLiteral("document preparation"));
    EXPECT_EQ(reader->indexOfChild(preparation), 2);
    DoAction(preparation, QAccessibleActionInterface::pressAction());
    win::test::ProcessEvents();
    EXPECT_TRUE(SequenceIs({"WM_COMMAND 1041 CBN_SELCHANGE"}));
    EXPECT_EQ(ReadText(field), QStringLiteral("document preparation"));
    EXPECT_EQ(WindowText(combo), L"document preparation");

    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(reader->childCount(), 1);
    EXPECT_EQ(reader->child(0), field);
    EXPECT_EQ(reader->child(1), nullptr);
}

// Where a reader finds a character is where the field shows it, also once it has scrolled.
TEST_F(FieldAccessibilityTest, ACharactersPlaceIsWhereTheFieldShowsIt) {
    HWND dialog = OpenFields();
    QAccessibleInterface* field = TextOf(GetDlgItem(dialog, 1041));
    ASSERT_NE(field, nullptr);
    field->setText(QAccessible::Value,
                   QStringLiteral("A name that runs well past the field's edge"));
    QAccessibleTextInterface* text = field->textInterface();
    for (int cursor : {0, text->characterCount()}) {
        text->setCursorPosition(cursor);
        const QRect shown = field->rect();
        int inside = 0;
        for (int offset = 0; offset < text->characterCount(); ++offset) {
            const QRect place = text->characterRect(offset);
            if (!shown.contains(place.center()))
                continue;
            ++inside;
            EXPECT_EQ(text->offsetAtPoint(place.center()), offset) << "cursor at " << cursor;
        }
        EXPECT_GT(inside, 5) << "cursor at " << cursor;
    }
}

// The procedure the link had before, kept at file scope because a window procedure is given no
// pointer to the test.
WNDPROC g_staticProc = nullptr;
std::vector<UINT> g_linkMessages;

// Notes the mouse button messages and passes everything on to the former procedure, so the control
// goes on working as before.
LRESULT CALLBACK LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
        g_linkMessages.push_back(message);
    return CallWindowProcW(g_staticProc, window, message, wParam, lParam);
}

TEST_F(AccessibilityTest, ALinkTakesTheFocusAndIsClickedByReturnSpaceAndItsAction) {
    HWND dialog = Open(kControlTemplate);
    HWND link = GetDlgItem(dialog, 1030);
    EXPECT_EQ(link->Widget()->focusPolicy(), Qt::NoFocus); // a plain static
    // The former procedure is stored before LinkProc is installed, because LinkProc calls through
    // it from the first message on.
    g_staticProc = reinterpret_cast<WNDPROC>(GetWindowLongW(link, GWL_WNDPROC));
    // Giving the static a procedure of its own is what makes it a link: no other property is
    // changed between the two checks of the focus policy.
    SetWindowLongW(link, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(LinkProc));
    g_linkMessages.clear();

    EXPECT_NE(link->Widget()->focusPolicy() & Qt::TabFocus, 0);
    QAccessibleInterface* reader = Reader(link);
    EXPECT_EQ(reader->role(), QAccessible::Link);
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("www.example.org"));
    EXPECT_TRUE(reader->state().focusable);

    win::test::PressKey(VK_RETURN, link);
    win::test::PressKey(VK_SPACE, link);
    DoAction(reader, QAccessibleActionInterface::pressAction());
    // Two keys with a press and a release each make 4. The click of the action is still waiting
    // and brings the total to 6 after the events have run.
    EXPECT_EQ(g_linkMessages.size(), 4u); // the action clicks once the event loop runs
    win::test::ProcessEvents();
    EXPECT_EQ(g_linkMessages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN,
                                                 WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_TRUE(SequenceIs({})); // Return clicked the link, not the dialog's OK

    // The change works in both directions: with the former procedure back, the control takes no
    // focus and is no longer a link. The interface is asked for anew below instead of using the
    // one from before.
    SetWindowLongW(link, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_staticProc));
    EXPECT_EQ(link->Widget()->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(Reader(link)->role(), QAccessible::Link);
}

} // namespace
