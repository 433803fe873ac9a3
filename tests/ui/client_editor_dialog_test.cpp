// The client editor driven as a user: what it shows for a new and a stored case, every field
// saved on OK, the company switch, the date check boxes, the figures after a sub-dialog and
// the saving before one.
#include "model/lawyer_info_record.h"
#include "model/pay_record.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/file_rows.h"
#include "tests/support/short_busy_wait.h"
#include "tests/ui/case_dialogs_fixture.h"
#include "ui/action_dialog.h"
#include "ui/client_editor_dialog.h"
#include "ui/pays_dialog.h"
#include "ui/resources.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Adds no set-up of its own, so each test starts with an empty case table and creates the cases it
// needs. What is on screen is checked inside the actions, while the window exists; what was saved
// is checked after RunOn, through a newly opened record or a query on the file.
class ClientEditorTest : public CaseDialogsTest {
protected:
    // Runs the editor on the case with the given user actions, which must end it.
    void RunOn(LONG idClient, std::function<void(HWND)> actions) {
        // Both records live on this stack frame and are handed over by pointer, which works
        // because the dialog has ended by the time ShowClientEditor returns.
        ClientRecord client(db(), idClient);
        LawyerInfoRecord lawyer(db());
        // Queued before the call below, which blocks until the dialog ends. An action queued but
        // never run fails the test in TearDown.
        win::test::OnNextDialog(std::move(actions));
        ShowClientEditor(nullptr, &client, &lawyer);
    }
};

TEST_F(ClientEditorTest, NewCaseShowsItsDefaults) {
    const LONG id = ClientRecord(db()).Id();
    RunOn(id, [](HWND editor) {
        EXPECT_TRUE(Checked(editor, IDC_EDITOR_STATUS));
        bool isSet = false;
        EXPECT_EQ(Today(), PickerDate(editor, IDC_EDITOR_DATE_CASE, &isSet));
        EXPECT_TRUE(isSet);
        for (int id : {IDC_EDITOR_LNAME, IDC_EDITOR_FNAME, IDC_EDITOR_MNAME, IDC_EDITOR_ACT,
                       IDC_EDITOR_INVESTIGATOR, IDC_EDITOR_JUDGE})
            EXPECT_EQ(L"", Text(editor, id)) << id;
        EXPECT_FALSE(Checked(editor, IDC_EDITOR_COMPANY));
        EXPECT_EQ(L"Last name", Text(editor, IDC_EDITOR_LNAME_LABEL));
        EXPECT_EQ(L"First name", Text(editor, IDC_EDITOR_FNAME_LABEL));
        EXPECT_EQ(L"Middle name", Text(editor, IDC_EDITOR_MNAME_LABEL));
        EXPECT_TRUE(Visible(editor, IDC_EDITOR_MNAME_LABEL));
        EXPECT_TRUE(Visible(editor, IDC_EDITOR_MNAME));
        for (int picker : {IDC_EDITOR_DATE_ARRESTED, IDC_EDITOR_DATE_DISCHARGED}) {
            EXPECT_EQ(Today(), PickerDate(editor, picker, &isSet)) << picker;
            EXPECT_FALSE(isSet) << picker;
        }
        EXPECT_EQ(L"gratuitous", Text(editor, IDC_EDITOR_PAYMENT));
        EXPECT_EQ(L"0 / 0", Text(editor, IDC_EDITOR_COUNTS));
        win::test::ClickDone(editor);
    });
}

TEST_F(ClientEditorTest, OkSavesEveryField) {
    const LONG id = ClientRecord(db()).Id();
    RunOn(id, [](HWND editor) {
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_STATUS));
        win::test::PickDate(GetDlgItem(editor, IDC_EDITOR_DATE_CASE), 2004, 6, 15);
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Ivanov");
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_FNAME), L"Petr");
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_MNAME), L"Sergeevich");
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_ACT), L"Theft of a bicycle");
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_INVESTIGATOR), L"District court");
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_JUDGE), L"Orlova");
        win::test::ClickMenuBarButton(editor, IDOK);
    });
    ClientRecord client(db(), id);
    EXPECT_FALSE(client.get_status());
    EXPECT_EQ(ShortDate(2004, 6, 15), client.get_date_case());
    EXPECT_STREQ(L"Ivanov", client.get_lname());
    EXPECT_STREQ(L"Petr", client.get_fname());
    EXPECT_STREQ(L"Sergeevich", client.get_mname());
    EXPECT_STREQ(L"Theft of a bicycle", client.get_act());
    EXPECT_FALSE(client.get_juvenile());
    EXPECT_STREQ(L"District court", client.get_investigator());
    EXPECT_STREQ(L"Orlova", client.get_judge());
}

