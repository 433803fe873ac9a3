#include "app/export_command.h"

#include "model/amount_due.h"
#include "model/client_record.h"
#include "model/fee_names.h"
#include "model/lawyer_info_record.h"
#include "model/payment_text.h"
#include "platform/files/atomic_file.h"
#include "platform/win/progress.h"
#include "storage/client_list.h"
#include "storage/pay_list.h"
#include "storage/work_day_list.h"
#include "ui/dialog_helpers.h"
#include "ui/file_choice.h"

#include <array>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// The UTF-8 form of U+FEFF. Spreadsheets such as Excel recognise UTF-8 by it; without it, letters
// outside ASCII may be read in the local code page.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The column names in the order in which CaseLine adds its fields. Nothing checks one against the
// other, so a column added, moved or removed here needs the same change there.
const char* const kHeader[] = {
    "Date",
    "Last name",
    "First name",
    "Middle name",
    "Company",
    "Case",
    "In work",
    "Fee arrangement",
    "Currency",
    "Rate",
    "Minimum wage share",
    "Billable days",
    "Billable hours",
    "Amount due",
    "Received",
    "Still to pay",
    "Payment status",
    "Case id",
};

// The first six names belong to CaseColumns, the last five to PaymentLines; both must keep this
// order.
const char* const kPaymentsHeader[] = {
    "Case id",      "Case date", "Last name", "First name", "Middle name",       "Case",
    "Payment date", "№",         "Amount",    "Currency",   "Money charged off",
};

// Starts with the same six columns as the payments, again filled by CaseColumns; ActionLines adds
// the other five.
const char* const kActionsHeader[] = {
    "Case id",     "Case date", "Last name", "First name", "Middle name", "Case",
    "Action date", "Action",    "Billable",  "Hours",      "Note",
};

// One CSV line, fields added in order, after the fields of start when given.
class CsvLine {
public:
    CsvLine() = default;
    explicit CsvLine(const std::string& start) : line_(start), started_(!start.empty()) {}

    // A text, always quoted. A text that a spreadsheet would take for a formula (it begins
    // with = + - @, a tab or a carriage return) is kept as text by a leading apostrophe.
    void Text(const std::string& text) {
        Separate();
        line_ += '"';
        // Quotes alone don't stop a spreadsheet from evaluating a field: =1+1 is written as
        // "'=1+1". Numbers and money don't pass through here, so a negative amount keeps its minus
        // sign and stays a number.
        if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string::npos)
            line_ += '\'';
        // Going byte by byte is fine for UTF-8, where no byte of a character beyond ASCII equals a
        // quote.
        for (const char c : text) {
            // A quote inside a quoted field is doubled, or it would end the field early: 5" pipe
            // becomes "5"" pipe".
            if (c == '"')
                line_ += '"';
            line_ += c;
        }
        line_ += '"';
    }
    void Text(const std::wstring& text) { Text(ole::ToUtf8(text)); }
    void Number(long value) {
        Separate();
        line_ += std::to_string(value);
    }
    // Money to the cent, with a dot whatever the user's locale; never "-0.00".
    void Money(double value) {
        Separate();
        line_ += MoneyText(value);
    }
    // Writes up to ten significant digits without trailing zeros, so 0.50 comes out as 0.5. For
    // values that aren't money and would lose digits if cut to cents.
    void Fraction(double value) {
        Separate();
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", value);
        line_ += text;
    }
    // Ends the line and gives its text away. Call it once, last: started_ stays true, so a field
    // added afterwards would begin with a comma.
    std::string Take() { return std::move(line_) + "\r\n"; }

private:
    // Each field method calls this before writing, which puts commas between fields but none
    // before the first.
    void Separate() {
        if (started_)
            line_ += ',';
        started_ = true;
    }
    std::string line_;
    bool started_ = false;
};

// Turns a short date into year-month-day, such as 2024-03-05, which reads the same in any locale
// and sorts correctly as text. A text that doesn't parse as a date is passed through unchanged, so
// nothing the user entered is lost.
std::wstring IsoDate(LPCWSTR shortDate) {
    int year, month, day;
    if (!ole::ParseShortDate(shortDate, year, month, day))
        return shortDate;
    WCHAR text[16];
    std::swprintf(text, 16, L"%04d-%02d-%02d", year, month, day);
    return text;
}

