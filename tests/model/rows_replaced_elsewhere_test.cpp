// Another program deletes a record's row while the record is open and inserts a row that takes
// over its row id (SQLite hands out the highest row id again). The record's writes must never
// land in that other row: they write nothing and the user is told that the row was deleted.
// A row whose key is now on another row id (deleted and inserted again) is still written.
#include "model/lawyer_info_record.h"
#include "model/pay_record.h"
#include "model/work_day_record.h"
#include "tests/model/case_data_fixture.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_rows.h"
#include "tests/support/scoped_environment.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace {

// One table with a record: how to open the record on its row (the table's last one), how to
// read and write one text or number column through it, and the row another program puts in.
struct Table {
    const char* name;
    const char* key;
    const char* column; // the column written, read back as text
    const char* noun;   // what the row is to the user
    // Shared, not unique: the records have no virtual destructor, and a shared pointer made for
    // the record's own type destroys it as that type.
    std::function<std::shared_ptr<TypedRecord>(Database*, LONG idClient)> open;
    std::function<void(TypedRecord&)> read;
    std::function<void(TypedRecord&, int)> write; // value 1 or 2
    const char* otherRow;                         // an insert of a row with another key
    const char* written[3];                       // the column's text after write 1 and 2
};

template <class Record> Record& As(TypedRecord& record) {
    return static_cast<Record&>(record);
}

const LPCWSTR kTexts[] = {L"", L"first", L"second"};

const Table kTables[] = {
    {"Client",
     "id_client",
     "lname",
     "the case",
     [](Database* db, LONG idClient) { return std::make_shared<ClientRecord>(db, idClient); },
     [](TypedRecord& r) { As<ClientRecord>(r).get_lname(); },
     [](TypedRecord& r, int v) { As<ClientRecord>(r).set_lname(kTexts[v]); },
     "insert into Client (id_client, lname) values (900, 'another case')",
     {"", "first", "second"}},
    {"Pay",
     "id_pay",
     "amount",
     "the payment",
     [](Database* db, LONG idClient) { return std::make_shared<PayRecord>(db, idClient); },
     [](TypedRecord& r) { As<PayRecord>(r).get_amount(); },
     [](TypedRecord& r, int v) { As<PayRecord>(r).set_amount(v * 10.5); },
     "insert into Pay (id_pay, id_client, amount) values (900, 900, 7)",
     {"", "10.5", "21.0"}},
    {"WorkDay",
     "id_workday",
     "action",
     "the action",
     [](Database* db, LONG idClient) { return std::make_shared<WorkDayRecord>(db, idClient); },
     [](TypedRecord& r) { As<WorkDayRecord>(r).get_action(); },
     [](TypedRecord& r, int v) { As<WorkDayRecord>(r).set_action(kTexts[v]); },
     "insert into WorkDay (id_workday, id_client, action) values (900, 900, 'another action')",
     {"", "first", "second"}},
    {"LawyerInfo",
     "id_lawyer",
     "lname",
     "the lawyer's particulars",
     [](Database* db, LONG) { return std::make_shared<LawyerInfoRecord>(db); },
     [](TypedRecord& r) { As<LawyerInfoRecord>(r).get_lname(); },
     [](TypedRecord& r, int v) { As<LawyerInfoRecord>(r).set_lname(kTexts[v]); },
     "insert into LawyerInfo (id_lawyer, lname) values (2, 'another lawyer')",
     {"", "first", "second"}},
};

// How the record met its row before the other program came: by a read (the dialog shown)
// or by a write (the dialog's fields saved once, before a nested dialog).
enum class Before { Read, Write };