// Another user's change made while the editor is open is never overwritten unseen. A field the
// user left as it was keeps the other's value; where both changed a field, the user is shown
// both values before anything is written and keeps the one chosen; fields only the user changed
// are saved as typed. The same holds for the flags and dates, and for Pays... which saves first.
TEST_F(ClientEditorTest, AnotherUsersChangeIsKeptOrChosenNeverOverwrittenUnseen) {
    struct Case {
        const char* name;
        bool userChangesJudge;
        int answer; // to the question, when asked
        const wchar_t* judge;
    };
    const Case cases[] = {
        {"only the other changed the judge", false, 0, L"Theirs"},
        {"both changed it, the user keeps theirs", true, IDNO, L"Theirs"},
        {"both changed it, the user keeps his", true, IDYES, L"Mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LONG id = 0;
        {
            ClientRecord client(db());
            client.set_judge(L"Before");
            client.set_lname(L"Ivanov");
            id = client.Id();
        }
        std::vector<std::wstring> questions;
        win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen& box) {
            questions.push_back(box.caption + L"|" + box.text);
            return c.answer;
        });
        RunOn(id, [&](HWND editor) {
            win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Petrov");
            if (c.userChangesJudge)
                win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_JUDGE), L"Mine");
            {
                ClientRecord other(db(), id); // another user, meanwhile
                other.set_judge(L"Theirs");
                other.set_arrested(true);
                other.set_date_arrested(ShortDate(2006, 5, 4).c_str());
            }
            win::test::ClickMenuBarButton(editor, IDOK);
        });
        ClientRecord client(db(), id);
        EXPECT_STREQ(L"Petrov", client.get_lname()) << "changed by the user alone";
        EXPECT_STREQ(c.judge, client.get_judge());
        EXPECT_TRUE(client.get_arrested()) << "changed by the other alone";
        EXPECT_EQ(ShortDate(2006, 5, 4), client.get_date_arrested());
        if (c.userChangesJudge) {
            ASSERT_EQ(1u, questions.size());
            EXPECT_NE(std::wstring::npos, questions[0].find(L"Changed by another user|"));
            EXPECT_NE(std::wstring::npos, questions[0].find(L"Judge"));
            EXPECT_NE(std::wstring::npos, questions[0].find(L"Yours: \"Mine\""));
            EXPECT_NE(std::wstring::npos, questions[0].find(L"Theirs: \"Theirs\""));
        } else {
            EXPECT_TRUE(questions.empty());
        }
    }
}

TEST_F(ClientEditorTest, ShowsAStoredCase) {
    const LONG id = AddCase(L"Acme", L"Director", L"kept", true);
    {
        ClientRecord client(db(), id);
        client.set_status(false);
        client.set_act(L"Contract dispute");
        client.set_arrested(true);
        client.set_date_arrested(ShortDate(2003, 4, 5).c_str());
        client.set_date_discharged(ShortDate(2003, 9, 1).c_str());
        client.set_judge(L"Orlova");
        client.set_pay_type(MinimumWagePercent);
    }
    AddAction(id, ShortDate(2003, 5, 1).c_str(), L"court", true);
    AddAction(id, ShortDate(2003, 5, 2).c_str(), L"court", false);
    AddAction(id, ShortDate(2003, 5, 3).c_str(), L"court", true);
    RunOn(id, [](HWND editor) {
        EXPECT_FALSE(Checked(editor, IDC_EDITOR_STATUS));
        EXPECT_TRUE(Checked(editor, IDC_EDITOR_COMPANY));
        EXPECT_EQ(L"Acme", Text(editor, IDC_EDITOR_LNAME));
        EXPECT_EQ(L"Director", Text(editor, IDC_EDITOR_FNAME));
        EXPECT_EQ(L"Contract dispute", Text(editor, IDC_EDITOR_ACT));
        bool isSet = false;
        EXPECT_EQ(ShortDate(2003, 4, 5), PickerDate(editor, IDC_EDITOR_DATE_ARRESTED, &isSet));
        EXPECT_TRUE(isSet);
        EXPECT_EQ(ShortDate(2003, 9, 1), PickerDate(editor, IDC_EDITOR_DATE_DISCHARGED, &isSet));
        EXPECT_FALSE(isSet);
        EXPECT_EQ(L"Orlova", Text(editor, IDC_EDITOR_JUDGE));
        EXPECT_EQ(L"", Text(editor, IDC_EDITOR_PAYMENT)); // the minimum-wage arrangement
        EXPECT_EQ(L"2 / 3", Text(editor, IDC_EDITOR_COUNTS));
        win::test::ClickDone(editor);
    });
}

