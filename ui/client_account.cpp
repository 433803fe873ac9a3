/*
 * Builds a client's account as an HTML text and saves it as a PDF. MakeClientAccount proposes a
 * file name, asks where to save, has ClientAccountText compose the sheet, writes it and opens the
 * result. The sheet joins the lawyer, the client, the case, the fee and the payments, with the
 * balance worked out as the amount due less the payments added up by PaymentRows. Record texts
 * pass through Escaped on their way into the HTML, and are copied into strings before the record
 * is read again.
 */
#include "ui/client_account.h"

#include "model/amount_due.h"
#include "model/fee_names.h"
#include "platform/win/pdf_document.h"
#include "storage/pay_list.h"
#include "ui/dialog_helpers.h"
#include "ui/file_choice.h"
#include "ui/shell_open.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Turns plain text into HTML text, to be applied once: a second pass would turn "&amp;" into
// "&amp;amp;". Working character by character keeps it from escaping its own replacements.
std::wstring Escaped(std::wstring_view text) {
    std::wstring out;
    for (const WCHAR c : text) {
        switch (c) {
        case L'&':
            out += L"&amp;";
            break;
        case L'<':
            out += L"&lt;";
            break;
        case L'>':
            out += L"&gt;";
            break;
        case L'"':
            out += L"&quot;";
            break;
        case L'\n':
            out += L"<br>";
            break;
        // Dropped, so that a Windows line end of two characters gives one line break and not two.
        case L'\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::wstring Money(double value) {
    return ole::FromUtf8(MoneyText(value));
}

// The texts that are not empty, separated.
std::wstring Joined(const std::vector<std::wstring>& parts, const std::wstring& separator) {
    std::wstring out;
    for (const std::wstring& part : parts) {
        // An empty part brings no separator either: "Smith", "" and "Lee" with a blank between
        // give "Smith Lee" with a single blank.
        if (part.empty())
            continue;
        if (!out.empty())
            out += separator;
        out += part;
    }
    return out;
}

// A text lives until the next read of its record: each is copied at once.
std::wstring ClientName(ClientRecord& client) {
    const std::wstring lname = client.get_lname();
    const std::wstring fname = client.get_fname();
    if (client.get_juvenile())
        return Joined({fname, lname}, L" "); // the free text the case list shows first
    const std::wstring mname = client.get_mname();
    return Joined({lname, fname, mname}, L" ");
}

// The lawyer's particulars by the labels of the sheet: the three name fields in their order,
// the free fields, the address and the telephones.
std::wstring LawyerLines(LawyerInfoRecord& lawyer) {
    const std::wstring name =
        Joined({lawyer.get_lname(), lawyer.get_fname(), lawyer.get_mname()}, L" ");
    // These are escaped one by one before joining, because the "<br>" between them has to stay
    // markup. Name, address and telephones are joined with plain text and can be escaped whole.
    const std::wstring custom = Joined({Escaped(lawyer.get_certificate()),
                                        Escaped(lawyer.get_reg_n()), Escaped(lawyer.get_the_bar())},
                                       L"<br>");
    const std::wstring address = Joined(
        {lawyer.get_street(), lawyer.get_city(), lawyer.get_region(), lawyer.get_countr()}, L", ");
    const std::wstring home = lawyer.get_home_phone();
    const std::wstring work = lawyer.get_work_phone();
    // The word goes with its number: a missing number gives an empty part, which Joined leaves
    // out. With neither number there is no "Tel.:" either.
    std::wstring phones =
        Joined({home.empty() ? L"" : L"home " + home, work.empty() ? L"" : L"work " + work}, L", ");
    if (!phones.empty())
        phones = L"Tel.: " + phones;
    return Joined({L"<b>" + Escaped(name) + L"</b>", custom, Escaped(address), Escaped(phones)},
                  L"<br>");
}

// Puts both texts in as they are, because values may hold markup such as the bold amount due; the
// caller escapes what comes from a record.
std::wstring Row(const std::wstring& label, const std::wstring& value) {
    return L"<tr><td>" + label + L"</td><td>" + value + L"</td></tr>";
}

// Answers plain text; ClientAccountText escapes it as a whole. The currency is named with every
// arrangement except the free one and an unknown one.
std::wstring FeeArrangement(ClientRecord& client, LawyerInfoRecord& lawyer, LONG payType,
                            const std::wstring& currency) {
    switch (payType) {
    case MinimumWagePercent: {
        // The share is a fraction: 0.5 is shown as 50%, and with a minimum wage of 1000 the daily
        // amount comes to 500.
        const double share = client.get_mrot_percent();
        WCHAR text[100];
        std::swprintf(text, 100, L"%d%% of the minimum wage per billable day: ",
                      static_cast<int>(share * 100.0));
        return text + Money(share * lawyer.get_mrot()) + L" " + currency;
    }
    case Fixed:
        return L"a fixed fee for the whole case: " + Money(client.get_pay_agreement()) + L" " +
               currency;
    case Hourly:
        return L"an hourly rate: " + Money(client.get_pay_agreement()) + L" " + currency;
    case Daily:
        return L"a daily rate: " + Money(client.get_pay_agreement()) + L" " + currency;
    case Gratuitous:
        return L"free of charge";
    default:
        // A type without wording of its own is shown by its number, so the sheet is still made.
        return L"arrangement " + std::to_wstring(payType);
    }
}

// Answers the table rows and adds the amounts to received, which it does not set to zero: the
// caller does. No payments give an empty text, which the caller uses to print "None." in place of
// a table.
std::wstring PaymentRows(ClientRecord& client, const std::wstring& currency, double& received) {
    std::wstring rows;
    PayList pays(client.Pays());
    pays.Open();
    for (; !pays.IsEOF(); pays.MoveNext()) {
        PayRecord* pay = pays.Current();
        const std::wstring date = pay->get_pay_date();
        const LONG number = pay->get_n();
        const double amount = pay->get_amount();
        const bool chargedOff = pay->get_written_off();
        // Charged-off payments count too: 100 received and 50 charged off add up to 150, and the
        // flag changes just the last column.
        received = amount + received;
        rows += L"<tr><td>" + Escaped(date) + L"</td><td>" + std::to_wstring(number) +
                L"</td><td align=\"right\">" + Money(amount) + L" " + currency + L"</td><td>" +
                (chargedOff ? L"yes" : L"no") + L"</td></tr>";
    }
    pays.Close();
    return rows;
}

std::wstring Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return ole::FormatShortDate(now.wYear, now.wMonth, now.wDay);
}

// account-<client>-YYYY-MM-DD.pdf, without the characters a file name cannot hold.
void AccountFileName(ClientRecord& client, WCHAR (&file)[kChosenPathChars]) {
    std::wstring name;
    // The name is cut to 40 characters first. Characters not allowed in file names become
    // underscores and blanks become hyphens, so "A/B Lee" gives "A_B-Lee".
    for (const WCHAR c : ClientName(client).substr(0, 40)) {
        if (c < 0x20 || std::wcschr(L"/\\:*?\"<>|", c))
            name += L'_';
        else
            name += c == L' ' ? L'-' : c;
    }
    // A client without any name gets plain "account". The joined text is a temporary that lives
    // until this call returns, so its pointer is good for the call and no longer.
    DatedFileName(name.empty() ? L"account" : (L"account-" + name).c_str(), L"pdf", file);
}

} // namespace

