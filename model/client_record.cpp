/*
 * Reads and writes one case's row field by field, and derives sums and a payment status from the
 * case's payments and actions. ClientRecord works by id: its getters and setters pass a column's
 * place to inherited calls, its totals walk pays_ or work_days_, and GetPaymentStatus runs joined
 * statements of its own. ClientRows and PaymentStatusWalk instead take their figures from the
 * current row of a walk. Both ways of finding a status end in PaymentStatusOf, so they compare
 * money by the same rule.
 */
#include "model/client_record.h"

#include "storage/field_integer.h"

#include <cmath>
#include <cwchar>

namespace {

// Places of the columns in a Client row, with the id at 0. The insert in the constructor gives its
// values by place in this same order, so a column added or moved here must be added or moved there
// too.
enum ClientColumn : LONG {
    k_status = 1,
    k_lname = 2,
    k_fname = 3,
    k_mname = 4,
    k_act = 5,
    k_juvenile = 6,
    k_arrested = 7,
    k_date_arrested = 8,
    k_discharged = 9,
    k_date_discharged = 10,
    k_date_case = 11,
    k_investigator = 12,
    k_judge = 13,
    k_note = 14,
    k_pay_type = 15,
    k_currency = 16,
    k_pay_agreement = 17,
    k_pay_notice_pass = 18,
    k_date_pay_notice = 19,
    k_mrot_percent = 20,
    k_mrot_selected_option = 21,
    k_pay_decree_pass = 22,
    k_date_pay_decree = 23,
    k_pay_college = 24,
    k_date_pay_college = 25,
};

// Money compares to the cent: sums of doubles differ in their last bits (0.1 + 0.2 is not
// 0.3), while what a person pays and owes is whole cents.
double Cents(double amount) {
    // Rounds rather than cuts: 0.29 * 100 comes to just under 29 in a double, and cutting would
    // make it 28 cents.
    return std::round(amount * 100.0);
}

} // namespace

// Makes a new case: takes a fresh id, then inserts a row of defaults under it, with empty texts
// and today in every date. The base is built first, so pays_ and work_days_ can be given its
// Key(). The new row's pay type, 4, matches none of the statements in GetPaymentStatus, so nothing
// is due there until another is set.
ClientRecord::ClientRecord(Database* database)
    : TypedRecord(database, L"Client", L"id_client", database->AllocateId(L"id_client")),
      pays_(database, Key()), work_days_(database, Key()),
      statement_(std::make_unique<DbRecordset>(database->Connection())) {
    if (!Created()) {
        CreationFailed(L"The new case");
        return;
    }
    WCHAR today[30];
    TodayShortDate(today, 30);
    // The fraction goes in as the user's number text ("0,25" under a decimal comma).
    WCHAR quarter[20];
    // If the formatting fails, the buffer is emptied so that the insert does not read unset
    // characters; the share then goes in as an empty text.
    if (GetNumberFormatW(LOCALE_USER_DEFAULT, 0, L"0.25", nullptr, quarter, 20) == 0)
        quarter[0] = L'\0';
    // The statement names no columns, so the order of the arguments decides where each lands: the
    // fourth date goes to place 19 and quarter to place 20, k_mrot_percent.
    WCHAR statement[400];
    std::swprintf(statement, 400,
                  L"insert into Client values (%d, TRUE, \"\", \"\", \"\", \"\", FALSE, FALSE, "
                  L"\"%ls\", FALSE, \"%ls\", \"%ls\", \"\", \"\", \"\", 4, 0, 0, FALSE, \"%ls\", "
                  L"\"%ls\", 30,  FALSE, \"%ls\", FALSE, \"%ls\")",
                  static_cast<int>(Id()), today, today, today, today, quarter, today, today);
    // The id is used up whether or not the insert succeeds.
    if (!statement_->Open(statement, adOpenForwardOnly, adLockReadOnly))
        CreationFailed(L"The new case");
}

// Opens a case by an id the caller already has. statement_ stays null here, and GetPaymentStatus
// makes it at its first use.
ClientRecord::ClientRecord(Database* database, LONG idClient)
    : TypedRecord(database, L"Client", L"id_client", idClient), pays_(database, idClient),
      work_days_(database, idClient) {}

ClientRecord::~ClientRecord() = default;