// The payment field by the case's arrangement and payments.
TEST_F(ClientEditorTest, PaymentFieldFollowsTheArrangement) {
    struct Case {
        LONG payType;
        double agreement;
        double paid;
        const wchar_t* shown;
    };
    for (const Case& c :
         {Case{MinimumWagePercent, 0, 0, L""}, Case{Gratuitous, 0, 10, L"gratuitous"},
          Case{Fixed, 100, 0, L"not paid"}, Case{Fixed, 100, 40, L"partiable paid"},
          Case{Fixed, 100, 100, L"paid"}, Case{Fixed, 100, 150, L"overpaid"}}) {
        const LONG id = AddCase();
        {
            ClientRecord client(db(), id);
            client.set_pay_type(c.payType);
            client.set_pay_agreement(c.agreement);
        }
        if (c.paid > 0)
            PayRecord(db(), id).set_amount(c.paid);
        RunOn(id, [&c](HWND editor) {
            EXPECT_EQ(c.shown, Text(editor, IDC_EDITOR_PAYMENT)) << c.payType << " " << c.paid;
            win::test::ClickDone(editor);
        });
    }
}

TEST_F(ClientEditorTest, CompanySwitchRelabelsAndHidesTheMiddleNameWhichIsStillSaved) {
    const LONG id = AddCase();
    RunOn(id, [](HWND editor) {
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_MNAME), L"Sergeevich");
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_COMPANY));
        EXPECT_EQ(L"Name company", Text(editor, IDC_EDITOR_LNAME_LABEL));
        EXPECT_EQ(L"Custom", Text(editor, IDC_EDITOR_FNAME_LABEL));
        EXPECT_FALSE(Visible(editor, IDC_EDITOR_MNAME_LABEL));
        EXPECT_FALSE(Visible(editor, IDC_EDITOR_MNAME));

        win::test::Click(GetDlgItem(editor, IDC_EDITOR_COMPANY));
        EXPECT_EQ(L"Last name", Text(editor, IDC_EDITOR_LNAME_LABEL));
        EXPECT_EQ(L"First name", Text(editor, IDC_EDITOR_FNAME_LABEL));
        EXPECT_TRUE(Visible(editor, IDC_EDITOR_MNAME_LABEL));
        EXPECT_TRUE(Visible(editor, IDC_EDITOR_MNAME));

        win::test::Click(GetDlgItem(editor, IDC_EDITOR_COMPANY));
        win::test::ClickDone(editor);
    });
    ClientRecord client(db(), id);
    EXPECT_TRUE(client.get_juvenile());
    EXPECT_STREQ(L"Sergeevich", client.get_mname());
}

// A company case opens with the company labels.
TEST_F(ClientEditorTest, CompanyCaseOpensWithTheCompanyLabels) {
    const LONG id = AddCase(L"Acme", L"", L"", true);
    RunOn(id, [](HWND editor) {
        EXPECT_EQ(L"Name company", Text(editor, IDC_EDITOR_LNAME_LABEL));
        EXPECT_EQ(L"Custom", Text(editor, IDC_EDITOR_FNAME_LABEL));
        EXPECT_FALSE(Visible(editor, IDC_EDITOR_MNAME));
        win::test::ClickDone(editor);
    });
}

