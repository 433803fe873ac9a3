/*
 * Maps the columns of a Pay row to typed values. PayRecord works on one row by its key, through
 * the readers and writers of TypedRecord, while PayRows takes the same columns from the row under
 * a walk and converts them with the same Field functions, but keeps no note for a later write.
 */
#include "model/pay_record.h"

#include "storage/field_integer.h"

namespace {
// Positions count from 0, the key id_pay, so the order here must match the order in which the
// insert gives its values.
enum PayColumn : LONG { kIdClient = 1, kPayDate = 2, kN = 3, kAmount = 4, kWrittenOff = 5 };
}

PayRecord::PayRecord(Database* database, LONG idClient)
    : TypedRecord(database, L"Pay", L"id_pay", database->AllocateId(L"id_pay")),
      id_client_(idClient) {
    // After the key, the case and the date come n 0, amount 0 and written_off FALSE, columns 3 to
    // 5.
    InsertTodaysRowOfCase(id_client_, L"0, 0, FALSE", L"The new payment");
}

PayRecord::PayRecord(Database* database, LONG idClient, LONG idPay)
    : TypedRecord(database, L"Pay", L"id_pay", idPay), id_client_(idClient) {}

LPCWSTR PayRecord::get_pay_date() {
    return ReadDate(kPayDate);
}
void PayRecord::set_pay_date(LPCWSTR value) {
    WriteText(kPayDate, value);
}
LONG PayRecord::get_n() {
    return ReadInteger(kN);
}
void PayRecord::set_n(LONG value) {
    WriteInteger(kN, value);
}
double PayRecord::get_amount() {
    return ReadReal(kAmount);
}
void PayRecord::set_amount(double value) {
    WriteReal(kAmount, value);
}
bool PayRecord::get_written_off() {
    return ReadBit(kWrittenOff);
}
void PayRecord::set_written_off(bool value) {
    WriteBit(kWrittenOff, value);
}

LONG PayRows::IdClient() {
    return FieldInteger(walk_.Field(kIdClient));
}
LPCWSTR PayRows::get_pay_date() {
    return date_.Of(walk_.Field(kPayDate));
}
LONG PayRows::get_n() {
    return FieldInteger(walk_.Field(kN));
}
double PayRows::get_amount() {
    return FieldReal(walk_.Field(kAmount));
}
bool PayRows::get_written_off() {
    return FieldBit(walk_.Field(kWrittenOff));
}