bool ClientRecord::get_status() {
    return ReadBit(k_status);
}
void ClientRecord::set_status(bool value) {
    WriteBit(k_status, value);
}
LPCWSTR ClientRecord::get_lname() {
    return ReadText(k_lname);
}
void ClientRecord::set_lname(LPCWSTR value) {
    WriteText(k_lname, value);
}
LPCWSTR ClientRecord::get_fname() {
    return ReadText(k_fname);
}
void ClientRecord::set_fname(LPCWSTR value) {
    WriteText(k_fname, value);
}
LPCWSTR ClientRecord::get_mname() {
    return ReadText(k_mname);
}
void ClientRecord::set_mname(LPCWSTR value) {
    WriteText(k_mname, value);
}
LPCWSTR ClientRecord::get_act() {
    return ReadText(k_act);
}
void ClientRecord::set_act(LPCWSTR value) {
    WriteText(k_act, value);
}
bool ClientRecord::get_juvenile() {
    return ReadBit(k_juvenile);
}
void ClientRecord::set_juvenile(bool value) {
    WriteBit(k_juvenile, value);
}
bool ClientRecord::get_arrested() {
    return ReadBit(k_arrested);
}
void ClientRecord::set_arrested(bool value) {
    WriteBit(k_arrested, value);
}
LPCWSTR ClientRecord::get_date_arrested() {
    return ReadDate(k_date_arrested);
}
// Stored as the text given, as in all the date setters here; only the getters go through ReadDate.
void ClientRecord::set_date_arrested(LPCWSTR value) {
    WriteText(k_date_arrested, value);
}
bool ClientRecord::get_discharged() {
    return ReadBit(k_discharged);
}
void ClientRecord::set_discharged(bool value) {
    WriteBit(k_discharged, value);
}
LPCWSTR ClientRecord::get_date_discharged() {
    return ReadDate(k_date_discharged);
}
void ClientRecord::set_date_discharged(LPCWSTR value) {
    WriteText(k_date_discharged, value);
}
LPCWSTR ClientRecord::get_date_case() {
    return ReadDate(k_date_case);
}
void ClientRecord::set_date_case(LPCWSTR value) {
    WriteText(k_date_case, value);
}
LPCWSTR ClientRecord::get_investigator() {
    return ReadText(k_investigator);
}
void ClientRecord::set_investigator(LPCWSTR value) {
    WriteText(k_investigator, value);
}
LPCWSTR ClientRecord::get_judge() {
    return ReadText(k_judge);
}
void ClientRecord::set_judge(LPCWSTR value) {
    WriteText(k_judge, value);
}
LPCWSTR ClientRecord::get_note() {
    return ReadText(k_note);
}
void ClientRecord::set_note(LPCWSTR value) {
    WriteText(k_note, value);
}
LONG ClientRecord::get_pay_type() {
    return ReadInteger(k_pay_type);
}
void ClientRecord::set_pay_type(LONG value) {
    WriteInteger(k_pay_type, value);
}
// Looks at the type of the raw value, which the LONG from get_pay_type cannot tell: only a VT_I4
// counts, so a null or a text answers false.
bool ClientRecord::has_pay_type_code() {
    return ReadField(k_pay_type, L"Client", L"id_client", Id()).vt == VT_I4;
}
LONG ClientRecord::get_currency() {
    return ReadInteger(k_currency);
}
void ClientRecord::set_currency(LONG value) {
    WriteInteger(k_currency, value);
}
double ClientRecord::get_pay_agreement() {
    return ReadReal(k_pay_agreement);
}
void ClientRecord::set_pay_agreement(double value) {
    WriteReal(k_pay_agreement, value);
}
bool ClientRecord::get_pay_notice_pass() {
    return ReadBit(k_pay_notice_pass);
}
void ClientRecord::set_pay_notice_pass(bool value) {
    WriteBit(k_pay_notice_pass, value);
}
LPCWSTR ClientRecord::get_date_pay_notice() {
    return ReadDate(k_date_pay_notice);
}
void ClientRecord::set_date_pay_notice(LPCWSTR value) {
    WriteText(k_date_pay_notice, value);
}
double ClientRecord::get_mrot_percent() {
    return ReadReal(k_mrot_percent);
}
void ClientRecord::set_mrot_percent(double value) {
    WriteReal(k_mrot_percent, value);
}
LONG ClientRecord::get_mrot_selected_option() {
    return ReadInteger(k_mrot_selected_option);
}
void ClientRecord::set_mrot_selected_option(LONG value) {
    WriteInteger(k_mrot_selected_option, value);
}
bool ClientRecord::get_pay_decree_pass() {
    return ReadBit(k_pay_decree_pass);
}
void ClientRecord::set_pay_decree_pass(bool value) {
    WriteBit(k_pay_decree_pass, value);
}
LPCWSTR ClientRecord::get_date_pay_decree() {
    return ReadDate(k_date_pay_decree);
}
void ClientRecord::set_date_pay_decree(LPCWSTR value) {
    WriteText(k_date_pay_decree, value);
}
bool ClientRecord::get_pay_college() {
    return ReadBit(k_pay_college);
}
void ClientRecord::set_pay_college(bool value) {
    WriteBit(k_pay_college, value);
}
LPCWSTR ClientRecord::get_date_pay_college() {
    return ReadDate(k_date_pay_college);
}
void ClientRecord::set_date_pay_college(LPCWSTR value) {
    WriteText(k_date_pay_college, value);
}