class RowsReplacedElsewhere : public CaseDataTest {
protected:
    std::string Path() { return folder_.File("vadex.cdb"); }
    std::string Log() { return folder_.File("boxes.log"); }
    std::string Told() {
        std::ifstream in(Log());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The record of the table on a new row, the table's last, in a file of its own.
    std::shared_ptr<TypedRecord> Open(const Table& table, Before before) {
        db_.reset();
        adoce::Connection::CloseAll();
        std::remove(Path().c_str());
        db_ = std::make_unique<Database>(folder_.WideFile("vadex.cdb").c_str());
        auto record = table.open(db(), AddCase(Fixed, 10));
        if (before == Before::Read)
            table.read(*record);
        else
            table.write(*record, 1);
        return record;
    }
    std::string RowIdOfKey(const Table& table, const std::string& key) {
        return QueryFile(Path(), std::string("select rowid from ") + table.name + " where " +
                                     table.key + " = " + key);
    }
    std::string KeyAt(const Table& table, const std::string& rowId) {
        return QueryFile(Path(), std::string("select ") + table.key + " from " + table.name +
                                     " where rowid = " + rowId);
    }
    std::string KeyOfRecord(const Table& table) {
        return KeyAt(table, QueryFile(Path(), std::string("select max(rowid) from ") + table.name));
    }
};

TEST_F(RowsReplacedElsewhere, WritesNothingIntoTheRowThatTookItsRowIdAndSaysSo) {
    for (const Before before : {Before::Read, Before::Write}) {
        for (const Table& table : kTables) {
            SCOPED_TRACE(std::string(table.name) +
                         (before == Before::Read ? " after a read" : " after a write"));
            std::remove(Log().c_str());
            const std::shared_ptr<TypedRecord> record = Open(table, before);
            const std::string key = KeyOfRecord(table);
            const std::string rowId = RowIdOfKey(table, key);
            ExecFile(Path(), std::string("delete from ") + table.name + " where " + table.key +
                                 " = " + key + "; " + table.otherRow);
            const std::string otherKey = KeyOfRecord(table);
            ASSERT_NE(key, otherKey);
            ASSERT_EQ(rowId, RowIdOfKey(table, otherKey)) << "the other row took another row id";
            const std::string replaced = FileRows(Path(), {table.name});

            const ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", Log());
            table.write(*record, 2);
            table.write(*record, 1);

            EXPECT_EQ(replaced, FileRows(Path(), {table.name})) << "written into the other row";
            const std::string noun = table.noun;
            EXPECT_EQ("Not saved|The changes to " + noun + " (" + table.name + " " + key +
                          ") were not saved in the database file: another program has deleted " +
                          noun +
                          " from the file.\nNothing was written in its place. Close this window "
                          "to see what the file holds now.\n",
                      Told());
        }
    }
}

TEST_F(RowsReplacedElsewhere, WritesTheRowWhereverItsKeyIsNow) {
    for (const Table& table : kTables) {
        SCOPED_TRACE(table.name);
        const std::shared_ptr<TypedRecord> record = Open(table, Before::Write);
        const std::string key = KeyOfRecord(table);
        const std::string rowId = RowIdOfKey(table, key);
        // The row deleted and inserted again, after another row has taken its row id.
        const std::string copy = std::string("create temporary table kept as select * from ") +
                                 table.name + " where " + table.key + " = " + key + "; ";
        ExecFile(Path(), copy + "delete from " + table.name + " where " + table.key + " = " + key +
                             "; " + table.otherRow + "; insert into " + table.name +
                             " select * from kept");
        const std::string otherKey = KeyAt(table, rowId);
        ASSERT_NE(key, otherKey);
        ASSERT_NE(rowId, RowIdOfKey(table, key));
        const std::string otherRow =
            QueryFile(Path(), std::string("select ") + table.column + " from " + table.name +
                                  " where " + table.key + " = " + otherKey);

        const ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", Log());
        std::remove(Log().c_str());
        table.write(*record, 2);

        EXPECT_EQ(table.written[2],
                  QueryFile(Path(), std::string("select ") + table.column + " from " + table.name +
                                        " where " + table.key + " = " + key));
        EXPECT_EQ(otherRow,
                  QueryFile(Path(), std::string("select ") + table.column + " from " + table.name +
                                        " where " + table.key + " = " + otherKey));
        EXPECT_EQ("", Told());
    }
}

} // namespace
