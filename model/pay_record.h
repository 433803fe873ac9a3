// One payment received on a case: a row of table Pay.
#pragma once

#include "model/typed_record.h"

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