// "Begun" and "Ended": the check box says whether the date counts; a date is stored either way.
TEST_F(ClientEditorTest, BegunAndEndedCheckBoxesStoreTheirFlagsAndADate) {
    const LONG id = AddCase();
    RunOn(id, [](HWND editor) {
        win::test::SetPickerChecked(GetDlgItem(editor, IDC_EDITOR_DATE_ARRESTED), true);
        win::test::PickDate(GetDlgItem(editor, IDC_EDITOR_DATE_ARRESTED), 2005, 1, 20);
        win::test::ClickDone(editor);
    });
    {
        ClientRecord client(db(), id);
        EXPECT_TRUE(client.get_arrested());
        EXPECT_EQ(ShortDate(2005, 1, 20), client.get_date_arrested());
        EXPECT_FALSE(client.get_discharged());
        EXPECT_EQ(Today(), client.get_date_discharged());
    }
    RunOn(id, [](HWND editor) {
        win::test::SetPickerChecked(GetDlgItem(editor, IDC_EDITOR_DATE_ARRESTED), false);
        win::test::SetPickerChecked(GetDlgItem(editor, IDC_EDITOR_DATE_DISCHARGED), true);
        win::test::ClickDone(editor);
    });
    ClientRecord client(db(), id);
    EXPECT_FALSE(client.get_arrested());
    EXPECT_FALSE(std::wstring(client.get_date_arrested()).empty());
    EXPECT_TRUE(client.get_discharged());
    EXPECT_EQ(Today(), client.get_date_discharged());
}

// Dates stored by another tool that are no date (unreadable, or empty) show as a stand-in;
// OK keeps them unless the user sets the date.
TEST_F(ClientEditorTest, StoredDatesThatAreNoDateStayUnlessTheUserSetsThem) {
    const LONG id = AddCase();
    const std::string path = folder_.File("vadex.cdb");
    const auto store = [&] {
        ExecFile(path, "update Client set date_case = 'when?', date_arrested = '', "
                       "date_discharged = '2005-13-45' where id_client = " +
                           std::to_string(id));
    };
    const auto stored = [&](const char* column) {
        return QueryFile(path, std::string("select quote(") + column +
                                   ") from Client where id_client = " + std::to_string(id));
    };
    store();
    RunOn(id, [](HWND editor) { win::test::ClickDone(editor); });
    EXPECT_EQ(stored("date_case"), "'when?'");
    EXPECT_EQ(stored("date_arrested"), "''");
    EXPECT_EQ(stored("date_discharged"), "'2005-13-45'");

    RunOn(id, [](HWND editor) {
        win::test::PickDate(GetDlgItem(editor, IDC_EDITOR_DATE_CASE), 2006, 3, 4);
        win::test::ClickDone(editor);
    });
    EXPECT_EQ(stored("date_case"), "'2006-03-04'");
    EXPECT_EQ(stored("date_arrested"), "''");
}

// Texts stored by another tool with bytes that are not UTF-8 come back byte for byte from an
// OK that did not touch them (they were written back with U+FFFD in place of those bytes).
TEST_F(ClientEditorTest, TextsWithBytesThatAreNotUtf8StayByteForByte) {
    const LONG id = AddCase();
    const std::string path = folder_.File("vadex.cdb");
    // FF can never occur in UTF-8, and E2 82 begins a three-byte character that the following EF
    // cuts short. Valid characters stand around the broken bytes, so the test also catches a save
    // that repairs only part of the text.
    ExecFile(path, "update Client set lname = cast(x'4aff6f' as text), judge = cast(x'c3a9e282' "
                   "|| x'ef9e80' as text) where id_client = " +
                       std::to_string(id));
    // Compared as hex digits, so that no text decoding on the way back can hide a changed byte.
    // hex() writes capitals, hence the capitals expected below.
    const auto bytes = [&](const char* column) {
        return QueryFile(path, std::string("select hex(") + column +
                                   ") from Client where id_client = " + std::to_string(id));
    };
    RunOn(id, [](HWND editor) { win::test::ClickDone(editor); });
    EXPECT_EQ(bytes("lname"), "4AFF6F");
    EXPECT_EQ(bytes("judge"), "C3A9E282EF9E80");
}