// What the export writes of one case, gathered with every other case's in one walk over each
// table, each value read as the case's records read it.
struct ExportedCase {
    std::wstring date, lname, fname, mname, act;
    bool company = false;
    bool inWork = false;
    LONG payType = 0;
    LONG currency = 0;
    double rate = 0.0;
    double mrotPercent = 0.0;
    std::string caseColumns; // what each payment and action line begins with
    std::string payments;    // the case's payment lines, by date
    std::string actions;     // the case's action lines, by date
    double totalPaid = 0.0;  // summed in the payments' order, as the case's record sums them
    LONG billableDays = 0;
    LONG billableHours = 0; // 32-bit, wrapping, as the case's record adds them
    PaymentStatus status = NotPaid;
};

// The case's own statements say "" for the minimum-wage arrangement and "gratuitous" for a
// free case; the others the status text.
LPCWSTR PaymentText(const ExportedCase& c) {
    switch (c.payType) {
    case MinimumWagePercent:
        return L"";
    case Gratuitous:
        return L"gratuitous";
    default:
        return PaymentStatusText(c.status);
    }
}

std::string CaseLine(LONG id, const ExportedCase& c, double mrot) {
    CsvLine line;
    line.Text(c.date);
    line.Text(c.lname);
    line.Text(c.fname);
    line.Text(c.mname);
    line.Text(std::string(c.company ? "yes" : "no"));
    line.Text(c.act);
    line.Text(std::string(c.inWork ? "yes" : "no"));
    line.Text(std::wstring(PayTypeName(c.payType)));
    line.Text(std::wstring(CurrencyName(c.currency)));
    line.Money(c.rate);
    line.Fraction(c.mrotPercent);
    line.Number(c.billableDays);
    line.Number(c.billableHours);
    const double due =
        AccountAmountDueOf(c.payType, c.rate, c.mrotPercent, c.billableDays, c.billableHours, mrot);
    line.Money(due);
    line.Money(c.totalPaid);
    line.Money(due - c.totalPaid);
    line.Text(std::wstring(PaymentText(c)));
    line.Number(id);
    return line.Take();
}

class ExportedCases {
public:
    // For the cases of the ids; their rows are read by ReadCases.
    ExportedCases(Database& database, const std::vector<LONG>& ids) : database_(database) {
        cases_.reserve(ids.size());
        for (const LONG id : ids)
            cases_.try_emplace(id);
    }

    // Each walk answers false when done stopped it.
    bool ReadCases(const std::function<bool()>& done) {
        ClientRows rows(&database_);
        rows.OpenAllColumns();
        for (; !rows.IsEOF(); rows.MoveNext()) {
            if (ExportedCase* c = Find(rows.Id()); c && c->caseColumns.empty())
                ReadCase(rows, *c);
            if (!done())
                return false;
        }
        rows.Close();
        PaymentStatusWalk statuses(&database_);
        statuses.Open();
        for (; !statuses.IsEOF(); statuses.MoveNext()) {
            const CasePaymentStatus status = statuses.Current();
            if (ExportedCase* c = Find(status.id))
                c->status = status.status;
        }
        statuses.Close();
        LawyerInfoRecord lawyer(&database_);
        mrot_ = lawyer.get_mrot();
        return true;
    }
    bool ReadPayments(const std::function<bool()>& alive) {
        PayRows rows(&database_);
        return ReadRows(rows, alive, [](PayRows& pay, ExportedCase& c, CsvLine& line) {
            line.Text(IsoDate(pay.get_pay_date()));
            line.Number(pay.get_n());
            const double amount = pay.get_amount();
            line.Money(amount);
            line.Text(std::wstring(CurrencyName(c.currency)));
            line.Text(std::string(pay.get_written_off() ? "yes" : "no"));
            c.payments += line.Take();
            c.totalPaid = amount + c.totalPaid;
        });
    }
    bool ReadActions(const std::function<bool()>& alive) {
        WorkDayRows rows(&database_);
        return ReadRows(rows, alive, [](WorkDayRows& action, ExportedCase& c, CsvLine& line) {
            line.Text(IsoDate(action.get_workday_date()));
            line.Text(std::wstring(action.get_action()));
            const bool billable = action.get_count();
            line.Text(std::string(billable ? "yes" : "no"));
            const LONG hours = action.get_hours();
            line.Number(hours);
            line.Text(std::wstring(action.get_note()));
            c.actions += line.Take();
            if (billable) {
                ++c.billableDays;
                c.billableHours = static_cast<LONG>(static_cast<ULONG>(c.billableHours) +
                                                    static_cast<ULONG>(hours));
            }
        });
    }