// Adds up the payments without rounding, so the sum may be off in its last bits; compare it by
// cents, as PaymentStatusOf does. A case with no payments gives 0. It moves and closes the
// record's one pays_ walk, so it must not run inside another use of that walk.
double ClientRecord::TotalPaid() {
    double sum = 0.0;
    pays_.Open();
    for (; !pays_.IsEOF(); pays_.MoveNext())
        sum = pays_.Current()->get_amount() + sum;
    pays_.Close();
    return sum;
}

// Counts billable actions, not calendar days: two of them on one date give 2.
LONG ClientRecord::CountBillableDays() {
    LONG count = 0;
    work_days_.Open(L"id_workday");
    for (; !work_days_.IsEOF(); work_days_.MoveNext())
        if (work_days_.Current()->get_count())
            ++count;
    work_days_.Close();
    return count;
}

// Takes the same walk as CountBillableDays but does not ask get_count, so actions that are not
// billable count too.
LONG ClientRecord::CountActions() {
    LONG count = 0;
    work_days_.Open(L"id_workday");
    for (; !work_days_.IsEOF(); work_days_.MoveNext())
        ++count;
    work_days_.Close();
    return count;
}

// Sums the hours of the billable actions only. The addition is done unsigned because signed
// overflow is undefined in C++; past 2147483647 the result goes on from -2147483648.
LONG ClientRecord::SumBillableHours() {
    LONG hours = 0;
    work_days_.Open(L"id_workday");
    for (; !work_days_.IsEOF(); work_days_.MoveNext())
        if (work_days_.Current()->get_count())
            hours = static_cast<LONG>(static_cast<ULONG>(hours) + // 32-bit, wrapping
                                      static_cast<ULONG>(work_days_.Current()->get_hours()));
    work_days_.Close();
    return hours;
}

// Runs row once for each row of the statement. The format must hold a single %d, for the case's
// id, and the filled text must fit in 300 characters. row gets no argument and reads the current
// row through statement_, so it must not open statement_ for anything else. statement_ must
// already be set.
template <class RowFunction> void ClientRecord::ForEachRow(LPCWSTR format, RowFunction row) {
    WCHAR statement[300];
    std::swprintf(statement, 300, format, static_cast<int>(Id()));
    if (!statement_->Open(statement, adOpenForwardOnly, adLockReadOnly))
        return; // its end could never be seen
    statement_->MoveFirst();
    for (; !statement_->IsEOF(); statement_->MoveNext())
        row();
}

// Adds up what was paid and what is due with one statement for each arrangement. Each filters on
// its pay_type, so at most one of them adds to due. For a type none of them names, due stays 0 and
// any payment of a cent or more makes the case Overpaid. A statement that does not open adds
// nothing.
PaymentStatus ClientRecord::GetPaymentStatus() {
    if (!statement_)
        statement_ = std::make_unique<DbRecordset>(GetDatabase()->Connection());
    double paid = 0.0;
    double due = 0.0;
    ForEachRow(L"select Pay.amount from Pay INNER JOIN Client ON Client.id_client=Pay.id_client "
               L"where Client.id_client = %d",
               [&] { paid = FieldReal(statement_->GetValue(0)) + paid; });
    // Every action counts, billable or not: the rate is added once per action.
    ForEachRow(L"select pay_agreement from Client INNER JOIN WorkDay ON "
               L"Client.id_client=WorkDay.id_client where Client.pay_type=3 and "
               L"Client.id_client = %d",
               [&] { due = FieldReal(statement_->GetValue(0)) + due; });
    // At a rate of 50, actions of 2 and 3 hours add 100 and 150, so 250 is due.
    ForEachRow(L"select pay_agreement, hours  from Client INNER JOIN WorkDay ON "
               L"Client.id_client=WorkDay.id_client where Client.pay_type=2 and "
               L"Client.id_client = %d",
               [&] {
                   const double rate = FieldReal(statement_->GetValue(0));
                   const double hours = FieldInteger(statement_->GetValue(1));
                   due = rate * hours + due;
               });
    // No join with WorkDay here: it would give a row per action, and a fixed price of 100 with
    // three actions would come to 300.
    ForEachRow(L"select pay_agreement from Client where pay_type=1 and Client.id_client = %d",
               [&] { due = FieldReal(statement_->GetValue(0)) + due; });

    return PaymentStatusOf(paid, due);
}