TEST_F(ClientEditorTest, NamesAreCutToTheirColumns) {
    const LONG id = AddCase();
    RunOn(id, [](HWND editor) {
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_LNAME), std::wstring(45, L'l'));
        EXPECT_EQ(39u, Text(editor, IDC_EDITOR_LNAME).size()); // typing stops at the limit
        // The first name is a combo box: the limit does not reach it, the save cuts.
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_FNAME), std::wstring(45, L'f'));
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_ACT), std::wstring(75, L'a'));
        EXPECT_EQ(69u, Text(editor, IDC_EDITOR_ACT).size());
        win::test::ClickDone(editor);
    });
    ClientRecord client(db(), id);
    EXPECT_EQ(std::wstring(39, L'l'), client.get_lname());
    EXPECT_EQ(std::wstring(39, L'f'), client.get_fname());
    EXPECT_EQ(std::wstring(69, L'a'), client.get_act());
}

// What was typed before a "..." is in the file while the sub-dialog is open, and the counts
// follow what was done there.
TEST_F(ClientEditorTest, CaseManagementButtonSavesFirstAndRefreshesTheCounts) {
    const LONG id = AddCase();
    RunOn(id, [this, id](HWND editor) {
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Petrova");
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_COMPANY));
        win::test::OnNextDialog([this, id](HWND management) {
            ClientRecord stored(db(), id);
            EXPECT_STREQ(L"Petrova", stored.get_lname());
            EXPECT_TRUE(stored.get_juvenile());
            win::test::OnNextDialog([](HWND action) { win::test::ClickDone(action); });
            win::test::Click(GetDlgItem(management, IDC_ADD));
            win::test::OnNextDialog([](HWND action) {
                win::test::Click(GetDlgItem(action, IDC_ACTION_BILLABLE));
                win::test::ClickDone(action);
            });
            win::test::Click(GetDlgItem(management, IDC_ADD));
            win::test::ClickDone(management);
        });
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_CASE_MANAGEMENT));
        EXPECT_EQ(L"1 / 2", Text(editor, IDC_EDITOR_COUNTS));
        EXPECT_EQ(L"Petrova", Text(editor, IDC_EDITOR_LNAME));
        win::test::ClickDone(editor);
    });
}

// A fixed fee set in the Pays dialog equal to what was already paid shows "paid" as soon as
// the Pays dialog returns.
TEST_F(ClientEditorTest, PaysButtonSavesFirstAndRefreshesThePaymentText) {
    const LONG id = AddCase();
    PayRecord(db(), id).set_amount(250);
    RunOn(id, [this, id](HWND editor) {
        EXPECT_EQ(L"gratuitous", Text(editor, IDC_EDITOR_PAYMENT));
        win::test::TypeText(GetDlgItem(editor, IDC_EDITOR_ACT), L"Fraud");
        win::test::OnNextDialog([this, id](HWND pays) {
            EXPECT_STREQ(L"Fraud", ClientRecord(db(), id).get_act());
            win::test::ChooseComboItem(GetDlgItem(pays, IDC_PAYS_PAY_TYPE), Fixed - 1);
            win::test::ReplaceText(GetDlgItem(pays, IDC_PAYS_RATE), L"250");
            win::test::ClickDone(pays);
        });
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_PAYS));
        EXPECT_EQ(L"paid", Text(editor, IDC_EDITOR_PAYMENT));
        win::test::ClickDone(editor);
    });
    EXPECT_EQ(Fixed, ClientRecord(db(), id).get_pay_type());
}

