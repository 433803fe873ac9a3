// One action done on a case: a row of table WorkDay.
#pragma once

#include "model/typed_record.h"
#include "storage/work_day_list.h"

class WorkDayRecord : public TypedRecord {
public:
    // Creates a new action of the case: dated today, no text, billable, 0 hours, no note.
    WorkDayRecord(Database* database, LONG idClient);
    // The record on an existing row; the database is not touched before the first access.
    WorkDayRecord(Database* database, LONG idClient, LONG idWorkday);

    LONG Id() const { return Key(); }
    LONG IdClient() const { return id_client_; }

    LPCWSTR get_workday_date();
    void set_workday_date(LPCWSTR value);
    LPCWSTR get_action();
    void set_action(LPCWSTR value);
    // The action counts as a billable day.
    bool get_count();
    void set_count(bool value);
    LONG get_hours();
    void set_hours(LONG value);
    LPCWSTR get_note();
    void set_note(LPCWSTR value);

private:
    LONG id_client_;
};

// Every action's row in one walk, each column read as WorkDayRecord reads it, each case's
// actions together by date. Open, then while !IsEOF: the getters, MoveNext; then Close. A text
// stays valid until the next getter.
class WorkDayRows {
public:
    explicit WorkDayRows(Database* database) : walk_(database) {}
    bool Open() { return walk_.Open(); }
    bool IsEOF() { return walk_.IsEOF(); }
    void MoveNext() { walk_.MoveNext(); }
    void Close() { walk_.Close(); }

    LONG IdClient();
    LPCWSTR get_workday_date();
    LPCWSTR get_action();
    bool get_count();
    LONG get_hours();
    LPCWSTR get_note();

private:
    WorkDayRowWalk walk_;
    DateText date_;
};
