// File > "Export..." driven through the case list, and the file read back with Python's csv
// module: every case with its figures, hostile texts intact and never taken for formulas.
#include "app/case_list.h"
#include "app/startup.h"
#include "model/amount_due.h"
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "model/pay_record.h"
#include "model/payment_text.h"
#include "model/work_day_record.h"
#include "platform/adoce/engine.h"
#include "platform/win/commdlg.h"
#include "platform/win/progress.h"
#include "platform/win_test/test_hook.h"
#include "storage/database.h"
#include "tests/support/another_program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "ui/dialog_helpers.h"
#include "ui/resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// Python's csv module reads the file; each field comes back as the hex of its UTF-8 bytes,
// fields separated by '|', so that no text can be mistaken for a separator on the way.
constexpr char kReader[] =
    "import csv, sys\n"
    "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
    "    for row in csv.reader(f, strict=True):\n"
    "        print('|'.join(field.encode('utf-8').hex() for field in row))\n";

// Takes two hex digits at a time, so "4a6f" gives the two bytes of "Jo" and an empty string gives
// an empty one. The loop stops before a lone last digit, and std::stoi throws on text that is not
// hex.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The rows as a real CSV parser reads them; empty when python3 failed.
std::vector<Row> ParseWithPython(const std::string& folder, const std::string& csv) {
    // The script is left in the folder it is given, so a test that lists that folder must do so
    // before any parse there.
    const std::string script = folder + "/read_csv.py";
    WriteAll(script, kReader);
    std::vector<Row> rows;
    FILE* out = ::popen(("python3 '" + script + "' '" + csv + "'").c_str(), "r");
    if (!out)
        return rows;
    // The whole output is collected before it is split, because a read of 4096 bytes can end in
    // the middle of a row.
    std::string text;
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, got);
    // A non-zero status covers a Python exception, such as a strict-mode CSV error or bytes that
    // are not UTF-8. Rows printed before the failure are dropped, so half a file is never compared
    // as if it were whole.
    if (::pclose(out) != 0)
        return {};
    std::size_t start = 0;
    while (start < text.size()) {
        // When no line break is left, end is npos and the count is far too large; substr cuts it
        // to the rest of the text. The same holds for bar below.
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        Row row;
        std::size_t field = 0;
        // Runs once more than there are bars, so empty fields keep their place: "4a||6f" gives
        // "J", "" and "o", and a line with nothing on it gives one empty field.
        for (;;) {
            const std::size_t bar = line.find('|', field);
            row.push_back(FromHex(line.substr(field, bar - field)));
            if (bar == std::string::npos)
                break;
            field = bar + 1;
        }
        rows.push_back(row);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return rows;
}