// The editor's input panel follows the focus of its text fields, the first-name combo box
// included; the company check box reports a command the editor acts on.
TEST_F(ClientEditorTest, CommandsTheEditorReceives) {
    const LONG id = AddCase();
    MessageRecorder::Seen().clear();
    RunOn(id, [](HWND editor) {
        MessageRecorder::Attach(editor);
        win::test::Focus(GetDlgItem(editor, IDC_EDITOR_LNAME));
        win::test::Focus(GetDlgItem(editor, IDC_EDITOR_FNAME));
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_COMPANY));
        win::test::ClickDone(editor);
    });
    const std::vector<std::string> expected = {
        "WM_COMMAND 1005 EN_SETFOCUS",  "WM_COMMAND 1005 EN_KILLFOCUS",
        "WM_COMMAND 1006 CBN_SETFOCUS", "WM_COMMAND 1006 CBN_KILLFOCUS",
        "WM_COMMAND 1009 BN_CLICKED",   "WM_COMMAND 1",
    };
    EXPECT_EQ(expected, MessageRecorder::Filtered({"WM_COMMAND"}))
        << testing::PrintToString(MessageRecorder::Seen());
}

// OK while another program holds the file: the one message names the fields the user changed,
// and only those (the editor writes every field, the status first).
TEST_F(ClientEditorTest, OkOnAHeldFileNamesTheFieldsTheUserChanged) {
    const ShortBusyWait wait;
    const LONG id = AddCase(L"Smith");
    struct Case {
        const char* name;
        std::function<void(HWND)> change;
        const char* told; // the start of the message; none when nothing is to be told
    };
    const Case cases[] = {
        {"nothing changed", [](HWND) {}, nullptr},
        {"last name",
         [](HWND editor) {
             win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Smyth");
         },
         "The field \"lname\" of Client 0 was not saved"},
        {"last name and judge",
         [](HWND editor) {
             win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Smyth");
             win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_JUDGE), L"Judge Dredd");
         },
         "The fields \"lname\" and \"judge\" of Client 0 were not saved"},
        {"status", [](HWND editor) { win::test::Click(GetDlgItem(editor, IDC_EDITOR_STATUS)); },
         "The field \"status\" of Client 0 was not saved"},
    };
    const std::string path = folder_.File("vadex.cdb");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        win::test::ClearMessageBoxesSeen();
        const std::string before = FileRows(path, {"Client"});
        RunOn(id, [&](HWND editor) {
            c.change(editor);
            FileHolder holder(path, "begin immediate");
            win::test::ClickDone(editor);
        });
        EXPECT_EQ(before, FileRows(path, {"Client"}));
        const auto boxes = win::test::MessageBoxesSeen();
        if (!c.told) {
            EXPECT_EQ(0u, boxes.size());
            continue;
        }
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(L"Not saved", boxes[0].caption);
        EXPECT_EQ(0u, boxes[0].text.rfind(ole::FromUtf8(c.told), 0)) << ole::ToUtf8(boxes[0].text);
    }
}

// Another program deletes the case while its editor is open, after the Pays dialog has saved
// the editor's fields, and inserts a case that takes over its row id: OK writes nothing into
// that case, and says that the edited case was deleted.
TEST_F(ClientEditorTest, OkAfterAnotherProgramReplacedTheCaseWritesNothingAndSaysSo) {
    const LONG id = AddCase(L"Smith");
    const std::string path = folder_.File("vadex.cdb");
    std::string replaced;
    win::test::ClearMessageBoxesSeen();
    RunOn(id, [&](HWND editor) {
        win::test::OnNextDialog([](HWND pays) { win::test::ClickDone(pays); });
        win::test::Click(GetDlgItem(editor, IDC_EDITOR_PAYS));
        ExecFile(path, "delete from Client where id_client = " + std::to_string(id) +
                           "; insert into Client (id_client, lname) values (7, 'Other')");
        ASSERT_EQ("7", QueryFile(path, "select id_client from Client where rowid = 1"));
        replaced = FileRows(path, {"Client"});
        win::test::ReplaceText(GetDlgItem(editor, IDC_EDITOR_LNAME), L"Smyth");
        win::test::ClickDone(editor);
    });
    EXPECT_EQ(replaced, FileRows(path, {"Client"}));
    const auto boxes = win::test::MessageBoxesSeen();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Not saved", boxes[0].caption);
    EXPECT_EQ(L"The changes to the case (Client 0) were not saved in the database file: another "
              L"program has deleted the case from the file.\nNothing was written in its place. "
              L"Close this window to see what the file holds now.",
              boxes[0].text);
}

} // namespace
