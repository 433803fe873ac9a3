// The actions of one case, in the order of a column the caller names.
#pragma once

#include "storage/record_list.h"

class WorkDayRecord;

template <class Record> class WorkDayListOf : public RecordListOf<Record> {
public:
    WorkDayListOf(Database* database, LONG idClient)
        : RecordListOf<Record>(database), id_client_(idClient) {}
    // Walks the same case independently of the other list.
    WorkDayListOf(const WorkDayListOf& other)
        : WorkDayListOf(other.GetDatabase(), other.id_client_) {}
    WorkDayListOf& operator=(const WorkDayListOf&) = delete;

    LONG IdClient() const { return id_client_; }

    // "workday_date" where the actions are shown, "id_workday" where they are only counted.
    // Rows with equal values come in the engine's order.
    bool Open(LPCWSTR orderColumn) {
        WCHAR statement[150];
        std::swprintf(statement, 150,
                      L"select id_workday from WorkDay where id_client = %d order by %ls",
                      static_cast<int>(id_client_), orderColumn);
        return this->OpenCursor(statement);
    }
    // The record of the row under the cursor; owned by the list.
    Record* Current() { return this->Keep(id_client_, this->CurrentId()); }
    // Creates a new action of the case and keeps its record; the cursor is not touched. Null
    // when it could not be created (the user has been told).
    Record* AddWorkDay() {
        Record* added = this->Keep(id_client_);
        return added->Created() ? added : nullptr;
    }
    void DeleteWorkDay(LONG idWorkday) {
        this->DeleteById(L"delete from WorkDay where id_workday=%d", idWorkday);
    }

private:
    LONG id_client_;
};

using WorkDayList = WorkDayListOf<WorkDayRecord>;

// Every action with every column, each case's together by date as its WorkDayList opened on
// "workday_date" gives them, cases by id: for work over all actions at once.
class WorkDayRowWalk : public RecordList {
public:
    explicit WorkDayRowWalk(Database* database) : RecordList(database) {}
    bool Open() { return OpenCursor(L"select * from WorkDay order by id_client, workday_date"); }
    FieldValue Field(LONG ordinal) { return CurrentField(ordinal); }
};