// Gives each test its own database file in its own folder. The case list dialog is handed no
// database when it is run, so g_database has to point at this one before Export is called. The Add
// helpers write through the same pointer, and Export then drives the real dialog from menu click
// to closing message.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::test::Reset();
        database_ = std::make_unique<Database>(folder_.WideFile("vadex.cdb").c_str());
        g_database = database_.get();
    }
    // The global pointer is cleared before the object it points to is destroyed, and the
    // connections are closed while folder_, which lives as long as the fixture, still exists.
    void TearDown() override {
        win::test::StopAnsweringFileDialogs();
        win::test::Reset();
        g_database = nullptr;
        database_.reset();
        adoce::Connection::CloseAll();
    }

    // The day is in March 2024 and decides where the case stands in the export. Company, in work,
    // currency and minimum wage share are not set, so the rows expected for such a case show the
    // defaults of a new record: "no", "yes", "USD" and "0.25".
    LONG AddCase(int day, LPCWSTR lname, LPCWSTR fname, LPCWSTR mname, LPCWSTR act, LONG payType,
                 double rate) {
        ClientRecord client(g_database);
        client.set_date_case(ole::FormatShortDate(2024, 3, day).c_str());
        client.set_lname(lname);
        client.set_fname(fname);
        client.set_mname(mname);
        client.set_act(act);
        client.set_pay_type(payType);
        client.set_pay_agreement(rate);
        return client.Id();
    }
    // Sets no date, text or note; a test that compares the actions row by row has to make its own
    // records.
    void AddAction(LONG client, bool billable, LONG hours) {
        WorkDayRecord action(g_database, client);
        action.set_count(billable);
        action.set_hours(hours);
    }
    void AddPayment(LONG client, double amount) {
        PayRecord payment(g_database, client);
        payment.set_amount(amount);
    }

    // Runs File > Export... answering the file dialog with path; answers the message shown.
    std::wstring Export(const std::string& path) {
        std::wstring message;
        // The handler takes its own copy of path because it stays installed after Export returns,
        // until TearDown or the next Export. It also checks that the dialog is one for saving and
        // that the proposed name holds "/vadex-" and ends in ".csv".
        win::test::AnswerFileDialogs([path](const win::test::FileDialogSeen& seen) {
            EXPECT_TRUE(seen.save);
            EXPECT_NE(std::wstring::npos, seen.proposed.find(L"/vadex-"));
            EXPECT_EQ(L".csv", seen.proposed.substr(seen.proposed.size() - 4));
            return ole::WidePathFromNative(path);
        });
        // Messages from an earlier Export in the same test are dropped, so the last box read below
        // belongs to this run.
        win::test::ClearMessageBoxesSeen();
        // Has to be set up before RunDialog, which returns only when the dialog has closed. The
        // exit click is what closes it; without it the test would hang.
        win::test::OnNextDialog([](HWND window) {
            win::test::ClickMenuItem(window, IDM_EXPORT);
            win::test::ClickMenuItem(window, IDM_EXIT);
        });
        RunDialog(nullptr, IDD_CASE_LIST, CaseListDialogProc);
        const auto boxes = win::test::MessageBoxesSeen();
        // The last box is taken because a question about replacing files can come before the one
        // that tells the result. No box at all gives an empty string.
        return boxes.empty() ? L"" : boxes.back().text;
    }

    TempFolder folder_;
    std::unique_ptr<Database> database_;
};