    const ExportedCase* Case(LONG id) const {
        const auto found = cases_.find(id);
        return found == cases_.end() ? nullptr : &found->second;
    }
    double Mrot() const { return mrot_; }

private:
    static constexpr std::size_t kRowsBetweenChecks = 2000;

    // Walks every row, giving each row of a listed case to add with a line begun with the case's
    // columns; false when alive says the work is no longer wanted.
    template <class Rows, class Add>
    bool ReadRows(Rows& rows, const std::function<bool()>& alive, Add add) {
        rows.Open();
        for (std::size_t row = 0; !rows.IsEOF(); rows.MoveNext(), ++row) {
            if (row % kRowsBetweenChecks == 0 && !alive())
                return false;
            ExportedCase* c = Find(rows.IdClient());
            if (!c || c->caseColumns.empty())
                continue;
            CsvLine line(c->caseColumns);
            add(rows, *c, line);
        }
        rows.Close();
        return true;
    }
    ExportedCase* Find(LONG id) {
        const auto found = cases_.find(id);
        return found == cases_.end() ? nullptr : &found->second;
    }
    // The first row of an id is the case's, as its record reads it.
    static void ReadCase(ClientRows& rows, ExportedCase& c) {
        c.date = IsoDate(rows.get_date_case());
        c.lname = rows.get_lname();
        c.fname = rows.get_fname();
        c.mname = rows.get_mname();
        c.company = rows.get_juvenile();
        c.act = rows.get_act();
        c.inWork = rows.get_status();
        c.payType = rows.get_pay_type();
        c.currency = rows.get_currency();
        c.rate = rows.get_pay_agreement();
        c.mrotPercent = rows.get_mrot_percent();
        CsvLine columns;
        columns.Number(rows.Id());
        columns.Text(c.date);
        columns.Text(c.lname);
        columns.Text(c.fname);
        columns.Text(c.mname);
        columns.Text(c.act);
        c.caseColumns = columns.Take();
        c.caseColumns.resize(c.caseColumns.size() - 2); // the line goes on
    }

    Database& database_;
    std::unordered_map<LONG, ExportedCase> cases_;
    double mrot_ = 0.0;
};

// Told how many steps of the work are done (the same number again while rows of the payments
// or actions are read); false stops the work (the user cancelled).
using Progress = std::function<bool(long done)>;

// The cases in the list's order.
std::vector<LONG> ListedCases(Database& database) {
    std::vector<LONG> ids;
    ClientList cases(&database);
    cases.Open();
    for (; !cases.IsEOF(); cases.MoveNext())
        ids.push_back(cases.CurrentCaseId());
    cases.Close();
    return ids;
}

std::string HeaderLine(const char* const* names, std::size_t count) {
    std::string csv = kByteOrderMark;
    CsvLine header;
    for (std::size_t i = 0; i < count; ++i)
        header.Text(std::string(names[i]));
    return csv + header.Take();
}

// The three files' texts: the cases, their payments and their actions, each case's lines in
// the list's order. Twice as many steps as cases: one as each case's row is read, one as its
// lines are made. Nothing when progress stopped the work.
std::optional<std::array<std::string, 3>>
ExportTexts(Database& database, const std::vector<LONG>& ids, const Progress& progress) {
    ExportedCases cases(database, ids);
    long done = 0;
    const auto step = [&] { return progress(++done); };
    const auto alive = [&] { return progress(done); };
    if (!cases.ReadCases(step) || !cases.ReadPayments(alive) || !cases.ReadActions(alive))
        return std::nullopt;
    done = static_cast<long>(ids.size());
    std::array<std::string, 3> texts = {HeaderLine(kHeader, std::size(kHeader)),
                                        HeaderLine(kPaymentsHeader, std::size(kPaymentsHeader)),
                                        HeaderLine(kActionsHeader, std::size(kActionsHeader))};
    for (const LONG id : ids) {
        if (const ExportedCase* c = cases.Case(id); c && !c->caseColumns.empty()) {
            texts[0] += CaseLine(id, *c, cases.Mrot());
            texts[1] += c->payments;
            texts[2] += c->actions;
        }
        if (!step())
            return std::nullopt;
    }
    return texts;
}

