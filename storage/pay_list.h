// The payments of one case, earliest payment date first.
#pragma once

#include "storage/record_list.h"

class PayRecord;

template <class Record> class PayListOf : public RecordListOf<Record> {
public:
    PayListOf(Database* database, LONG idClient)
        : RecordListOf<Record>(database), id_client_(idClient) {}
    // Walks the same case independently of the other list.
    PayListOf(const PayListOf& other) : PayListOf(other.GetDatabase(), other.id_client_) {}
    PayListOf& operator=(const PayListOf&) = delete;

    LONG IdClient() const { return id_client_; }

    bool Open() {
        WCHAR statement[100];
        std::swprintf(statement, 100,
                      L"select id_pay from Pay where id_client = %d order by pay_date",
                      static_cast<int>(id_client_));
        return this->OpenCursor(statement);
    }
    // The record of the row under the cursor; owned by the list.
    Record* Current() { return this->Keep(id_client_, this->CurrentId()); }
    // Creates a new payment of the case and keeps its record; the cursor is not touched. Null
    // when it could not be created (the user has been told).
    Record* AddPay() {
        Record* added = this->Keep(id_client_);
        return added->Created() ? added : nullptr;
    }
    void DeletePay(LONG idPay) { this->DeleteById(L"delete from Pay where id_pay=%d", idPay); }

private:
    LONG id_client_;
};

using PayList = PayListOf<PayRecord>;

// Every payment with every column, each case's together in the order of its PayList, cases by
// id: for work over all payments at once.
class PayRowWalk : public RecordList {
public:
    explicit PayRowWalk(Database* database) : RecordList(database) {}
    bool Open() { return OpenCursor(L"select * from Pay order by id_client, pay_date"); }
    FieldValue Field(LONG ordinal) { return CurrentField(ordinal); }
};