// Every case in date order with its figures; texts with quotes, commas, line breaks and
// formula starts come back as they are stored, the formula starts behind an apostrophe.
TEST_F(ExportTest, ARealCsvParserReadsBackEveryCaseAndEveryHostileText) {
    // Due: 3 + 4 = 7 billable hours at 12.50 make 87.50; the 10 hours that are not billable add
    // neither hours nor a day. Received: 10.25 + 20 = 30.25, which leaves 57.25.
    const LONG hourly = AddCase(1, L"He said \"hi\", then left", L"=SUM(A1:A2)", L"+1",
                                L"line 1\nline 2\r\nline 3", Hourly, 12.5);
    AddAction(hourly, true, 3);
    AddAction(hourly, true, 4);
    AddAction(hourly, false, 10);
    AddPayment(hourly, 10.25);
    AddPayment(hourly, 20);
    // A fixed fee is due with no actions at all, and a payment of the same 1000.1 has to leave
    // exactly 0.00 and the status "paid".
    const LONG fixed =
        AddCase(2, L"Рога и Копыта", L"@cmd", L"-2+3", L"\tTab, then text", Fixed, 1000.1);
    AddPayment(fixed, 1000.1);
    // Daily pay counts billable actions and not their hours: two actions of 0 hours at 100 make
    // 200.00. The 250 received then gives -50.00, the overpaid case.
    const LONG daily = AddCase(3, L"Smith", L"", L"", L"", Daily, 100);
    AddAction(daily, true, 0);
    AddAction(daily, true, 0);
    AddPayment(daily, 250);
    // The rate of 50 is still exported, but the amount due stays 0.00 for this pay type.
    const LONG free = AddCase(4, L"Free", L"\rCR", L"", L"pro bono", Gratuitous, 50);
    const LONG wage = AddCase(5, L"Wage", L"", L"", L"", MinimumWagePercent, 0);
    {
        // Opens the existing case by its id and changes it. The rate is 0, so the 180.00 expected
        // comes from the minimum wage, the share and the one billable day. With nothing received
        // the payment status is empty.
        ClientRecord client(g_database, wage);
        client.set_mrot_percent(0.25);
        client.set_currency(EURO);
    }
    AddAction(wage, true, 0);

    const std::string csv = folder_.File("cases.csv");
    // Kept without the extension, because the companion names are built from the stem: "cases.csv"
    // leads to "cases-payments.csv" and "cases-actions.csv".
    const std::wstring wide = ole::WidePathFromNative(folder_.File("cases"));
    EXPECT_EQ(L"The cases were exported to\n" + wide + L".csv\n\nThe payments were exported to\n" +
                  wide + L"-payments.csv\n\nThe actions were exported to\n" + wide +
                  L"-actions.csv",
              Export(csv));
    const auto id = [](LONG client) { return std::to_string(client); };

    // A text that starts with =, +, -, @, a tab or a carriage return gets an apostrophe in front.
    // Figures do not, so -50.00 stays a number while the name "-2+3" becomes "'-2+3". Quotes,
    // commas and line breaks inside a text change nothing in the value read back.
    const std::vector<Row> expected = {
        {"Date", "Last name", "First name", "Middle name", "Company", "Case", "In work",
         "Fee arrangement", "Currency", "Rate", "Minimum wage share", "Billable days",
         "Billable hours", "Amount due", "Received", "Still to pay", "Payment status", "Case id"},
        {"2024-03-01", "He said \"hi\", then left", "'=SUM(A1:A2)", "'+1", "no",
         "line 1\nline 2\r\nline 3", "yes", "hourly", "USD", "12.50", "0.25", "2", "7", "87.50",
         "30.25", "57.25", "partiable paid", id(hourly)},
        {"2024-03-02", "Рога и Копыта", "'@cmd", "'-2+3", "no", "'\tTab, then text", "yes", "fixed",
         "USD", "1000.10", "0.25", "0", "0", "1000.10", "1000.10", "0.00", "paid", id(fixed)},
        {"2024-03-03", "Smith", "", "", "no", "", "yes", "daily", "USD", "100.00", "0.25", "2", "0",
         "200.00", "250.00", "-50.00", "overpaid", id(daily)},
        {"2024-03-04", "Free", "'\rCR", "", "no", "pro bono", "yes", "gratuitous", "USD", "50.00",
         "0.25", "0", "0", "0.00", "0.00", "0.00", "gratuitous", id(free)},
        {"2024-03-05", "Wage", "", "", "no", "", "yes", "minimum wage share", "EURO", "0.00",
         "0.25", "1", "0", "180.00", "0.00", "180.00", "", id(wage)},
    };
    const std::vector<Row> rows = ParseWithPython(folder_.Path(), csv);
    // Stops the test here, since the loop below indexes rows by the expected count and a failed
    // parse gives no rows.
    ASSERT_EQ(expected.size(), rows.size()) << "python3 could not read the file";
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], rows[i]) << "row " << i;

    // What the RFC and the spreadsheets expect of the bytes themselves.
    const std::string bytes = ReadAll(csv);
    // rfind with position 0 can match only at the start, so 0 means "begins with". The reader
    // strips the byte order mark through utf-8-sig, which is why its presence has to be checked on
    // the raw bytes.
    EXPECT_EQ(0u, bytes.rfind("\xEF\xBB\xBF\"Date\",", 0));
    // Pins the CRLF between the header and the first row, and the quotes around texts and dates;
    // the parser would accept other line ends and unquoted fields too.
    EXPECT_NE(std::string::npos, bytes.find("\"Case id\"\r\n\"2024-03-01\""));
    // Figures stand without quotes, a difference that is lost once the file is parsed.
    EXPECT_NE(std::string::npos, bytes.find(",87.50,30.25,57.25,"));
}

