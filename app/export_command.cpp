#include "app/export_command.h"

#include "model/amount_due.h"
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "model/payment_text.h"
#include "platform/win/atomic_file.h"
#include "platform/win/progress.h"
#include "storage/client_list.h"
#include "storage/pay_list.h"
#include "storage/work_day_list.h"
#include "ui/dialog_helpers.h"
#include "ui/file_choice.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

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

const char* const kPaymentsHeader[] = {
    "Case id",      "Case date", "Last name", "First name", "Middle name",       "Case",
    "Payment date", "№",         "Amount",    "Currency",   "Money charged off",
};

const char* const kActionsHeader[] = {
    "Case id",     "Case date", "Last name", "First name", "Middle name", "Case",
    "Action date", "Action",    "Billable",  "Hours",      "Note",
};

const char* PayTypeName(LONG payType) {
    switch (payType) {
    case MinimumWagePercent:
        return "minimum wage share";
    case Fixed:
        return "fixed";
    case Hourly:
        return "hourly";
    case Daily:
        return "daily";
    case Gratuitous:
        return "gratuitous";
    default:
        return "";
    }
}

// One CSV line, fields added in order.
class CsvLine {
public:
    // A text, always quoted. A text that a spreadsheet would take for a formula (it begins
    // with = + - @, a tab or a carriage return) is kept as text by a leading apostrophe.
    void Text(const std::string& text) {
        Separate();
        line_ += '"';
        if (!text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string::npos)
            line_ += '\'';
        for (const char c : text) {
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
    void Fraction(double value) {
        Separate();
        char text[64];
        std::snprintf(text, sizeof text, "%.10g", value);
        line_ += text;
    }
    std::string Take() { return std::move(line_) + "\r\n"; }

private:
    void Separate() {
        if (started_)
            line_ += ',';
        started_ = true;
    }
    std::string line_;
    bool started_ = false;
};

std::wstring IsoDate(LPCWSTR shortDate) {
    int year, month, day;
    if (!ole::ParseShortDate(shortDate, year, month, day))
        return shortDate;
    WCHAR text[16];
    std::swprintf(text, 16, L"%04d-%02d-%02d", year, month, day);
    return text;
}

std::string CaseLine(ClientRecord& client, LawyerInfoRecord& lawyer) {
    CsvLine line;
    line.Text(IsoDate(client.get_date_case()));
    line.Text(std::wstring(client.get_lname()));
    line.Text(std::wstring(client.get_fname()));
    line.Text(std::wstring(client.get_mname()));
    line.Text(std::string(client.get_juvenile() ? "yes" : "no"));
    line.Text(std::wstring(client.get_act()));
    line.Text(std::string(client.get_status() ? "yes" : "no"));
    const LONG payType = client.get_pay_type();
    line.Text(std::string(PayTypeName(payType)));
    line.Text(std::string(client.get_currency() == EURO ? "EURO" : "USD"));
    line.Money(client.get_pay_agreement());
    line.Fraction(client.get_mrot_percent());
    line.Number(client.CountBillableDays());
    line.Number(client.SumBillableHours());
    const double due = AccountAmountDue(client, lawyer, payType);
    const double received = client.TotalPaid();
    line.Money(due);
    line.Money(received);
    line.Money(due - received);
    line.Text(std::wstring(CasePaymentText(client)));
    line.Number(client.Id());
    return line.Take();
}

const char* CurrencyName(ClientRecord& client) {
    return client.get_currency() == EURO ? "EURO" : "USD";
}

void CaseColumns(CsvLine& line, ClientRecord& client) {
    line.Number(client.Id());
    line.Text(IsoDate(client.get_date_case()));
    line.Text(std::wstring(client.get_lname()));
    line.Text(std::wstring(client.get_fname()));
    line.Text(std::wstring(client.get_mname()));
    line.Text(std::wstring(client.get_act()));
}

// The case's payments in the Pays dialog's order (by date).
std::string PaymentLines(ClientRecord& client) {
    std::string lines;
    PayList pays(client.Pays());
    pays.Open();
    for (; !pays.IsEOF(); pays.MoveNext()) {
        PayRecord* pay = pays.Current();
        CsvLine line;
        CaseColumns(line, client);
        line.Text(IsoDate(pay->get_pay_date()));
        line.Number(pay->get_n());
        line.Money(pay->get_amount());
        line.Text(std::string(CurrencyName(client)));
        line.Text(std::string(pay->get_written_off() ? "yes" : "no"));
        lines += line.Take();
    }
    pays.Close();
    return lines;
}

// The case's actions in the Case management dialog's order (by date).
std::string ActionLines(ClientRecord& client) {
    std::string lines;
    WorkDayList actions(client.WorkDays());
    actions.Open(L"workday_date");
    for (; !actions.IsEOF(); actions.MoveNext()) {
        WorkDayRecord* action = actions.Current();
        CsvLine line;
        CaseColumns(line, client);
        line.Text(IsoDate(action->get_workday_date()));
        line.Text(std::wstring(action->get_action()));
        line.Text(std::string(action->get_count() ? "yes" : "no"));
        line.Number(action->get_hours());
        line.Text(std::wstring(action->get_note()));
        lines += line.Take();
    }
    actions.Close();
    return lines;
}

// Told after each case's lines; false stops the work (the user cancelled).
using CaseDone = std::function<bool()>;

// The cases in the list's order.
std::vector<LONG> ListedCases(Database& database) {
    std::vector<LONG> ids;
    ClientList cases(&database);
    cases.Open();
    for (; !cases.IsEOF(); cases.MoveNext())
        ids.push_back(cases.Current()->Id());
    cases.Close();
    return ids;
}

// The byte-order mark, the header and every case's lines, cases in the given order; nothing
// when done stopped the work.
template <std::size_t N, typename Lines>
std::optional<std::string> CsvOfCases(Database& database, const char* const (&header)[N],
                                      Lines lines, const std::vector<LONG>& ids,
                                      const CaseDone& done) {
    std::string csv = kByteOrderMark;
    CsvLine names;
    for (const char* name : header)
        names.Text(std::string(name));
    csv += names.Take();
    for (const LONG id : ids) {
        ClientRecord client(&database, id);
        csv += lines(client);
        if (!done())
            return std::nullopt;
    }
    return csv;
}

template <std::size_t N, typename Lines>
std::string CsvOfAllCases(Database& database, const char* const (&header)[N], Lines lines) {
    return *CsvOfCases(database, header, lines, ListedCases(database), [] { return true; });
}

std::optional<std::string> CasesCsv(Database& database, const std::vector<LONG>& ids,
                                    const CaseDone& done) {
    LawyerInfoRecord lawyer(&database);
    return CsvOfCases(
        database, kHeader, [&lawyer](ClientRecord& client) { return CaseLine(client, lawyer); },
        ids, done);
}

std::optional<std::string> PaymentsCsv(Database& database, const std::vector<LONG>& ids,
                                       const CaseDone& done) {
    return CsvOfCases(database, kPaymentsHeader, PaymentLines, ids, done);
}

std::optional<std::string> ActionsCsv(Database& database, const std::vector<LONG>& ids,
                                      const CaseDone& done) {
    return CsvOfCases(database, kActionsHeader, ActionLines, ids, done);
}

// "<chosen without .csv>-<part>.csv", beside the chosen file.
std::wstring CompanionPath(const std::wstring& chosen, const std::wstring& part) {
    std::wstring stem = chosen;
    if (stem.size() > 4) {
        std::wstring extension = stem.substr(stem.size() - 4);
        for (WCHAR& c : extension)
            c = static_cast<WCHAR>(std::towlower(c));
        if (extension == L".csv")
            stem.resize(stem.size() - 4);
    }
    return stem + L"-" + part + L".csv";
}

bool FileExists(const std::wstring& path) {
    const HANDLE found = FindFirstFileW(path.c_str(), nullptr);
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
    return MessageBoxW(window, text.c_str(), L"Export",
                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

std::string CasesAsCsv(Database& database) {
    return *CasesCsv(database, ListedCases(database), [] { return true; });
}

std::string PaymentsAsCsv(Database& database) {
    return CsvOfAllCases(database, kPaymentsHeader, PaymentLines);
}

std::string ActionsAsCsv(Database& database) {
    return CsvOfAllCases(database, kActionsHeader, ActionLines);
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
        std::optional<std::string> (*csv)(Database&, const std::vector<LONG>&, const CaseDone&);
        std::string text = {};
    };
    Part parts[] = {
        {L"cases", file, CasesCsv},
        {L"payments", CompanionPath(file, L"payments"), PaymentsCsv},
        {L"actions", CompanionPath(file, L"actions"), ActionsCsv},
    };
    if (!MayReplaceCompanions(window, parts[1].path, parts[2].path))
        return;
    std::wstring text;
    bool written = true;
    {
        WaitCursor wait;
        // Every file's text is made before any is written, under a progress window whose
        // Cancel leaves no file at all.
        const std::vector<LONG> ids = ListedCases(database);
        win::ProgressWindow progress(window, L"Export", L"Exporting the cases...",
                                     static_cast<long>(std::size(parts) * ids.size()));
        long casesDone = 0;
        const CaseDone done = [&] { return progress.Step(++casesDone); };
        for (Part& part : parts) {
            std::optional<std::string> csv = part.csv(database, ids, done);
            if (!csv) {
                MessageBoxW(window, L"The export was cancelled. No file was written.", L"Export",
                            MB_ICONASTERISK);
                return;
            }
            part.text = std::move(*csv);
        }
        // Each file is written whole or not at all; the first that cannot be written ends the
        // export, and the message names what was written and what was not.
        for (Part& part : parts) {
            std::string failure;
            if (!text.empty())
                text += L"\n\n";
            written = win::WriteWholeFile(win::NativePath(part.path.c_str()), part.text.data(),
                                          part.text.size(), failure);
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
