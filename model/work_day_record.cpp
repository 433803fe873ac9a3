#include "model/work_day_record.h"

#include <cwchar>

namespace {
enum WorkDayColumn : LONG { kDate = 2, kAction = 3, kCount = 4, kHours = 5, kNote = 6 };
}

WorkDayRecord::WorkDayRecord(Database* database, LONG idClient)
    : TypedRecord(database, L"WorkDay", L"id_workday", database->AllocateId(L"id_workday")),
      id_client_(idClient) {
    WCHAR today[50];
    TodayShortDate(today, 50);
    WCHAR statement[200];
    std::swprintf(statement, 200,
                  L"insert into WorkDay values (%d, %d, \"%ls\", \"\", TRUE, 0, \"\")",
                  static_cast<int>(Id()), static_cast<int>(id_client_), today);
    // The id is used up whether or not the insert succeeds.
    DbRecordset insert(database->Connection());
    if (!insert.Open(statement, adOpenForwardOnly, adLockReadOnly))
        ReportUnsavedChange(L"The new action");
}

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