// Composes the whole sheet and writes nothing to disk. Court and judge appear when they are filled
// in, and the beginning and end of the case when their flags are set, whatever the date fields
// hold.
std::wstring ClientAccountText(ClientRecord& client, LawyerInfoRecord& lawyer,
                               const AccountTerms& terms) {
    const std::wstring currency = CurrencyName(terms.currency);
    std::wstring text = L"<html><body>";
    text += L"<h2>Account</h2><p>Date: " + Escaped(Today()) + L"</p>";
    text += L"<h3>Lawyer</h3><p>" + LawyerLines(lawyer) + L"</p>";
    text += L"<h3>Client</h3><p><b>" + Escaped(ClientName(client)) + L"</b></p>";

    text += L"<h3>Case</h3><table cellpadding=\"2\">";
    text += Row(L"Case", Escaped(client.get_act()));
    text += Row(L"Date", Escaped(client.get_date_case()));
    const std::wstring court = client.get_investigator();
    if (!court.empty())
        text += Row(L"Court", Escaped(court));
    const std::wstring judge = client.get_judge();
    if (!judge.empty())
        text += Row(L"Judge", Escaped(judge));
    if (client.get_arrested())
        text += Row(L"Begun", Escaped(client.get_date_arrested()));
    if (client.get_discharged())
        text += Row(L"Ended", Escaped(client.get_date_discharged()));
    text += L"</table>";

    text += L"<h3>Fee</h3><table cellpadding=\"2\">";
    text +=
        Row(L"Fee arrangement", Escaped(FeeArrangement(client, lawyer, terms.payType, currency)));
    // The quantity shown follows the arrangement: hours for an hourly rate, days for all the
    // others, a fixed fee included.
    if (terms.payType == Hourly)
        text += Row(L"Billable hours", std::to_wstring(client.SumBillableHours()));
    else
        text += Row(L"Billable days", std::to_wstring(client.CountBillableDays()));
    const double due = AccountAmountDue(client, lawyer, terms.payType);
    text += Row(L"Amount due", L"<b>" + Money(due) + L" " + currency + L"</b>");
    text += L"</table>";

    // The rows are built before anything is printed about payments, since the same walk adds up
    // the sum needed for the lines after the table.
    double received = 0.0;
    const std::wstring payments = PaymentRows(client, currency, received);
    text += L"<h3>Payments received</h3>";
    if (payments.empty())
        text += L"<p>None.</p>";
    else
        text += L"<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Date</th>"
                L"<th>№</th><th>Amount</th><th>Money charged off</th></tr>" +
                payments + L"</table>";
    text += L"<p>Received: " + Money(received) + L" " + currency + L"</p>";
    const double remaining = due - received;
    // The sign is read from the formatted text, so the wording agrees with the amount as printed
    // and not with a fraction too small to show. With 1000 due and 1200 received the rest is -200,
    // and the sheet says "Overpaid" with 200, the sign turned round.
    if (MoneyText(remaining)[0] == '-')
        text += L"<p><b>Overpaid: " + Money(-remaining) + L" " + currency + L"</b></p>";
    else
        text += L"<p><b>Still to pay: " + Money(remaining) + L" " + currency + L"</b></p>";
    text += L"</body></html>";
    return text;
}

