// One payment received on a case: a row of table Pay.
#pragma once

#include "model/typed_record.h"
#include "storage/pay_list.h"

class PayRecord : public TypedRecord {
public:
    // Creates a new payment of the case, dated today, number 0, amount 0, not charged off.
    PayRecord(Database* database, LONG idClient);
    // The record on an existing row; the database is not touched before the first access.
    PayRecord(Database* database, LONG idClient, LONG idPay);

    LONG Id() const { return Key(); }
    LONG IdClient() const { return id_client_; }

    LPCWSTR get_pay_date();
    void set_pay_date(LPCWSTR value);
    LONG get_n();
    void set_n(LONG value);
    double get_amount();
    void set_amount(double value);
    // The "Money charged off" mark: shown and edited, never used in any sum.
    bool get_written_off();
    void set_written_off(bool value);

private:
    LONG id_client_;
};

// Every payment's row in one walk, each column read as PayRecord reads it, each case's
// payments together in their list's order. Open, then while !IsEOF: the getters, MoveNext;
// then Close. A text stays valid until the next getter.
class PayRows {
public:
    explicit PayRows(Database* database) : walk_(database) {}
    bool Open() { return walk_.Open(); }
    bool IsEOF() { return walk_.IsEOF(); }
    void MoveNext() { walk_.MoveNext(); }
    void Close() { walk_.Close(); }

    LONG IdClient();
    LPCWSTR get_pay_date();
    LONG get_n();
    double get_amount();
    bool get_written_off();

private:
    PayRowWalk walk_;
    DateText date_;
};
