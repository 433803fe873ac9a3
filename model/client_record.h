// One case of the lawyer: a row of table Client, with the lists of its payments and actions,
// the fee arrangement codes and the figures derived from the case's rows.
#pragma once

#include "model/pay_record.h"
#include "model/typed_record.h"
#include "model/work_day_record.h"
#include "storage/client_list.h"
#include "storage/pay_list.h"
#include "storage/work_day_list.h"

#include <memory>
#include <vector>

// The fee arrangement, the code in Client.pay_type.
enum PayType : LONG {
    MinimumWagePercent = 0, // mrot_percent of the minimum wage per day of work
    Fixed = 1,              // pay_agreement for the whole case
    Hourly = 2,             // pay_agreement per hour
    Daily = 3,              // pay_agreement per day
    Gratuitous = 4,         // free of charge; the code of a new case
};

// The code in Client.currency.
enum Currency : LONG { USD = 0, EURO = 1 };

// How far a case is paid, the result of ClientRecord::GetPaymentStatus.
enum PaymentStatus : int { NotPaid = 0, PartiallyPaid = 1, Paid = 2, Overpaid = 3 };

// How far paid is against due, the sums compared to the cent.
PaymentStatus PaymentStatusOf(double paid, double due);

class ClientRecord : public TypedRecord {
public:
    // Creates a new case with its defaults: in work, empty texts, every date today (only the
    // case date counting), free of charge in USD, mrot_percent 0.25.
    explicit ClientRecord(Database* database);
    // The record on an existing case; the database is not touched before the first access.
    ClientRecord(Database* database, LONG idClient);
    ~ClientRecord();

    LONG Id() const { return Key(); }
    // The case's actions, walked by the window that lists and edits them.
    WorkDayList& WorkDays() { return work_days_; }
    // The case's payments, walked by the Pays dialog (a copy where it walks while it may ask
    // for a figure of the case, since a copy has a cursor of its own).
    PayList& Pays() { return pays_; }

    bool get_status();
    void set_status(bool value);
    LPCWSTR get_lname();
    void set_lname(LPCWSTR value);
    LPCWSTR get_fname();
    void set_fname(LPCWSTR value);
    LPCWSTR get_mname();
    void set_mname(LPCWSTR value);
    LPCWSTR get_act();
    void set_act(LPCWSTR value);
    bool get_juvenile();
    void set_juvenile(bool value);
    bool get_arrested();
    void set_arrested(bool value);
    LPCWSTR get_date_arrested();
    void set_date_arrested(LPCWSTR value);
    bool get_discharged();
    void set_discharged(bool value);
    LPCWSTR get_date_discharged();
    void set_date_discharged(LPCWSTR value);
    LPCWSTR get_date_case();
    void set_date_case(LPCWSTR value);
    LPCWSTR get_investigator();
    void set_investigator(LPCWSTR value);
    LPCWSTR get_judge();
    void set_judge(LPCWSTR value);
    LPCWSTR get_note();
    void set_note(LPCWSTR value);
    LONG get_pay_type();
    void set_pay_type(LONG value);
    // Whether pay_type holds a whole number (NULL, a text or a fraction read as 0).
    bool has_pay_type_code();
    LONG get_currency();
    void set_currency(LONG value);
    double get_pay_agreement();
    void set_pay_agreement(double value);
    bool get_pay_notice_pass();
    void set_pay_notice_pass(bool value);
    LPCWSTR get_date_pay_notice();
    void set_date_pay_notice(LPCWSTR value);
    double get_mrot_percent();
    void set_mrot_percent(double value);
    LONG get_mrot_selected_option();
    void set_mrot_selected_option(LONG value);
    bool get_pay_decree_pass();
    void set_pay_decree_pass(bool value);
    LPCWSTR get_date_pay_decree();
    void set_date_pay_decree(LPCWSTR value);
    bool get_pay_college();
    void set_pay_college(bool value);
    LPCWSTR get_date_pay_college();
    void set_date_pay_college(LPCWSTR value);

    // The sum of all payments of the case, charged off or not.
    double TotalPaid();
    // The number of the case's actions marked billable.
    LONG CountBillableDays();
    // The number of all the case's actions.
    LONG CountActions();
    // The hours of the case's billable actions.
    LONG SumBillableHours();
    // What was paid against what is due by SQL over every action of the case, billable or
    // not; the minimum-wage arrangement is not rated. Sums compare to the cent.
    PaymentStatus GetPaymentStatus();

private:
    // Runs one statement on the record's statement recordset and calls row() for each row;
    // a statement that cannot be opened gives no rows.
    template <class RowFunction> void ForEachRow(LPCWSTR format, RowFunction row);

    PayList pays_;
    WorkDayList work_days_;
    // The insert of a new case and the status queries; made on first need.
    std::unique_ptr<DbRecordset> statement_;
};

// Every case's row in one walk, each column read as ClientRecord reads it: for work over all
// cases at once. Open, then while !IsEOF: the getters, MoveNext; then Close. A text stays valid
// until the next getter.
class ClientRows {
public:
    explicit ClientRows(Database* database) : walk_(database) {}
    bool Open() { return walk_.Open(); }
    // Every column, for the getters below the first seven too.
    bool OpenAllColumns() { return walk_.OpenAllColumns(); }
    // The rows of one case alone.
    bool OpenCase(LONG idClient) { return walk_.OpenCase(idClient); }
    bool IsEOF() { return walk_.IsEOF(); }
    void MoveNext() { walk_.MoveNext(); }
    void Close() { walk_.Close(); }

    LONG Id();
    bool get_status();
    LPCWSTR get_lname();
    LPCWSTR get_fname();
    LPCWSTR get_mname();
    LPCWSTR get_act();
    bool get_juvenile();
    // The texts appended to text, as their getters read them; for walks over every case.
    void AppendLname(std::wstring& text);
    void AppendFname(std::wstring& text);
    void AppendMname(std::wstring& text);
    void AppendAct(std::wstring& text);
    // Only after OpenAllColumns.
    LPCWSTR get_date_case();
    LONG get_pay_type();
    LONG get_currency();
    double get_pay_agreement();
    double get_mrot_percent();

private:
    ClientRowWalk walk_;
    DateText date_;
};

// A case's arrangement and payment status, as its record gives them.
struct CasePaymentStatus {
    LONG id;
    LONG payType;
    PaymentStatus status;
};

// Every case's payment status from one statement over all cases, as GetPaymentStatus gives it
// case by case, in the engine's order, a case at a time; none when the statement cannot be
// opened.
class PaymentStatusWalk {
public:
    explicit PaymentStatusWalk(Database* database) : walk_(database) {}
    bool Open() { return walk_.Open(); }
    bool IsEOF() { return walk_.IsEOF(); }
    void MoveNext() { walk_.MoveNext(); }
    void Close() { walk_.Close(); }
    // The status of the case under the walk.
    CasePaymentStatus Current();

private:
    ClientPaymentWalk walk_;
};
