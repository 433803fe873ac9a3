#include "app/export_command.h"

#include "model/amount_due.h"
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "model/payment_text.h"
#include "platform/win/atomic_file.h"
#include "storage/client_list.h"
#include "ui/dialog_helpers.h"
#include "ui/file_choice.h"

#include <cstdio>
#include <cwchar>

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
    return line.Take();
}

} // namespace

std::string CasesAsCsv(Database& database) {
    std::string csv = kByteOrderMark;
    CsvLine header;
    for (const char* name : kHeader)
        header.Text(std::string(name));
    csv += header.Take();
    LawyerInfoRecord lawyer(&database);
    ClientList cases(&database);
    cases.Open();
    for (; !cases.IsEOF(); cases.MoveNext())
        csv += CaseLine(*cases.Current(), lawyer);
    cases.Close();
    return csv;
}

void ExportCommand(HWND window, Database& database) {
    WCHAR file[kChosenPathChars];
    DatedFileName(L"vadex", L"csv", file);
    if (!AskForFile(window, true, L"Export", L"CSV files (*.csv)\0*.csv\0All files (*)\0*\0",
                    L"csv", file))
        return;
    std::string failure;
    bool written;
    {
        WaitCursor wait;
        const std::string csv = CasesAsCsv(database);
        written = win::WriteWholeFile(win::NativePath(file), csv.data(), csv.size(), failure);
    }
    const std::wstring text = written ? L"The cases were exported to\n" + std::wstring(file)
                                      : L"The cases could not be exported to\n" +
                                            std::wstring(file) + L"\n\n" + ole::FromUtf8(failure) +
                                            L"\n\nNo file was left behind.";
    MessageBoxW(window, text.c_str(), L"Export", written ? MB_ICONASTERISK : MB_ICONHAND);
}