// Runs the whole command, from the choice of a file to the opened PDF, and tells the user about a
// failure itself, so callers get no result to check.
void MakeClientAccount(HWND window, ClientRecord& client, LawyerInfoRecord& lawyer,
                       const AccountTerms& terms) {
    WCHAR file[kChosenPathChars];
    // The array serves both ways: it goes into the file question holding the proposed name and
    // comes out holding the chosen path.
    AccountFileName(client, file);
    // The filter is a list of label and pattern pairs, each ended by a null; the literal's own
    // closing null ends the list. When no file is chosen, nothing is built or written.
    if (!AskForFile(window, true, L"Account", L"PDF files (*.pdf)\0*.pdf\0All files (*)\0*\0",
                    L"pdf", file))
        return;
    std::string failure;
    bool written;
    {
        // The block ends the wait cursor before a message box or the shell's opener can appear.
        WaitCursor wait;
        const std::wstring title = L"Account: " + ClientName(client);
        written = win::WritePdfDocument(win::NativePath(file), title,
                                        ClientAccountText(client, lawyer, terms), failure);
    }
    if (!written) {
        const std::wstring text = L"The account could not be written to\n" + std::wstring(file) +
                                  L"\n\n" + ole::FromUtf8(failure) +
                                  L"\n\nNo file was left behind.";
        MessageBoxW(window, text.c_str(), L"Account", MB_ICONHAND);
        return;
    }
    // The account is already written at this point. If nothing opens it, the user is told where it
    // is, and the file stays.
    if (!OpenWithShell(window, file)) {
        const std::wstring text = L"The account was written to\n" + std::wstring(file);
        MessageBoxW(window, text.c_str(), L"Account", MB_ICONASTERISK);
    }
}

// Adds a button with a text and no picture, as wide as its text needs, after those already on the
// bar. A tap on it arrives as the command IDM_ACCOUNT.
void AddAccountButton(HWND menuBar) {
    TBBUTTON account{};
    account.iBitmap = I_IMAGENONE;
    account.idCommand = IDM_ACCOUNT;
    account.fsState = TBSTATE_ENABLED;
    account.fsStyle = TBSTYLE_AUTOSIZE;
    account.iString = reinterpret_cast<INT_PTR>(L"Account...");
    // The 1 is the number of buttons passed, so the structure is handed over by its address as an
    // array of one.
    SendMessageW(menuBar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&account));
}
