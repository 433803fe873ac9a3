// The typed records: defaults of new rows, and every accessor's round trip through the file.
#include "model/lawyer_info_record.h"
#include "tests/model/case_data_fixture.h"

#include <cstdlib>
#include <functional>

namespace {

using RecordsTest = CaseDataTest;

// A new case, read back through a second record so that nothing comes from the first one.
void ExpectNewCaseDefaults(Database* db, LONG id, const std::wstring& today) {
    ClientRecord client(db, id);
    EXPECT_TRUE(client.get_status());
    // Each text is compared before the next getter runs, because a getter's text lasts only until
    // the next access on the same record. The list works because these getters share one
    // signature, so a getter of another type needs a check of its own.
    for (auto get : {&ClientRecord::get_lname, &ClientRecord::get_fname, &ClientRecord::get_mname,
                     &ClientRecord::get_act, &ClientRecord::get_investigator,
                     &ClientRecord::get_judge, &ClientRecord::get_note})
        EXPECT_STREQ(L"", (client.*get)());
    for (auto get : {&ClientRecord::get_juvenile, &ClientRecord::get_arrested,
                     &ClientRecord::get_discharged, &ClientRecord::get_pay_notice_pass,
                     &ClientRecord::get_pay_decree_pass, &ClientRecord::get_pay_college})
        EXPECT_FALSE((client.*get)());
    // The getters format dates in the short date pattern in force now, so the caller must have
    // computed today under that same pattern, or equal dates would compare as different texts.
    for (auto get : {&ClientRecord::get_date_arrested, &ClientRecord::get_date_discharged,
                     &ClientRecord::get_date_case, &ClientRecord::get_date_pay_notice,
                     &ClientRecord::get_date_pay_decree, &ClientRecord::get_date_pay_college})
        EXPECT_EQ(today, (client.*get)());
    EXPECT_EQ(Gratuitous, client.get_pay_type());
    EXPECT_EQ(USD, client.get_currency());
    EXPECT_DOUBLE_EQ(0.0, client.get_pay_agreement());
    // A quarter has an exact double value, so any difference here comes from how the default was
    // written or read, not from rounding.
    EXPECT_DOUBLE_EQ(0.25, client.get_mrot_percent());
    EXPECT_EQ(30, client.get_mrot_selected_option());
}

TEST_F(RecordsTest, NewCaseHasItsDefaults) {
    // Declared outside the block so that only the id survives it: the creating record is destroyed
    // before the defaults are read back.
    LONG id;
    {
        ClientRecord client(db());
        id = client.Id();
    }
    ExpectNewCaseDefaults(db(), id, Today());
}

TEST_F(RecordsTest, NewCaseUnderDecimalCommaLocaleStillStoresAQuarter) {
    // With a comma as the decimal separator, a default that travelled as the text 0.25 could be
    // read as another number or refused. The day-first pattern puts the same strain on the default
    // dates.
    ole::OverrideLocaleForTesting(L"dd.MM.yyyy", L',');
    LONG id;
    {
        ClientRecord client(db());
        id = client.Id();
    }
    // Taken after the override, so it is in the dotted pattern, as the getters' dates will be.
    const std::wstring today = Today();
    // In 15.01.2005 the character at index 2 is the first dot; in 2005-01-15 it would be a digit.
    // Without this check the test could pass with the override having had no effect.
    EXPECT_EQ(L'.', today[2]); // the dates really are in the dotted pattern
    ExpectNewCaseDefaults(db(), id, today);
    // The override is ended before the second reading, which shows whether the stored values
    // depend on the locale they were written under.
    ole::OverrideLocaleForTesting(L"", L'.');
    // Stored as a date and a number, not as the texts: read back under the ISO pattern too.
    ClientRecord client(db(), id);
    EXPECT_DOUBLE_EQ(0.25, client.get_mrot_percent());
    // Today() is called again instead of reusing the text kept above: that one is dotted, while
    // the getter now answers in the ISO pattern.
    EXPECT_EQ(Today(), client.get_date_case());
}

TEST_F(RecordsTest, CasesTakeConsecutiveIdsThatAreNeverReused) {
    // The temporary record inserts its row when constructed and is gone at the end of the
    // statement; the row stays in the file.
    const LONG first = ClientRecord(db()).Id();
    const LONG second = ClientRecord(db()).Id();
    EXPECT_EQ(0, first);
    EXPECT_EQ(1, second);
    ClientList list(db());
    list.DeleteClient(second);
    // Only the row with id 0 is left here, so an id worked out as the highest one plus 1 would be
    // 1 again. Getting 2 shows that the counter is kept apart from the rows and that a deletion
    // does not turn it back.
    EXPECT_EQ(2, ClientRecord(db()).Id());
}

TEST_F(RecordsTest, NewPaymentAndNewActionHaveTheirDefaults) {
    const LONG id = AddCase(Fixed, 10);
    LONG idPay, idWorkday;
    {
        // Without an id of its own a record makes a new row for the given case; with one, as in
        // the reading below, it attaches to the existing row. The case's id comes first in both
        // forms.
        PayRecord pay(db(), id);
        WorkDayRecord action(db(), id);
        idPay = pay.Id();
        idWorkday = action.Id();
    }
    PayRecord pay(db(), id, idPay);
    EXPECT_EQ(Today(), pay.get_pay_date());
    EXPECT_EQ(0, pay.get_n());
    EXPECT_DOUBLE_EQ(0.0, pay.get_amount());
    EXPECT_FALSE(pay.get_written_off());
    WorkDayRecord action(db(), id, idWorkday);
    EXPECT_EQ(Today(), action.get_workday_date());
    EXPECT_STREQ(L"", action.get_action());
    // A new action is billable from the start but has 0 hours, so it adds a billable day to the
    // case and nothing to its hours.
    EXPECT_TRUE(action.get_count());
    EXPECT_EQ(0, action.get_hours());
    EXPECT_STREQ(L"", action.get_note());
    // The three counters are independent: each table starts at 0.
    EXPECT_EQ(0, idPay);
    // A counter shared by the tables would have given the case, the payment and the action three
    // different ids, so at most one of them could be 0.
    EXPECT_EQ(0, idWorkday);
}

// One accessor pair: write through one record, read through a new one (the value is in the
// file at once), and read through the writing record too.
struct RoundTrip {
    // Shown in failures, and also compared in the loop below to leave the written column out of
    // the check for defaults: the names "currency" and "act" must stay as they are there.
    const char* name;
    // Must store a value other than the column's default, otherwise the check would pass even if
    // nothing had been written.
    std::function<void(ClientRecord&)> write;
    // Runs twice, on the writing record and on a new one, so it may rely on nothing but the stored
    // value.
    std::function<void(ClientRecord&)> check;
};

TEST_F(RecordsTest, EveryClientAccessorStoresItsColumn) {
    // A letter outside ASCII takes two bytes in UTF-8, so these 39 characters are 78 bytes: a
    // limit or a copy that counted bytes would cut the name. The lambdas below hold this string by
    // reference, so it has to outlive the list.
    const std::wstring text39(39, L'я');
    const std::vector<RoundTrip> cases = {
        {"status", [](ClientRecord& c) { c.set_status(false); },
         [](ClientRecord& c) { EXPECT_FALSE(c.get_status()); }},
        {"lname 39 chars", [&](ClientRecord& c) { c.set_lname(text39.c_str()); },
         [&](ClientRecord& c) { EXPECT_EQ(text39, c.get_lname()); }},
        {"fname", [](ClientRecord& c) { c.set_fname(L"Anna"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"Anna", c.get_fname()); }},
        {"mname", [](ClientRecord& c) { c.set_mname(L"Petrovna"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"Petrovna", c.get_mname()); }},
        {"act", [](ClientRecord& c) { c.set_act(L"Theft, \"quoted\""); },
         [](ClientRecord& c) { EXPECT_STREQ(L"Theft, \"quoted\"", c.get_act()); }},
        {"juvenile", [](ClientRecord& c) { c.set_juvenile(true); },
         [](ClientRecord& c) { EXPECT_TRUE(c.get_juvenile()); }},
        {"arrested", [](ClientRecord& c) { c.set_arrested(true); },
         [](ClientRecord& c) { EXPECT_TRUE(c.get_arrested()); }},
        {"date_arrested", [](ClientRecord& c) { c.set_date_arrested(L"2004-02-29"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"2004-02-29", c.get_date_arrested()); }},
        {"discharged", [](ClientRecord& c) { c.set_discharged(true); },
         [](ClientRecord& c) { EXPECT_TRUE(c.get_discharged()); }},
        {"date_discharged", [](ClientRecord& c) { c.set_date_discharged(L"2006-12-31"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"2006-12-31", c.get_date_discharged()); }},
        {"date_case", [](ClientRecord& c) { c.set_date_case(L"1999-01-01"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"1999-01-01", c.get_date_case()); }},
        {"investigator", [](ClientRecord& c) { c.set_investigator(L"District court"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"District court", c.get_investigator()); }},
        {"judge", [](ClientRecord& c) { c.set_judge(L"Smith"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"Smith", c.get_judge()); }},
        {"note", [](ClientRecord& c) { c.set_note(L"line 1\r\nline 2"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"line 1\r\nline 2", c.get_note()); }},
        {"pay_type 0", [](ClientRecord& c) { c.set_pay_type(MinimumWagePercent); },
         [](ClientRecord& c) { EXPECT_EQ(0, c.get_pay_type()); }},
        {"currency", [](ClientRecord& c) { c.set_currency(EURO); },
         [](ClientRecord& c) { EXPECT_EQ(EURO, c.get_currency()); }},
        {"pay_agreement", [](ClientRecord& c) { c.set_pay_agreement(1234567.89); },
         [](ClientRecord& c) { EXPECT_EQ(1234567.89, c.get_pay_agreement()); }},
        {"pay_notice_pass", [](ClientRecord& c) { c.set_pay_notice_pass(true); },
         [](ClientRecord& c) { EXPECT_TRUE(c.get_pay_notice_pass()); }},
        {"date_pay_notice", [](ClientRecord& c) { c.set_date_pay_notice(L"2005-03-01"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"2005-03-01", c.get_date_pay_notice()); }},
        {"mrot_percent", [](ClientRecord& c) { c.set_mrot_percent(0.5); },
         [](ClientRecord& c) { EXPECT_EQ(0.5, c.get_mrot_percent()); }},
        {"mrot_selected_option", [](ClientRecord& c) { c.set_mrot_selected_option(-7); },
         [](ClientRecord& c) { EXPECT_EQ(-7, c.get_mrot_selected_option()); }},
        {"pay_decree_pass", [](ClientRecord& c) { c.set_pay_decree_pass(true); },
         [](ClientRecord& c) { EXPECT_TRUE(c.get_pay_decree_pass()); }},
        {"date_pay_decree", [](ClientRecord& c) { c.set_date_pay_decree(L"2005-03-02"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"2005-03-02", c.get_date_pay_decree()); }},
        {"pay_college", [](ClientRecord& c) { c.set_pay_college(true); },
         [](ClientRecord& c) { EXPECT_TRUE(c.get_pay_college()); }},
        {"date_pay_college", [](ClientRecord& c) { c.set_date_pay_college(L"2005-03-03"); },
         [](ClientRecord& c) { EXPECT_STREQ(L"2005-03-03", c.get_date_pay_college()); }},
    };
    for (const RoundTrip& step : cases) {
        SCOPED_TRACE(step.name);
        // A fresh row for each step: what an earlier step wrote cannot hide a setter that stores
        // into the wrong column.
        const LONG id = ClientRecord(db()).Id();
        {
            ClientRecord writer(db(), id);
            step.write(writer);
            // Reading through the writer shows that a record sees its own write without being
            // opened again.
            step.check(writer);
        }
        ClientRecord reader(db(), id);
        step.check(reader);
        // Writing one column leaves the others at their defaults.
        EXPECT_EQ(id, reader.Id());
        // The name is turned into a std::string so that the characters are compared; two const
        // char pointers would compare by address. One number column and one text column stand for
        // the neighbours that a misdirected write could hit.
        if (std::string(step.name) != "currency") {
            EXPECT_EQ(USD, reader.get_currency());
        }
        if (std::string(step.name) != "act") {
            EXPECT_STREQ(L"", reader.get_act());
        }
    }
}

TEST_F(RecordsTest, GetterTextLivesUntilTheNextAccessOnTheSameRecord) {
    const LONG id = AddCase(Fixed);
    {
        ClientRecord writer(db(), id);
        writer.set_lname(L"Ivanov");
        writer.set_fname(L"Ivan");
    }
    ClientRecord client(db(), id);
    // Building a std::wstring copies the characters at once. Had the bare pointer been kept, the
    // get_fname call below could have left it pointing at other or released text.
    const std::wstring lname = client.get_lname(); // copied before the next getter
    const std::wstring fname = client.get_fname();
    EXPECT_EQ(L"Ivanov", lname);
    EXPECT_EQ(L"Ivan", fname);
}

TEST_F(RecordsTest, AStoredMinusOneReadsAsTrue) {
    SKIP_ON_SERVER("a server's columns hold values of their own type only");
    const LONG id = AddCase(Fixed);
    // The action starts as not billable, and a new case as not juvenile, so the true values and
    // the counts of 1 below can only come from the -1 written into the file.
    AddAction(id, false);
    // Another program may have written the automation's -1 for true into the file.
    const std::string command =
        "sqlite3 '" + folder_.File("vadex.cdb") +
        "' 'update Client set juvenile = -1; update WorkDay set count = -1'";
    // Needs the sqlite3 command-line tool on the path; a result other than 0 means that the shell
    // or the tool failed and the file may be unchanged. Neither update has a where clause, which
    // is enough with one case and one action in the file.
    ASSERT_EQ(0, std::system(command.c_str()));
    EXPECT_TRUE(ClientRecord(db(), id).get_juvenile());
    WorkDayList actions(db(), id);
    actions.Open(L"id_workday");
    ASSERT_FALSE(actions.IsEOF());
    EXPECT_TRUE(actions.Current()->get_count());
    // The figures over the file read it the same way: a company, a billable day.
    EXPECT_EQ(1, CaseStatistics(db()).company_count);
    EXPECT_EQ(1, ClientRecord(db(), id).CountBillableDays());
}

TEST_F(RecordsTest, PayAndWorkDayAccessorsStoreTheirColumns) {
    const LONG id = AddCase(Fixed);
    LONG idPay, idWorkday;
    {
        PayRecord pay(db(), id);
        idPay = pay.Id();
        pay.set_pay_date(L"2005-07-15");
        pay.set_n(1234);
        pay.set_amount(99.99);
        // True here and false for the action's count below are the opposites of the defaults, so a
        // setter that stored nothing would be noticed.
        pay.set_written_off(true);
        WorkDayRecord action(db(), id);
        idWorkday = action.Id();
        action.set_workday_date(L"2005-07-16");
        action.set_action(L"Court hearing");
        action.set_count(false);
        // Beyond the 16-bit range: cut to a signed short, 40000 would read back as -25536.
        action.set_hours(40000);
        action.set_note(L"note");
    }
    PayRecord pay(db(), id, idPay);
    EXPECT_STREQ(L"2005-07-15", pay.get_pay_date());
    EXPECT_EQ(1234, pay.get_n());
    // Compared exactly and not within a tolerance: the amount must come back as the very double
    // that was stored, with no rounding on the way through the file.
    EXPECT_EQ(99.99, pay.get_amount());
    EXPECT_TRUE(pay.get_written_off());
    WorkDayRecord action(db(), id, idWorkday);
    EXPECT_STREQ(L"2005-07-16", action.get_workday_date());
    EXPECT_STREQ(L"Court hearing", action.get_action());
    EXPECT_FALSE(action.get_count());
    EXPECT_EQ(40000, action.get_hours());
    EXPECT_STREQ(L"note", action.get_note());
}

TEST_F(RecordsTest, DatesTravelInTheShortDatePattern) {
    ole::OverrideLocaleForTesting(L"dd.MM.yyyy", L',');
    const LONG id = AddCase(Fixed);
    {
        ClientRecord client(db(), id);
        // Day 15 cannot be a month, so a parser that swapped day and month could not give this
        // date back.
        client.set_date_case(L"15.01.2005");
        EXPECT_STREQ(L"15.01.2005", client.get_date_case());
        // The getter's text given back to the setter stores the same date.
        const std::wstring shown = client.get_date_arrested();
        // The text was copied into shown first, so the setter does not receive a pointer into the
        // record that it is about to change.
        client.set_date_arrested(shown.c_str());
        EXPECT_EQ(shown, client.get_date_arrested());
    }
    ole::OverrideLocaleForTesting(L"", L'.');
    // The same stored date, written as 15.01.2005, now reads as 2005-01-15: the pattern shapes
    // only the text and not what is in the file.
    EXPECT_STREQ(L"2005-01-15", ClientRecord(db(), id).get_date_case());
}

TEST_F(RecordsTest, RecordsWithoutARowReadNothingAndWriteNothing) {
    // Giving an id attaches to a row and does not create one, so this record has nothing behind it
    // and its setters must have no effect.
    ClientRecord missing(db(), 77);
    missing.set_lname(L"nobody");
    missing.set_pay_type(Fixed);
    EXPECT_FALSE(missing.get_juvenile());
    EXPECT_EQ(0, missing.get_pay_type());
    // Shows that the setters above did not insert a row on their own.
    EXPECT_EQ(0, CountRows(L"select id_client from Client"));
    // A value that cannot be read comes back as the component's "Empty" text, never null.
    WorkDayRecord action(db(), 77, 5);
    EXPECT_STREQ(L"Empty", action.get_note());
    EXPECT_STREQ(L"Empty", action.get_workday_date());
}

TEST_F(RecordsTest, ColumnsWithoutAValueReadAsEmptyText) {
    DbRecordset insert(db()->Connection());
    // Values are given by position: the row's own id 5, then the case's id 77, the reverse of the
    // order the record's constructor takes. There are seven values for WorkDay and six for Pay, so
    // a column added to either table has to be added here too. No case 77 exists, and the tables
    // accept the rows all the same.
    ASSERT_TRUE(insert.Open(L"insert into WorkDay values (5, 77, null, null, TRUE, 0, null)",
                            adOpenForwardOnly, adLockReadOnly));
    ASSERT_TRUE(insert.Open(L"insert into Pay values (5, 77, null, 0, 0, FALSE)", adOpenForwardOnly,
                            adLockReadOnly));
    WorkDayRecord action(db(), 77, 5);
    // A row that exists but holds NULL gives an empty text, unlike a missing row, whose texts read
    // as "Empty".
    EXPECT_STREQ(L"", action.get_workday_date());
    EXPECT_STREQ(L"", action.get_action());
    EXPECT_STREQ(L"", action.get_note());
    PayRecord pay(db(), 77, 5);
    EXPECT_STREQ(L"", pay.get_pay_date());
}

TEST_F(RecordsTest, LawyerInfoIsTheOneInitialRow) {
    {
        LawyerInfoRecord lawyer(db());
        for (auto get : {&LawyerInfoRecord::get_lname, &LawyerInfoRecord::get_fname,
                         &LawyerInfoRecord::get_mname, &LawyerInfoRecord::get_certificate,
                         &LawyerInfoRecord::get_reg_n, &LawyerInfoRecord::get_the_bar,
                         &LawyerInfoRecord::get_countr, &LawyerInfoRecord::get_state,
                         &LawyerInfoRecord::get_region, &LawyerInfoRecord::get_city,
                         &LawyerInfoRecord::get_street, &LawyerInfoRecord::get_house,
                         &LawyerInfoRecord::get_build, &LawyerInfoRecord::get_flat,
                         &LawyerInfoRecord::get_home_phone, &LawyerInfoRecord::get_work_phone})
            EXPECT_STREQ(L"", (lawyer.*get)());
        // The number a new file's row starts with; the test of the missing row below expects the
        // same one when the record makes the row itself.
        EXPECT_DOUBLE_EQ(720.0, lawyer.get_mrot());
    }
    // Opening the record on a file that already has the row must not add a second one.
    EXPECT_EQ(1, CountRows(L"select id_lawyer from LawyerInfo"));
}

// A file without the lawyer's row (another tool deleted it): the record makes the row as a
// new file has it, so what is typed into the sheet is kept instead of silently dropped.
TEST_F(RecordsTest, AMissingLawyerInfoRowIsMadeAndKeepsWhatIsTyped) {
    {
        DbRecordset remove(db()->Connection());
        ASSERT_TRUE(remove.Open(L"delete from LawyerInfo where id_lawyer = 1", adOpenForwardOnly,
                                adLockReadOnly));
    }
    // Makes sure the row is really gone; otherwise the record would just find the old one and the
    // test would prove nothing.
    ASSERT_EQ(0, CountRows(L"select id_lawyer from LawyerInfo"));
    {
        // The constructor inserts the row, so the getters already have their defaults and the
        // setter has a row to write into.
        LawyerInfoRecord lawyer(db());
        EXPECT_STREQ(L"", lawyer.get_city());
        EXPECT_DOUBLE_EQ(720.0, lawyer.get_mrot());
        lawyer.set_city(L"Typed");
    }
    LawyerInfoRecord again(db());
    EXPECT_STREQ(L"Typed", again.get_city());
    // The second record found the row made by the first one and did not insert another.
    EXPECT_EQ(1, CountRows(L"select id_lawyer from LawyerInfo"));
}

TEST_F(RecordsTest, EveryLawyerInfoColumnIsItsOwn) {
    using Get = LPCWSTR (LawyerInfoRecord::*)();
    using Set = void (LawyerInfoRecord::*)(LPCWSTR);
    // Each getter stands beside the setter of the same column; the position in the list gives the
    // value written, so the order is free but the pairs are not.
    const std::vector<std::pair<Get, Set>> columns = {
        {&LawyerInfoRecord::get_lname, &LawyerInfoRecord::set_lname},
        {&LawyerInfoRecord::get_fname, &LawyerInfoRecord::set_fname},
        {&LawyerInfoRecord::get_mname, &LawyerInfoRecord::set_mname},
        {&LawyerInfoRecord::get_certificate, &LawyerInfoRecord::set_certificate},
        {&LawyerInfoRecord::get_reg_n, &LawyerInfoRecord::set_reg_n},
        {&LawyerInfoRecord::get_the_bar, &LawyerInfoRecord::set_the_bar},
        {&LawyerInfoRecord::get_countr, &LawyerInfoRecord::set_countr},
        {&LawyerInfoRecord::get_state, &LawyerInfoRecord::set_state},
        {&LawyerInfoRecord::get_region, &LawyerInfoRecord::set_region},
        {&LawyerInfoRecord::get_city, &LawyerInfoRecord::set_city},
        {&LawyerInfoRecord::get_street, &LawyerInfoRecord::set_street},
        {&LawyerInfoRecord::get_house, &LawyerInfoRecord::set_house},
        {&LawyerInfoRecord::get_build, &LawyerInfoRecord::set_build},
        {&LawyerInfoRecord::get_flat, &LawyerInfoRecord::set_flat},
        {&LawyerInfoRecord::get_home_phone, &LawyerInfoRecord::set_home_phone},
        {&LawyerInfoRecord::get_work_phone, &LawyerInfoRecord::set_work_phone},
    };
    {
        LawyerInfoRecord writer(db());
        // Column i gets the text of i + 1, from "1" to "16", and all are written before any is
        // read. If two setters shared a column, the later value would replace the earlier:
        // set_street writing into the city would make get_city give "11" instead of "10".
        for (std::size_t i = 0; i < columns.size(); ++i)
            (writer.*columns[i].second)(std::to_wstring(i + 1).c_str());
        // Differs from the initial 720, so a setter that did nothing would show.
        writer.set_mrot(1100.5);
    }
    // A new record on the same row sees every value in its own column.
    LawyerInfoRecord reader(db());
    for (std::size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ(std::to_wstring(i + 1), (reader.*columns[i].first)()) << "column " << i + 1;
    EXPECT_DOUBLE_EQ(1100.5, reader.get_mrot());
    // All the setters changed the one row in place.
    EXPECT_EQ(1, CountRows(L"select id_lawyer from LawyerInfo"));
}

} // namespace
