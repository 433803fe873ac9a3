/*
 * Maps the columns of a WorkDay row to typed getters and setters by position. WorkDayRecord reads
 * and writes one row through its TypedRecord base, while WorkDayRows only reads the row its walk
 * stands on. Both use the same column numbers, so the table and the walk must keep the same column
 * order.
 */
#include "model/work_day_record.h"

#include "storage/field_integer.h"

namespace {
enum WorkDayColumn : LONG {
    kIdClient = 1,
    kDate = 2,
    kAction = 3,
    kCount = 4,
    kHours = 5,
    kNote = 6
};
}

WorkDayRecord::WorkDayRecord(Database* database, LONG idClient)
    : TypedRecord(database, L"WorkDay", L"id_workday", database->AllocateId(L"id_workday")),
      id_client_(idClient) {
    // The literals fill kAction to kNote in order, so a change to those columns must be made here
    // too.
    InsertTodaysRowOfCase(id_client_, L"\"\", TRUE, 0, \"\"", L"The new action");
}

// idClient is kept as given, not compared with the row's own kIdClient.
WorkDayRecord::WorkDayRecord(Database* database, LONG idClient, LONG idWorkday)
    : TypedRecord(database, L"WorkDay", L"id_workday", idWorkday), id_client_(idClient) {}

LPCWSTR WorkDayRecord::get_workday_date() {
    return ReadDate(kDate);
}
void WorkDayRecord::set_workday_date(LPCWSTR value) {
    WriteText(kDate, value);
}
LPCWSTR WorkDayRecord::get_action() {
    return ReadText(kAction);
}
void WorkDayRecord::set_action(LPCWSTR value) {
    WriteText(kAction, value);
}
bool WorkDayRecord::get_count() {
    return ReadBit(kCount);
}
void WorkDayRecord::set_count(bool value) {
    WriteBit(kCount, value);
}
LONG WorkDayRecord::get_hours() {
    return ReadInteger(kHours);
}
void WorkDayRecord::set_hours(LONG value) {
    WriteInteger(kHours, value);
}
LPCWSTR WorkDayRecord::get_note() {
    return ReadText(kNote);
}
void WorkDayRecord::set_note(LPCWSTR value) {
    WriteText(kNote, value);
}

// Read from the row, unlike WorkDayRecord::IdClient, because the walk passes from case to case.
LONG WorkDayRows::IdClient() {
    return FieldInteger(walk_.Field(kIdClient));
}
LPCWSTR WorkDayRows::get_workday_date() {
    return date_.Of(walk_.Field(kDate));
}
LPCWSTR WorkDayRows::get_action() {
    return FieldText(walk_.Field(kAction));
}
bool WorkDayRows::get_count() {
    return FieldBit(walk_.Field(kCount));
}
LONG WorkDayRows::get_hours() {
    return FieldInteger(walk_.Field(kHours));
}
LPCWSTR WorkDayRows::get_note() {
    return FieldText(walk_.Field(kNote));
}
