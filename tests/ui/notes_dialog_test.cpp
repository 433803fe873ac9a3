// The Notes dialog, opened from the client editor: the note is written when the Notes dialog
// is left, keeps its line breaks, stops at 199 characters, and the editor leaves it alone.
#include "model/lawyer_info_record.h"
#include "tests/ui/case_dialogs_fixture.h"
#include "ui/client_editor_dialog.h"
#include "ui/notes_dialog.h"

namespace {

using NotesTest = CaseDialogsTest;

TEST_F(NotesTest, NoteIsWrittenWhenTheNotesDialogIsLeftAndKeepsItsLineBreaks) {
    const LONG id = AddCase(L"Smith");
    ClientRecord(db(), id).set_note(L"tel. 555-0100");
    ClientRecord client(db(), id);
    LawyerInfoRecord lawyer(db());
    win::test::OnNextDialog([this, id](HWND editor) {
        win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Smythe");
        win::test::OnNextDialog([](HWND notes) {
            EXPECT_EQ(L"Notes", win::test::ProgramWindowTitle());
            EXPECT_EQ(L"tel. 555-0100", Text(notes, IDC_NOTES_TEXT));
            win::test::TypeText(GetDlgItem(notes, IDC_NOTES_TEXT), L", evenings");
            win::test::PressKey(VK_RETURN);
            win::test::TypeText(GetDlgItem(notes, IDC_NOTES_TEXT), L"Lenina 5");
            win::test::ClickDone(notes);
        });
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_NOTES));
        // Written at once; the editor saved nothing before it.
        ClientRecord stored(db(), id);
        const std::wstring note = stored.get_note();
        EXPECT_EQ(0u, note.find(L"tel. 555-0100, evenings"));
        EXPECT_NE(std::wstring::npos, note.find(L'\n'));
        EXPECT_NE(std::wstring::npos, note.find(L"Lenina 5"));
        EXPECT_STREQ(L"Smith", stored.get_lname());
        // Changed behind the editor's back: the editor's OK must not write the note again.
        stored.set_note(L"changed elsewhere");
        win::test::ClickDone(editor);
    });
    ShowClientEditor(nullptr, &client, &lawyer);
    ClientRecord stored(db(), id);
    EXPECT_STREQ(L"changed elsewhere", stored.get_note());
    EXPECT_STREQ(L"Smythe", stored.get_lname());
}

TEST_F(NotesTest, NoteStopsAt199Characters) {
    const LONG id = AddCase();
    ClientRecord client(db(), id);
    LawyerInfoRecord lawyer(db());
    win::test::OnNextDialog([](HWND editor) {
        win::test::OnNextDialog([](HWND notes) {
            win::test::TypeText(GetDlgItem(notes, IDC_NOTES_TEXT), std::wstring(205, L'x'));
            EXPECT_EQ(199u, Text(notes, IDC_NOTES_TEXT).size());
            win::test::ClickMenuBarButton(notes, IDOK);
        });
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_NOTES));
        win::test::ClickDone(editor);
    });
    ShowClientEditor(nullptr, &client, &lawyer);
    EXPECT_EQ(std::wstring(199, L'x'), ClientRecord(db(), id).get_note());
}

// The note from the keyboard alone: Return makes a new line, Tab and Shift+Tab leave the
// field (typing no tab), and Escape leaves the dialog as its OK, writing the note.
TEST_F(NotesTest, TheNoteIsTypedAndLeftWithTheKeyboardAlone) {
    const LONG id = AddCase();
    ClientRecord client(db(), id);
    LawyerInfoRecord lawyer(db());
    win::test::OnNextDialog([](HWND editor) {
        win::test::OnNextDialog([](HWND notes) {
            HWND note = GetDlgItem(notes, IDC_NOTES_TEXT);
            win::test::TypeText(note, L"first");
            win::test::PressKey(VK_RETURN);
            win::test::TypeText(note, L"second");
            win::test::PressKey(VK_TAB);
            EXPECT_NE(note, GetFocus());
            win::test::Focus(note);
            win::test::PressKey(VK_TAB, nullptr, true);
            EXPECT_NE(note, GetFocus());
            EXPECT_EQ(L"first\r\nsecond", Text(notes, IDC_NOTES_TEXT));
            win::test::PressKey(VK_ESCAPE, note);
            EndDialog(notes, 0); // left open by Escape, it would end here without writing
        });
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_NOTES));
        win::test::ClickDone(editor);
    });
    ShowClientEditor(nullptr, &client, &lawyer);
    EXPECT_STREQ(L"first\r\nsecond", ClientRecord(db(), id).get_note());
}

} // namespace
