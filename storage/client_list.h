// All cases, earliest case date first; also the statement that deletes a case.
#pragma once

#include "storage/record_list.h"

#include <cwchar>

class ClientRecord;

template <class Record> class ClientListOf : public RecordListOf<Record> {
public:
    explicit ClientListOf(Database* database) : RecordListOf<Record>(database) {}

    // Cases with equal dates come in the engine's order.
    bool Open() { return this->OpenCursor(L"select id_client from Client order by date_case"); }
    // The record of the case under the cursor; owned by the list.
    Record* Current() { return this->Keep(this->CurrentId()); }
    // The id of the case under the cursor, without making its record (a walk over every case).
    LONG CurrentCaseId() { return this->CurrentId(); }
    // The ids of the cases from the one under the cursor to the last, appended.
    void AppendCaseIds(std::vector<LONG>& ids) { this->AppendIdsToEnd(ids); }
    // Deletes the case's Client row only: its payments and actions stay in the file, reached
    // by nothing, since every list and sum goes through the case.
    void DeleteClient(LONG idClient) {
        this->DeleteById(L"delete from Client where id_client=%d", idClient);
    }
};

using ClientList = ClientListOf<ClientRecord>;

// What the case list finds and sorts by, of every case in one statement, in the engine's order:
// the table's first seven columns (id_client to juvenile) at their places, each read as the
// case's row statement gives it. Only these columns, so that 100,000 cases read in a few tens of
// ms.
class ClientRowWalk : public RecordList {
public:
    explicit ClientRowWalk(Database* database) : RecordList(database) {}
    bool Open() {
        return OpenCursor(
            L"select id_client, status, lname, fname, mname, act, juvenile from Client");
    }
    // Every column of every case, at their places in the row.
    bool OpenAllColumns() { return OpenCursor(L"select * from Client"); }
    // The rows of one case alone.
    bool OpenCase(LONG idClient) {
        WCHAR statement[150];
        std::swprintf(statement, 150,
                      L"select id_client, status, lname, fname, mname, act, juvenile from Client "
                      L"where id_client = %d",
                      static_cast<int>(idClient));
        return OpenCursor(statement);
    }
    FieldValue Field(LONG ordinal) { return CurrentField(ordinal); }
    void AppendText(LONG ordinal, std::wstring& text) { AppendCurrentText(ordinal, text); }
};

// The ids of every case in an order of the case list that the engine works out: by the key a
// function of the program's gives (adoce::DefineProgramFunction), cases with equal keys by date,
// then id, as the list of all cases gives them where its date index serves. Only for a database
// that calls the program's functions (Database::CallsProgramFunctions).
class ClientOrderWalk : public RecordList {
public:
    // The functions' names, each given the columns noted, in that order.
    static constexpr const char* kClientKey = "lexora_client_key"; // juvenile, lname, fname, mname
    static constexpr const char* kCaseKey = "lexora_case_key";     // act
    static constexpr const char* kStateKey = "lexora_state_key";   // status
    enum Key { ByClient, ByCase, ByState };

    explicit ClientOrderWalk(Database* database) : RecordList(database) {}
    bool Open(Key key) {
        switch (key) {
        case ByClient:
            return OpenCursor(L"select id_client from Client order by "
                              L"lexora_client_key(juvenile, lname, fname, mname), date_case, "
                              L"id_client");
        case ByCase:
            return OpenCursor(L"select id_client from Client order by lexora_case_key(act), "
                              L"date_case, id_client");
        case ByState:
            return OpenCursor(L"select id_client from Client order by lexora_state_key(status), "
                              L"date_case, id_client");
        }
        return false;
    }
    LONG CurrentCaseId() { return CurrentId(); }
    void AppendCaseIds(std::vector<LONG>& ids) { AppendIdsToEnd(ids); }
};

// Every case's fee figures in one statement, in the engine's order: id_client, pay_type,
// pay_agreement, the sum of the case's payments, the number of its actions by the day, and the
// sum over its actions of pay_agreement times hours by the hour. An action figure is read only
// for the arrangement it serves, on the condition the case's own status statements put (the
// engine tests it once per case, before any action): a case of another arrangement reads no
// action. Hours count as the action's record reads them: whole numbers of 32 bits, others as
// none. The engine adds each sum in the order the case's own status statements read their rows
// (by the id_client index), so the sums come out the same.
class ClientPaymentWalk : public RecordList {
public:
    explicit ClientPaymentWalk(Database* database) : RecordList(database) {}
    bool Open() {
        return OpenCursor(
            L"select id_client, pay_type, pay_agreement, "
            L"(select sum(amount) from Pay where Pay.id_client = Client.id_client), "
            L"(select count(*) from WorkDay where WorkDay.id_client = Client.id_client "
            L"and Client.pay_type = 3), "
            L"(select sum(Client.pay_agreement * hours) from WorkDay "
            L"where WorkDay.id_client = Client.id_client and Client.pay_type = 2 "
            L"and hours = round(hours) and hours >= -2147483648 and hours <= 2147483647) from "
            L"Client");
    }
    FieldValue Field(LONG ordinal) { return CurrentField(ordinal); }
};
