/*
 * Composes the SQL that builds a database: the tables, their indexes and the starting rows of
 * LawyerInfo and Uid. Each table is a list of Column entries that CreateTable joins into one
 * statement. The texts are made on the first call and kept in function statics, so callers share
 * one copy by reference. SchemaStatements takes in the row from LawyerInfoInitialRow, while
 * DateOrderIndex is handed out only on its own.
 */
#include "storage/schema.h"

namespace {

// Only name and type shape the table; the gap is just the white space between them.
struct Column {
    const wchar_t* name;
    const wchar_t* type;
    const wchar_t* gap = nullptr; // null: blanks that pad the name to 21 characters
};

// A gap needs at least one white-space character, or name and type would run together.
constexpr const wchar_t* kThreeTabs = L"\t\t\t ";
constexpr const wchar_t* kTwoTabs = L"\t\t ";
constexpr const wchar_t* kFourTabs = L"\t\t\t\t ";
constexpr const wchar_t* kTabThirteen = L"\t             ";

// "create table T (" then each definition after five tabs, commas right after the types, and
// the closing tabs and ");". Client and Uid keep a comma after their last definition.
std::wstring CreateTable(const wchar_t* table, const std::vector<Column>& columns,
                         bool trailingComma, const wchar_t* closingTabs) {
    std::wstring text = L"create table ";
    text += table;
    text += L" (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        std::wstring name = column.name;
        text += L"\t\t\t\t\t" + name;
        // A name without its own gap may have at most 20 characters: id_client (9) gets 12 blanks
        // and mrot_selected_option (20) gets one. At 21 the type would join the name, and beyond
        // that the unsigned subtraction wraps to a huge count.
        text += column.gap ? std::wstring(column.gap) : std::wstring(21 - name.size(), L' ');
        text += column.type;
        // Pay, six columns without the trailing comma, gets five commas; Uid, four columns with
        // it, gets four.
        if (i + 1 < columns.size() || trailingComma)
            text += L",";
    }
    text += closingTabs;
    text += L");";
    return text;
}

} // namespace

// The values go in by position, with no column names: id_lawyer 1, sixteen texts, then mrot 720,
// matching the eighteen LawyerInfo columns. A column added to that table needs a value here too.
const std::wstring& LawyerInfoInitialRow() {
    static const std::wstring row =
        L"insert into LawyerInfo values (1, \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", "
        L"\"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", 720)";
    return row;
}

// Can be run again on a file that has the index, because of "if not exists"; id_client orders
// cases that share a date_case.
const std::wstring& DateOrderIndex() {
    static const std::wstring statement =
        L"create index if not exists Client_date_order on Client (date_case, id_client);";
    return statement;
}

// Run the entries one by one and in order: a table comes before its indexes and its row. The
// inserts end without a semicolon, so the list cannot simply be joined into one script.
const std::vector<std::wstring>& SchemaStatements() {
    // Column order matters beyond this list: rows fetched with "select *" are read by ordinal, so
    // in Pay id_pay is 0 and pay_date 2. A column put in the middle shifts every later one.
    static const std::vector<std::wstring> statements = {
        CreateTable(L"Client",
                    {{L"id_client", L"INTEGER"},
                     {L"status", L"BIT"},
                     {L"lname", L"VARCHAR(40)"},
                     {L"fname", L"VARCHAR(40)"},
                     {L"mname", L"VARCHAR(40)"},
                     {L"act", L"VARCHAR(70)"},
                     {L"juvenile", L"BIT"},
                     {L"arrested", L"BIT"},
                     {L"date_arrested", L"DATETIME"},
                     {L"discharged", L"BIT"},
                     {L"date_discharged", L"DATETIME"},
                     {L"date_case", L"DATETIME"},
                     {L"investigator", L"VARCHAR(70)"},
                     {L"judge", L"VARCHAR(70)"},
                     {L"note", L"VARCHAR(200)"},
                     {L"pay_type", L"INTEGER", kThreeTabs},
                     {L"currency", L"INTEGER", kThreeTabs},
                     {L"pay_agreement", L"FLOAT"},
                     {L"pay_notice_pass", L"BIT"},
                     {L"date_pay_notice", L"DATETIME"},
                     {L"mrot_percent", L"FLOAT", kTwoTabs},
                     {L"mrot_selected_option", L"INTEGER"},
                     {L"pay_decree_pass", L"BIT"},
                     {L"date_pay_decree", L"DATETIME"},
                     {L"pay_college", L"BIT"},
                     {L"date_pay_college", L"DATETIME"}},
                    true, L"\t\t\t\t"),
        L"create index Client_PK on Client (id_client);",
        CreateTable(L"LawyerInfo",
                    {{L"id_lawyer", L"INTEGER"},
                     {L"lname", L"VARCHAR(40)"},
                     {L"fname", L"VARCHAR(40)"},
                     {L"mname", L"VARCHAR(40)"},
                     {L"certificate", L"VARCHAR(20)"},
                     {L"reg_n", L"VARCHAR(20)"},
                     {L"the_bar", L"VARCHAR(70)"},
                     {L"countr", L"VARCHAR(40)"},
                     {L"state", L"VARCHAR(40)"},
                     {L"region", L"VARCHAR(40)", kFourTabs},
                     {L"city", L"VARCHAR(40)"},
                     {L"street", L"VARCHAR(70)"},
                     {L"house", L"VARCHAR(20)", kTabThirteen},
                     {L"build", L"VARCHAR(20)", kTabThirteen},
                     {L"flat", L"VARCHAR(20)", kTabThirteen},
                     {L"home_phone", L"VARCHAR(40)"},
                     {L"work_phone", L"VARCHAR(40)"},
                     {L"mrot", L"FLOAT"}},
                    false, L"\t\t\t\t"),
        LawyerInfoInitialRow(),
        L"create index Lawyer_PK on LawyerInfo (id_lawyer);",
        CreateTable(L"Pay",
                    {{L"id_pay", L"INTEGER"},
                     {L"id_client", L"INTEGER"},
                     {L"pay_date", L"DATETIME"},
                     {L"n", L"INTEGER"},
                     {L"amount", L"FLOAT"},
                     {L"written_off", L"BIT"}},
                    false, L"\t\t\t\t\t"),
        L"create index Pay_PK on Pay (id_pay);",
        L"create index Client_Pay_FK on Pay (id_client);",
        CreateTable(L"WorkDay",
                    {{L"id_workday", L"INTEGER"},
                     {L"id_client", L"INTEGER"},
                     {L"workday_date", L"DATETIME"},
                     {L"action", L"VARCHAR(70)"},
                     {L"count", L"BIT"},
                     {L"hours", L"INTEGER", kFourTabs},
                     {L"note", L"VARCHAR(200)", kTabThirteen}},
                    false, L"\t\t\t\t"),
        L"create index WorkDay_PK on WorkDay (id_workday);",
        L"create index Client_WorkDay_FK on WorkDay (id_client);",
        CreateTable(L"Uid",
                    {{L"db_version", L"INTEGER", kThreeTabs},
                     {L"id_workday", L"INTEGER"},
                     {L"id_client", L"INTEGER"},
                     {L"id_pay", L"INTEGER", kFourTabs}},
                    true, L"\t\t\t\t"),
        L"insert into Uid values (1, -1, -1, -1)",
    };
    return statements;
}
