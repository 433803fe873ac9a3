/*
 * Gives typed access to the one row of table LawyerInfo whose key is 1. The constructor makes sure
 * the row is there before anything is read or written, inserting the initial row from the schema
 * code when it is absent. After that each getter and setter passes its column's ordinal to
 * TypedRecord, which does the conversion.
 */
#include "model/lawyer_info_record.h"

#include "storage/schema.h"

namespace {
// Places in the table's row, to be kept in step with the schema. Places 1 to 16 are read as text
// and 17 as a number; place 0 has no accessor here.
enum LawyerInfoColumn : LONG {
    k_lname = 1,
    k_fname = 2,
    k_mname = 3,
    k_certificate = 4,
    k_reg_n = 5,
    k_the_bar = 6,
    k_countr = 7,
    k_state = 8,
    k_region = 9,
    k_city = 10,
    k_street = 11,
    k_house = 12,
    k_build = 13,
    k_flat = 14,
    k_home_phone = 15,
    k_work_phone = 16,
    k_mrot = 17,
};
} // namespace

// The key is a constant, not an allocated id, so the record counts as created from the start and
// its setters may write.
LawyerInfoRecord::LawyerInfoRecord(Database* database)
    : TypedRecord(database, L"LawyerInfo", L"id_lawyer", 1) {
    // A file without the row (written by another tool, or its row deleted) would show the
    // sheet empty and drop all that is typed into it: the row is made as a new file has it.
    DbRecordset row(database->Connection());
    // IsEOF is asked only when the select has opened, so a failed select is not mistaken for an
    // absent row and leads to no insert.
    if (row.Open(L"select id_lawyer from LawyerInfo where id_lawyer = 1", adOpenForwardOnly,
                 adLockReadOnly) &&
        row.IsEOF())
        row.Open(LawyerInfoInitialRow().c_str(), adOpenForwardOnly, adLockReadOnly);
}

// An empty result can mean an empty text, a NULL or a value that is not text.
LPCWSTR LawyerInfoRecord::get_lname() {
    return ReadText(k_lname);
}
// A null pointer is stored as an empty text, as in all the text setters here.
void LawyerInfoRecord::set_lname(LPCWSTR value) {
    WriteText(k_lname, value);
}
LPCWSTR LawyerInfoRecord::get_fname() {
    return ReadText(k_fname);
}
void LawyerInfoRecord::set_fname(LPCWSTR value) {
    WriteText(k_fname, value);
}
LPCWSTR LawyerInfoRecord::get_mname() {
    return ReadText(k_mname);
}
void LawyerInfoRecord::set_mname(LPCWSTR value) {
    WriteText(k_mname, value);
}
LPCWSTR LawyerInfoRecord::get_certificate() {
    return ReadText(k_certificate);
}
void LawyerInfoRecord::set_certificate(LPCWSTR value) {
    WriteText(k_certificate, value);
}
LPCWSTR LawyerInfoRecord::get_reg_n() {
    return ReadText(k_reg_n);
}
void LawyerInfoRecord::set_reg_n(LPCWSTR value) {
    WriteText(k_reg_n, value);
}
LPCWSTR LawyerInfoRecord::get_the_bar() {
    return ReadText(k_the_bar);
}
void LawyerInfoRecord::set_the_bar(LPCWSTR value) {
    WriteText(k_the_bar, value);
}
LPCWSTR LawyerInfoRecord::get_countr() {
    return ReadText(k_countr);
}
void LawyerInfoRecord::set_countr(LPCWSTR value) {
    WriteText(k_countr, value);
}
LPCWSTR LawyerInfoRecord::get_state() {
    return ReadText(k_state);
}
void LawyerInfoRecord::set_state(LPCWSTR value) {
    WriteText(k_state, value);
}
LPCWSTR LawyerInfoRecord::get_region() {
    return ReadText(k_region);
}
void LawyerInfoRecord::set_region(LPCWSTR value) {
    WriteText(k_region, value);
}
LPCWSTR LawyerInfoRecord::get_city() {
    return ReadText(k_city);
}
void LawyerInfoRecord::set_city(LPCWSTR value) {
    WriteText(k_city, value);
}
LPCWSTR LawyerInfoRecord::get_street() {
    return ReadText(k_street);
}
void LawyerInfoRecord::set_street(LPCWSTR value) {
    WriteText(k_street, value);
}
// House, build and flat are texts, so a value such as 12a is kept whole.
LPCWSTR LawyerInfoRecord::get_house() {
    return ReadText(k_house);
}
void LawyerInfoRecord::set_house(LPCWSTR value) {
    WriteText(k_house, value);
}
LPCWSTR LawyerInfoRecord::get_build() {
    return ReadText(k_build);
}
void LawyerInfoRecord::set_build(LPCWSTR value) {
    WriteText(k_build, value);
}
LPCWSTR LawyerInfoRecord::get_flat() {
    return ReadText(k_flat);
}
void LawyerInfoRecord::set_flat(LPCWSTR value) {
    WriteText(k_flat, value);
}
LPCWSTR LawyerInfoRecord::get_home_phone() {
    return ReadText(k_home_phone);
}
void LawyerInfoRecord::set_home_phone(LPCWSTR value) {
    WriteText(k_home_phone, value);
}
LPCWSTR LawyerInfoRecord::get_work_phone() {
    return ReadText(k_work_phone);
}
void LawyerInfoRecord::set_work_phone(LPCWSTR value) {
    WriteText(k_work_phone, value);
}
// A whole number in the column is accepted as well as a double; anything else reads as 0.
double LawyerInfoRecord::get_mrot() {
    return ReadReal(k_mrot);
}
// Setting 0 over a value that get_mrot could only show as 0, such as NULL, leaves the column as it
// is.
void LawyerInfoRecord::set_mrot(double value) {
    WriteReal(k_mrot, value);
}