// "<chosen without .csv>-<part>.csv", beside the chosen file.
std::wstring CompanionPath(const std::wstring& chosen, const std::wstring& part) {
    std::wstring stem = chosen;
    // A name of four characters or fewer is left alone, so ".csv" by itself isn't cut down to
    // nothing.
    if (stem.size() > 4) {
        std::wstring extension = stem.substr(stem.size() - 4);
        // Only the copy is lowered for the comparison; the stem keeps its own letters. Report.CSV
        // gives Report-payments.csv, while report.txt keeps its ending and gives
        // report.txt-payments.csv.
        for (WCHAR& c : extension)
            c = static_cast<WCHAR>(std::towlower(c));
        if (extension == L".csv")
            stem.resize(stem.size() - 4);
    }
    return stem + L"-" + part + L".csv";
}

bool FileExists(const std::wstring& path) {
    const HANDLE found = FindFirstFileW(path.c_str(), nullptr);
    // A failed search returns INVALID_HANDLE_VALUE, not null. A successful one has to be closed
    // with FindClose rather than CloseHandle.
    if (found == INVALID_HANDLE_VALUE)
        return false;
    FindClose(found);
    return true;
}

// The file dialog asked before the chosen file is replaced; the files written beside it are
// asked for here, all in one question, so that no earlier file is replaced unasked.
bool MayReplaceCompanions(HWND window, const std::wstring& payments, const std::wstring& actions) {
    std::wstring existing;
    for (const std::wstring* path : {&payments, &actions})
        if (FileExists(*path))
            existing += *path + L"\n";
    if (existing.empty())
        return true;
    const std::wstring text = L"The export also writes its payments and actions beside the "
                              L"chosen file, and these files already exist:\n\n" +
                              existing + L"\nDo you want to replace them?";
    // No is the default button, so pressing Enter by habit replaces nothing; any answer but Yes
    // cancels the whole export.
    return MessageBoxW(window, text.c_str(), L"Export",
                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

std::array<std::string, 3> CasesPaymentsAndActionsAsCsv(Database& database) {
    return *ExportTexts(database, ListedCases(database), [](long) { return true; });
}

std::string CasesAsCsv(Database& database) {
    return CasesPaymentsAndActionsAsCsv(database)[0];
}

std::string PaymentsAsCsv(Database& database) {
    return CasesPaymentsAndActionsAsCsv(database)[1];
}

std::string ActionsAsCsv(Database& database) {
    return CasesPaymentsAndActionsAsCsv(database)[2];
}

void ExportCommand(HWND window, Database& database) {
    WCHAR file[kChosenPathChars];
    DatedFileName(L"vadex", L"csv", file);
    if (!AskForFile(window, true, L"Export", L"CSV files (*.csv)\0*.csv\0All files (*)\0*\0",
                    L"csv", file))
        return;
    struct Part {
        LPCWSTR what;
        std::wstring path;
    };
    const Part parts[] = {
        {L"cases", file},
        {L"payments", CompanionPath(file, L"payments")},
        {L"actions", CompanionPath(file, L"actions")},
    };
    if (!MayReplaceCompanions(window, parts[1].path, parts[2].path))
        return;
    std::wstring text;
    bool written = true;
    {
        WaitCursor wait;
        // Every file's text is made before any is written, under a progress window whose
        // Cancel leaves no file at all.
        std::optional<std::array<std::string, 3>> texts;
        {
            const std::vector<LONG> ids = ListedCases(database);
            win::ProgressWindow progress(window, L"Export", L"Exporting the cases...",
                                         2 * static_cast<long>(ids.size()));
            texts = ExportTexts(database, ids, [&](long done) { return progress.Step(done); });
        }
        if (!texts) {
            MessageBoxW(window, L"The export was cancelled. No file was written.", L"Export",
                        MB_ICONASTERISK);
            return;
        }
        // Each file is written whole or not at all; the first that cannot be written ends the
        // export, and the message names what was written and what was not.
        for (std::size_t i = 0; i < std::size(parts); ++i) {
            const Part& part = parts[i];
            const std::string& csv = (*texts)[i];
            std::string failure;
            if (!text.empty())
                text += L"\n\n";
            written = win::WriteWholeFile(win::NativePath(part.path.c_str()), csv.data(),
                                          csv.size(), failure);
            if (!written) {
                text += L"The " + std::wstring(part.what) + L" could not be exported to\n" +
                        part.path + L"\n\n" + ole::FromUtf8(failure) +
                        L"\n\nNo file was left behind.";
                break;
            }
            text += L"The " + std::wstring(part.what) + L" were exported to\n" + part.path;
        }
    }
    MessageBoxW(window, text.c_str(), L"Export", written ? MB_ICONASTERISK : MB_ICONHAND);
}