// The order of the tests matters: with nothing paid the answer is NotPaid even when nothing is
// due, though the cents are equal. A payment of 0.004 rounds to 0 cents and is NotPaid as well,
// while 0.1 + 0.2 against 0.3 is 30 cents on both sides, so Paid.
PaymentStatus PaymentStatusOf(double paid, double due) {
    const double paidCents = Cents(paid);
    const double dueCents = Cents(due);
    if (paidCents == 0.0)
        return NotPaid;
    if (paidCents < dueCents)
        return PartiallyPaid;
    if (paidCents == dueCents)
        return Paid;
    return Overpaid;
}

// What is due comes as GetPaymentStatus adds it: the rate once per action by the day, the rate
// times the hours summed over the actions by the hour, the rate for the whole case.
CasePaymentStatus PaymentStatusWalk::Current() {
    // Places of the fields in the walk's row; its statement must give them in this order.
    enum { kId, kPayType, kRate, kPaid, kActions, kRatedHours };
    const LONG payType = FieldInteger(walk_.Field(kPayType));
    double due = 0.0;
    if (payType == Daily) {
        const double rate = FieldReal(walk_.Field(kRate));
        // Added one by one, since a product can differ in the last bits: 0.1 added ten times falls
        // just short of 1, while 0.1 * 10 is 1. With no actions the loop does not run and due
        // stays 0.
        for (LONG i = FieldInteger(walk_.Field(kActions)); i > 0; --i)
            due = rate + due;
    } else if (payType == Hourly) {
        // The walk gives rate times hours already summed, so the rate is not read here.
        due = FieldReal(walk_.Field(kRatedHours));
    } else if (payType == Fixed) {
        due = FieldReal(walk_.Field(kRate));
    }
    // For any other arrangement due is still 0, as in GetPaymentStatus.
    const double paid = FieldReal(walk_.Field(kPaid));
    return {FieldInteger(walk_.Field(kId)), payType, PaymentStatusOf(paid, due)};
}

// The walk's columns are the table's first seven, at their places in the row.
LONG ClientRows::Id() {
    // Place 0 has no name in ClientColumn, which starts at 1.
    return FieldInteger(walk_.Field(0));
}
bool ClientRows::get_status() {
    return FieldBit(walk_.Field(k_status));
}
LPCWSTR ClientRows::get_lname() {
    return FieldText(walk_.Field(k_lname));
}
LPCWSTR ClientRows::get_fname() {
    return FieldText(walk_.Field(k_fname));
}
LPCWSTR ClientRows::get_mname() {
    return FieldText(walk_.Field(k_mname));
}
LPCWSTR ClientRows::get_act() {
    return FieldText(walk_.Field(k_act));
}
// The Append calls hand the caller's own string to the walk instead of returning a pointer from
// FieldText.
void ClientRows::AppendLname(std::wstring& text) {
    walk_.AppendText(k_lname, text);
}
void ClientRows::AppendFname(std::wstring& text) {
    walk_.AppendText(k_fname, text);
}
void ClientRows::AppendMname(std::wstring& text) {
    walk_.AppendText(k_mname, text);
}
void ClientRows::AppendAct(std::wstring& text) {
    walk_.AppendText(k_act, text);
}
bool ClientRows::get_juvenile() {
    return FieldBit(walk_.Field(k_juvenile));
}
// Goes through the date_ member, unlike the other texts, which come from FieldText.
LPCWSTR ClientRows::get_date_case() {
    return date_.Of(walk_.Field(k_date_case));
}
LONG ClientRows::get_pay_type() {
    return FieldInteger(walk_.Field(k_pay_type));
}
LONG ClientRows::get_currency() {
    return FieldInteger(walk_.Field(k_currency));
}
// Read with FieldReal, as GetPaymentStatus reads the same column.
double ClientRows::get_pay_agreement() {
    return FieldReal(walk_.Field(k_pay_agreement));
}
double ClientRows::get_mrot_percent() {
    return FieldReal(walk_.Field(k_mrot_percent));
}