// Every payment and every action, beside the cases, each with its case; hostile texts in the
// actions come back as stored, formula starts behind an apostrophe.
TEST_F(ExportTest, PaymentsAndActionsAreExportedBesideTheCasesWithTheirCase) {
    // The case made first has the later date, so rows in order of creation or of id would fail.
    // The third case has neither payments nor actions and must add no line to either companion
    // file.
    const LONG first = AddCase(2, L"Doe, \"J\"", L"John", L"", L"=HYPERLINK(1)", Daily, 10);
    const LONG second = AddCase(1, L"Петров", L"", L"", L"line 1\nline 2", Fixed, 5);
    AddCase(3, L"No rows", L"", L"", L"", Fixed, 5);
    const auto dated = [](int month, int day) { return ole::FormatShortDate(2024, month, day); };
    {
        // The later payment is made first, to show that payments are sorted by date within their
        // case. 99.999 is expected as 100.00, and the negative number and amount stay figures
        // without an apostrophe.
        PayRecord later(g_database, first);
        later.set_pay_date(dated(5, 2).c_str());
        later.set_n(12);
        later.set_amount(99.999);
        PayRecord earlier(g_database, first);
        earlier.set_pay_date(dated(4, 1).c_str());
        earlier.set_n(-3);
        earlier.set_amount(-20.5);
        earlier.set_written_off(true);
        // No number is given to this payment, which is exported as 0.
        PayRecord other(g_database, second);
        other.set_pay_date(dated(1, 9).c_str());
        other.set_amount(5);
        // A payment's currency column shows the currency of its case, so this change has to appear
        // in the payment row as EURO.
        ClientRecord(g_database, second).set_currency(EURO);
    }
    {
        WorkDayRecord action(g_database, first);
        action.set_workday_date(dated(6, 1).c_str());
        // Holds a formula start, a comma and quotes in one text. The note set below has "-1" in
        // the middle, where no apostrophe is expected: only the first character counts.
        action.set_action(L"@SUM(1), \"court\"");
        action.set_count(false);
        action.set_hours(7);
        action.set_note(L"first line\r\nsecond; -1");
        // set_count is not called here, and "yes" is expected: a new action is billable unless
        // told otherwise.
        WorkDayRecord second_action(g_database, second);
        second_action.set_workday_date(dated(2, 3).c_str());
        second_action.set_action(L"Встреча");
        second_action.set_hours(2);
    }

    Export(folder_.File("all.csv"));
    const std::string f = std::to_string(first), s = std::to_string(second);
    // Ordered by case date first and payment date second, so the payment of the case dated 1 March
    // leads.
    const std::vector<Row> payments = {
        {"Case id", "Case date", "Last name", "First name", "Middle name", "Case", "Payment date",
         "№", "Amount", "Currency", "Money charged off"},
        {s, "2024-03-01", "Петров", "", "", "line 1\nline 2", "2024-01-09", "0", "5.00", "EURO",
         "no"},
        {f, "2024-03-02", "Doe, \"J\"", "John", "", "'=HYPERLINK(1)", "2024-04-01", "-3", "-20.50",
         "USD", "yes"},
        {f, "2024-03-02", "Doe, \"J\"", "John", "", "'=HYPERLINK(1)", "2024-05-02", "12", "100.00",
         "USD", "no"},
    };
    // Whole tables are compared, so an extra row, a missing row or a failed parse, which gives an
    // empty table, fails as well.
    EXPECT_EQ(payments, ParseWithPython(folder_.Path(), folder_.File("all-payments.csv")));
    const std::vector<Row> actions = {
        {"Case id", "Case date", "Last name", "First name", "Middle name", "Case", "Action date",
         "Action", "Billable", "Hours", "Note"},
        {s, "2024-03-01", "Петров", "", "", "line 1\nline 2", "2024-02-03", "Встреча", "yes", "2",
         ""},
        {f, "2024-03-02", "Doe, \"J\"", "John", "", "'=HYPERLINK(1)", "2024-06-01",
         "'@SUM(1), \"court\"", "no", "7", "first line\r\nsecond; -1"},
    };
    EXPECT_EQ(actions, ParseWithPython(folder_.Path(), folder_.File("all-actions.csv")));
    EXPECT_EQ(0u, ReadAll(folder_.File("all-actions.csv")).rfind("\xEF\xBB\xBF\"Case id\",", 0));
}

