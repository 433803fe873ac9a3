// The statements that create a new database file, as the engine receives them, and the
// columns they leave in the file.
#include "storage/schema.h"
#include "tests/storage/storage_fixture.h"

namespace {

using SchemaText = StorageTest;

// True when text ends with tail; an empty tail matches any text. The size test must run first: the
// sizes are unsigned, so with a tail longer than text the subtraction would wrap to a huge
// position and compare would throw std::out_of_range.
bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Compares text only, without a database, so the plain TEST needs no fixture. Tabs, runs of spaces
// and commas count: reformatting a statement fails here even if the table it creates stays the
// same.
TEST(SchemaStatementsTest, RunInOrderWithTheirExactTexts) {
    const std::vector<std::wstring>& s = SchemaStatements();
    // An ASSERT, because the lines below index up to s[12] and a shorter list would be read past
    // its end.
    ASSERT_EQ(13u, s.size());
    EXPECT_EQ(L"create index Client_PK on Client (id_client);", s[1]);
    // The insert names no columns, so its values go by position: 1 to id_lawyer, sixteen empty
    // strings to lname through work_phone, 720 to mrot. A column added to or moved in LawyerInfo
    // needs the same change here.
    EXPECT_EQ(L"insert into LawyerInfo values (1, \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", "
              L"\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", 720)",
              s[3]);
    EXPECT_EQ(L"create index Lawyer_PK on LawyerInfo (id_lawyer);", s[4]);
    EXPECT_EQ(L"create table Pay (\t\t\t\t\tid_pay               INTEGER,\t\t\t\t\tid_client      "
              L"      INTEGER,\t\t\t\t\tpay_date             DATETIME,\t\t\t\t\tn              "
              L"      INTEGER,\t\t\t\t\tamount               FLOAT,\t\t\t\t\twritten_off         "
              L" BIT\t\t\t\t\t);",
              s[5]);
    // An index can be created only on an existing table, so both Pay indexes come after s[5].
    EXPECT_EQ(L"create index Pay_PK on Pay (id_pay);", s[6]);
    EXPECT_EQ(L"create index Client_Pay_FK on Pay (id_client);", s[7]);
    EXPECT_EQ(L"create table WorkDay (\t\t\t\t\tid_workday           INTEGER,\t\t\t\t\tid_client  "
              L"          INTEGER,\t\t\t\t\tworkday_date         DATETIME,\t\t\t\t\taction        "
              L"       VARCHAR(70),\t\t\t\t\tcount                BIT,\t\t\t\t\thours\t\t\t\t "
              L"INTEGER,\t\t\t\t\tnote\t             VARCHAR(200)\t\t\t\t);",
              s[8]);
    EXPECT_EQ(L"create index WorkDay_PK on WorkDay (id_workday);", s[9]);
    EXPECT_EQ(L"create index Client_WorkDay_FK on WorkDay (id_client);", s[10]);
    // The comma after the last column is part of the expected text; Client closes the same way,
    // while Pay, WorkDay and LawyerInfo have none.
    EXPECT_EQ(L"create table Uid (\t\t\t\t\tdb_version\t\t\t INTEGER,\t\t\t\t\tid_workday      "
              L"     INTEGER,\t\t\t\t\tid_client            INTEGER,\t\t\t\t\tid_pay\t\t\t\t "
              L"INTEGER,\t\t\t\t);",
              s[11]);
    // By position again: db_version gets 1, and id_workday, id_client and id_pay each get -1.
    EXPECT_EQ(L"insert into Uid values (1, -1, -1, -1)", s[12]);

    // The two long tables: their opening, the odd gaps and how they close.
    const std::wstring& client = s[0];
    // Position 0 means the statement starts with this text; a match further in fails too.
    EXPECT_EQ(0u, client.find(L"create table Client (\t\t\t\t\tid_client            INTEGER,"
                              L"\t\t\t\t\tstatus               BIT,"));
    // These columns mix tabs and spaces in their gaps. A missing one is printed and the loop goes
    // on, so one run reports them all.
    for (const wchar_t* part :
         {L"\t\t\t\t\tpay_type\t\t\t INTEGER,", L"\t\t\t\t\tcurrency\t\t\t INTEGER,",
          L"\t\t\t\t\tmrot_percent\t\t FLOAT,", L"\t\t\t\t\tmrot_selected_option INTEGER,",
          L"\t\t\t\t\tnote                 VARCHAR(200),"})
        EXPECT_NE(std::wstring::npos, client.find(part)) << part;
    EXPECT_TRUE(EndsWith(client, L"\t\t\t\t\tdate_pay_college     DATETIME,\t\t\t\t);"));
    const std::wstring& lawyer = s[2];
    EXPECT_EQ(0u, lawyer.find(L"create table LawyerInfo (\t\t\t\t\tid_lawyer            INTEGER,"));
    for (const wchar_t* part :
         {L"\t\t\t\t\tregion\t\t\t\t VARCHAR(40),", L"\t\t\t\t\thouse\t             VARCHAR(20),",
          L"\t\t\t\t\tbuild\t             VARCHAR(20),",
          L"\t\t\t\t\tflat\t             VARCHAR(20),"})
        EXPECT_NE(std::wstring::npos, lawyer.find(part)) << part;
    EXPECT_TRUE(EndsWith(lawyer, L"\t\t\t\t\tmrot                 FLOAT\t\t\t\t);"));
}

TEST_F(SchemaText, EveryColumnOfTheLongTablesIsInItsPlace) {
    EXPECT_EQ(
        Query("select group_concat(name || ' ' || type, ',') from pragma_table_info('Client')"),
        "id_client INTEGER,status BIT,lname VARCHAR(40),fname VARCHAR(40),mname VARCHAR(40),"
        "act VARCHAR(70),juvenile BIT,arrested BIT,date_arrested DATETIME,discharged BIT,"
        "date_discharged DATETIME,date_case DATETIME,investigator VARCHAR(70),judge "
        "VARCHAR(70),note VARCHAR(200),pay_type INTEGER,currency INTEGER,pay_agreement "
        "FLOAT,pay_notice_pass BIT,date_pay_notice DATETIME,mrot_percent FLOAT,"
        "mrot_selected_option INTEGER,pay_decree_pass BIT,date_pay_decree DATETIME,"
        "pay_college BIT,date_pay_college DATETIME");
    EXPECT_EQ(Query("select group_concat(name || ' ' || type, ',') from "
                    "pragma_table_info('LawyerInfo')"),
              "id_lawyer INTEGER,lname VARCHAR(40),fname VARCHAR(40),mname VARCHAR(40),"
              "certificate VARCHAR(20),reg_n VARCHAR(20),the_bar VARCHAR(70),countr VARCHAR(40),"
              "state VARCHAR(40),region VARCHAR(40),city VARCHAR(40),street VARCHAR(70),house "
              "VARCHAR(20),build VARCHAR(20),flat VARCHAR(20),home_phone VARCHAR(40),work_phone "
              "VARCHAR(40),mrot FLOAT");
}

} // namespace
