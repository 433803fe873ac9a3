// OK in each dialog that saves a record while another program holds the file: the dialog
// writes every field, and the one message names the two fields the user changed, and only
// those.
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "tests/support/file_holder.h"
#include "tests/support/short_busy_wait.h"
#include "tests/ui/pays_fixture.h"
#include "ui/action_dialog.h"
#include "ui/lawyer_info_sheet.h"
#include "ui/pay_entry_dialog.h"
#include "ui/pays_dialog.h"

namespace {

using OkOnAHeldFile = MoneyDialogsTest;

// Four dialogs share one database, and each case goes through the same path: show opens the
// dialog, change edits two of its fields, a second connection takes the file, and OK then fails
// with a single message. The records are made inside show, so they are opened before the file is
// held.
TEST_F(OkOnAHeldFile, EachDialogNamesTheFieldsTheUserChanged) {
    const ShortBusyWait wait;
    const LONG idClient = AddCase(Fixed, 10);
    const LONG idPay = AddPay(idClient, 5, L"2024-01-10");
    const LONG idAction = AddAction(idClient, true, 2);
    Database* database = db();
    struct Case {
        const char* name;
        // Shows the dialog on its record; the dialog then runs the actions.
        std::function<void()> show;
        // Runs before the file is held, so the edits themselves meet no lock and only the saving
        // by OK does.
        std::function<void(HWND)> change;
        // The part of the message that differs between dialogs; the check below adds the title
        // before it and the shared reason after it.
        std::wstring told;
    };
    const Case cases[] = {
        {"pays",
         [&] {
             ClientRecord client(database, idClient);
             LawyerInfoRecord lawyer(database);
             ShowPaysDialog(nullptr, &client, &lawyer);
         },
         [](HWND dialog) {
             win::test::ChooseComboItem(GetDlgItem(dialog, IDC_PAYS_CURRENCY), EURO);
             win::test::SetPickerChecked(GetDlgItem(dialog, IDC_PAYS_NOTICE_DATE), true);
         },
         L"The fields \"currency\" and \"pay_notice_pass\" of Client " + std::to_wstring(idClient) +
             L" were not saved"},
        {"pay entry",
         [&] {
             PayRecord pay(database, idClient, idPay);
             ShowPayEntryDialog(nullptr, &pay);
         },
         [](HWND dialog) {
             win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_NUMBER), L"12");
             win::test::ReplaceText(GetDlgItem(dialog, IDC_PAY_ENTRY_AMOUNT), L"99.5");
         },
         L"The fields \"n\" and \"amount\" of Pay " + std::to_wstring(idPay) + L" were not saved"},
        {"action",
         [&] {
             WorkDayRecord action(database, idClient, idAction);
             ShowActionDialog(nullptr, &action);
         },
         [](HWND dialog) {
             win::test::ReplaceText(GetDlgItem(dialog, IDC_ACTION_TEXT), L"Hearing");
             win::test::ReplaceText(GetDlgItem(dialog, IDC_ACTION_HOURS), L"5");
         },
         L"The fields \"action\" and \"hours\" of WorkDay " + std::to_wstring(idAction) +
             L" were not saved"},
        {"lawyer sheet",
         [&] {
             LawyerInfoRecord lawyer(database);
             ShowLawyerInfoSheet(nullptr, &lawyer);
         },
         [](HWND sheet) {
             // The page comes to the front first, because the name fields are children of the page
             // and would not be found on the sheet itself.
             win::test::SelectSheetPage(sheet, 0);
             HWND page = CurrentPage(sheet);
             win::test::ReplaceText(GetDlgItem(page, IDC_LAWYER_LNAME), L"Ivanov");
             win::test::ReplaceText(GetDlgItem(page, IDC_LAWYER_FNAME), L"Ivan");
         },
         L"The fields \"lname\" and \"fname\" of LawyerInfo 1 were not saved"},
    };
    const std::string path = folder_.File("vadex.cdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the previous case's message, so the count of one below belongs to this case
        // alone.
        win::test::ClearMessageBoxesSeen();
        // Queued before show, which returns only after the dialog has ended.
        OnNextDialog([&](HWND dialog) {
            c.change(dialog);
            // In SQLite, begin immediate takes the write lock at once while reading stays
            // possible. The holder lives to the end of this lambda, so it still holds the file
            // when OK is pressed.
            FileHolder holder(path, "begin immediate");
            win::test::ClickDone(dialog);
        });
        c.show();
        const std::vector<std::wstring> seen = MessagesSeen();
        // A fatal check, since seen[0] is read next.
        ASSERT_EQ(1u, seen.size());
        // rfind with position 0 matches only at the start, so this compares a prefix and leaves
        // the wording after "Another program" open.
        EXPECT_EQ(0u, seen[0].rfind(L"Not saved|" + c.told +
                                        L" in the database file: database "
                                        L"is locked.\nAnother program",
                                    0))
            << ole::ToUtf8(seen[0]);
    }
}

} // namespace