// Files beside the chosen one that a former export left are replaced only when the user says
// so; "No" leaves every file as it was, the chosen one too.
TEST_F(ExportTest, CompanionFilesAreReplacedOnlyWhenTheUserSaysSo) {
    AddCase(1, L"Kept", L"", L"", L"", Fixed, 10);
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        TempFolder out;
        // The chosen file and the payments file exist, the actions file does not. The question
        // must therefore name the payments file and leave the actions file out.
        WriteAll(out.File("all.csv"), "old cases");
        WriteAll(out.File("all-payments.csv"), "old payments");
        std::vector<win::test::MessageBoxSeen> asked;
        // Only boxes with Yes and No buttons get the answer under test; a plain message is closed
        // with OK. The lambda refers to asked and answer, so it has to be removed before this pass
        // of the loop ends.
        win::test::AnswerMessageBoxes([&](const win::test::MessageBoxSeen& seen) {
            asked.push_back(seen);
            return seen.type & MB_YESNO ? answer : IDOK;
        });
        Export(out.File("all.csv"));
        win::test::StopAnsweringMessageBoxes();
        ASSERT_FALSE(asked.empty());
        // The low four bits of a message box type hold the set of buttons; the bits for the icon
        // and the default button lie above them and are masked off.
        EXPECT_EQ(static_cast<UINT>(MB_YESNO), asked.front().type & 0xF);
        EXPECT_NE(std::wstring::npos,
                  asked.front().text.find(ole::WidePathFromNative(out.File("all-payments.csv"))));
        EXPECT_EQ(std::wstring::npos, asked.front().text.find(L"all-actions.csv"));
        if (answer == IDNO) {
            // After "No" the question is the only box shown: no message about a result follows.
            EXPECT_EQ(1u, asked.size());
            EXPECT_EQ("old cases", ReadAll(out.File("all.csv")));
            EXPECT_EQ("old payments", ReadAll(out.File("all-payments.csv")));
            EXPECT_FALSE(std::filesystem::exists(out.File("all-actions.csv")));
        } else {
            EXPECT_NE(std::string::npos, ReadAll(out.File("all.csv")).find("Kept"));
            // The case has no payments, yet the old file is replaced by one that starts with the
            // header row.
            EXPECT_EQ(0u,
                      ReadAll(out.File("all-payments.csv")).rfind("\xEF\xBB\xBF\"Case id\",", 0));
            EXPECT_TRUE(std::filesystem::exists(out.File("all-actions.csv")));
        }
    }
}

// A file that cannot be written: a clear message, nothing left behind.
TEST_F(ExportTest, AFolderThatCannotTakeTheFileSaysSoAndLeavesNothing) {
    AddCase(1, L"Kept", L"", L"", L"", Fixed, 10);
    // The folder "missing" does not exist, and the export is not expected to create it.
    const std::string target = folder_.File("missing/cases.csv");
    const std::wstring message = Export(target);
    // Only the start and the closing sentence are pinned; the text between them is left open.
    EXPECT_EQ(0u, message.rfind(L"The cases could not be exported to\n" +
                                    ole::WidePathFromNative(target) + L"\n\n",
                                0))
        << ole::ToUtf8(message);
    EXPECT_NE(std::wstring::npos, message.find(L"No file was left behind."));
    // The database lies in the same folder and is the one name allowed, so a partly written file
    // would show up here under any name.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"vadex.cdb"}, names);
}

} // namespace

namespace {

// The export runs under a progress window told of every case twice (its row read, its lines
// made); a Cancel at any point, the last case included, leaves no file at all.
TEST_F(ExportTest, CancelLeavesNoFileAndTheProgressCountsEveryCaseOfEveryFile) {
    constexpr int kCases = 12;
    for (int day = 1; day <= kCases; ++day) {
        // Each case has one payment and one action, so all three files would have rows to write if
        // the cancel came too late.
        const LONG id = AddCase(day, L"Name", L"", L"", L"case", Fixed, 100);
        AddPayment(id, 10);
        AddAction(id, true, 1);
    }
    const std::string chosen = folder_.File("export.csv");
    const std::string files[] = {chosen, folder_.File("export-payments.csv"),
                                 folder_.File("export-actions.csv")};
    // Called for its effect: reading the count also starts it again from zero, which is why each
    // export below is expected to report 1.
    win::test::ProgressWindowsMade();
    // With 12 cases there are 24 steps. The cancels fall on the first step, on step 15, past the
    // half-way mark, and on step 24, the very last.
    for (const long cancelAt : {1L, long{kCases} + 3, 2L * kCases}) {
        SCOPED_TRACE(cancelAt);
        win::test::CancelProgressAtStep(cancelAt);
        const std::wstring told = Export(chosen);
        // Zero switches the cancel off, so that it cannot reach a later export.
        win::test::CancelProgressAtStep(0);
        EXPECT_EQ(L"The export was cancelled. No file was written.", told);
        EXPECT_EQ(1, win::test::ProgressWindowsMade());
        // The count stands at the step of the cancel: no further case is worked on after it.
        EXPECT_EQ(cancelAt, win::test::LastProgressSteps());
        for (const std::string& file : files)
            EXPECT_FALSE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(std::vector<std::string>{"vadex.cdb"}, FilesIn(folder_.Path()));
    }
    // After three cancelled runs the same export has to succeed, with one progress window for all
    // three files and two steps for each of the 12 cases.
    const std::wstring told = Export(chosen);
    EXPECT_NE(std::wstring::npos, told.find(L"The actions were exported to")) << ole::ToUtf8(told);
    EXPECT_EQ(1, win::test::ProgressWindowsMade());
    EXPECT_EQ(2L * kCases, win::test::LastProgressSteps());
    for (const std::string& file : files)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

} // namespace

namespace {

// Every figure and every row of the export is what the case's own records give, also for what
// another program wrote (hours as text, an amount of NULL, many rows of one date, a payment of
// a deleted case): the export reads each table once, the records a row at a time.
TEST_F(ExportTest, EveryFigureIsWhatTheCasesRecordsGive) {
    // Set to a value with cents, so that the amounts based on the minimum wage also have to be
    // rounded.
    LawyerInfoRecord(g_database).set_mrot(123.45);
    std::vector<LONG> ids;
    // The remainders mix the properties: four dates shared by 15 cases, five pay types, two
    // currencies, zero to three payments and zero to four actions. Cases of one date also test
    // that ties come in the same order as in the case list.
    for (int i = 0; i < 15; ++i) {
        const LONG id = AddCase(1 + i % 4, (L"Case" + std::to_wstring(i)).c_str(), L"F", L"M",
                                L"act", i % 5, 10.5 + i);
        ClientRecord(g_database, id).set_currency(i % 2 == 0 ? USD : EURO);
        for (int p = 0; p < i % 4; ++p) {
            PayRecord pay(g_database, id);
            pay.set_pay_date(ole::FormatShortDate(2024, 1 + p % 2, 1).c_str()); // equal dates
            pay.set_n(p);
            // Tenths have no exact binary form, so the sums carry small errors that the money
            // texts have to round away in the same manner.
            pay.set_amount(0.1 * (i + 1) + p);
        }
        for (int a = 0; a < i % 5; ++a) {
            WorkDayRecord action(g_database, id);
            action.set_workday_date(ole::FormatShortDate(2024, 2, 1 + a % 2).c_str());
            action.set_action((L"a" + std::to_wstring(a)).c_str());
            // Actions 0 and 3 are not billable. Action 3 also gets the largest 32-bit hours value,
            // so it has to appear in its own row without entering the sum of billable hours.
            action.set_count(a % 3 != 0);
            action.set_hours(a == 3 ? 2147483647 : a);
        }
        ids.push_back(id);
    }
    const std::string file = folder_.File("vadex.cdb");
    // Action "a1" is billable, so its text hours reach the sum as well as the row. Payment number
    // 2 exists in cases 3, 7 and 11. Case14 leaves two payments and four actions behind with no
    // case, and these must not be exported.
    ASSERT_TRUE(RunAsAnotherProgram(file, "update WorkDay set hours = '2.5' where action = 'a1';\n"
                                          "update Pay set amount = NULL where n = 2;\n"
                                          "delete from Client where lname = 'Case14';\n"));
    // Case14 was added last, so dropping the last id matches the deletion.
    ids.pop_back();

    Export(folder_.File("all.csv"));
    const std::vector<Row> cases = ParseWithPython(folder_.Path(), folder_.File("all.csv"));
    const std::vector<Row> payments =
        ParseWithPython(folder_.Path(), folder_.File("all-payments.csv"));
    const std::vector<Row> actions =
        ParseWithPython(folder_.Path(), folder_.File("all-actions.csv"));
    ASSERT_EQ(ids.size() + 1, cases.size());
    LawyerInfoRecord lawyer(g_database);
    // The headers are copied from the export itself, so this test says nothing about them. If a
    // parse failed, at(0) throws and the test fails here.
    std::vector<Row> expectedPayments(1, payments.at(0)), expectedActions(1, actions.at(0));
    ClientList list(g_database);
    // Starts at 1 to step over the header, then moves together with the list: row n of the export
    // has to be the n-th case the list gives.
    std::size_t row = 1;
    for (list.Open(); !list.IsEOF(); list.MoveNext(), ++row) {
        ClientRecord& client = *list.Current();
        const std::string id = std::to_string(client.Id());
        SCOPED_TRACE(id);
        const double due = AccountAmountDue(client, lawyer, client.get_pay_type());
        const double paid = client.TotalPaid();
        const Row& line = cases.at(row);
        EXPECT_EQ(id, line.at(17));
        EXPECT_EQ(std::to_string(client.CountBillableDays()), line.at(11));
        EXPECT_EQ(std::to_string(client.SumBillableHours()), line.at(12));
        EXPECT_EQ(MoneyText(due), line.at(13));
        EXPECT_EQ(MoneyText(paid), line.at(14));
        // The difference is taken before rounding. A due of 1.004 and a paid sum of 0.996 would
        // show as 1.00, 1.00 and 0.01, so subtracting the two printed figures would not do.
        EXPECT_EQ(MoneyText(due - paid), line.at(15));
        EXPECT_EQ(ole::ToUtf8(CasePaymentText(client)), line.at(16));
        // Opened without naming an order, unlike the actions below, so the export has to follow
        // the payment list's own order, also among payments of one date.
        PayList pays(client.Pays());
        for (pays.Open(); !pays.IsEOF(); pays.MoveNext())
            expectedPayments.push_back({id, line.at(0), line.at(1), line.at(2), line.at(3),
                                        line.at(5), ole::ToUtf8(pays.Current()->get_pay_date()),
                                        std::to_string(pays.Current()->get_n()),
                                        MoneyText(pays.Current()->get_amount()),
                                        client.get_currency() == EURO ? "EURO" : "USD", "no"});
        pays.Close();
        WorkDayList days(client.WorkDays());
        for (days.Open(L"workday_date"); !days.IsEOF(); days.MoveNext()) {
            WorkDayRecord& action = *days.Current();
            // Hours come from the record, so the test does not fix what the text '2.5' is read as,
            // only that the export reads it the same way. Index 4, the company, is skipped because
            // the companion files have no such column.
            expectedActions.push_back(
                {id, line.at(0), line.at(1), line.at(2), line.at(3), line.at(5),
                 ole::ToUtf8(action.get_workday_date()), ole::ToUtf8(action.get_action()),
                 action.get_count() ? "yes" : "no", std::to_string(action.get_hours()), ""});
        }
        days.Close();
    }
    list.Close();
    // Compared only after all cases are gathered, so rows that belong to no listed case make the
    // tables differ.
    EXPECT_EQ(expectedPayments, payments);
    EXPECT_EQ(expectedActions, actions);
}

} // namespace
