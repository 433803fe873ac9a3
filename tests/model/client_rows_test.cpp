// A walk over every case appends its texts without making a value per field: each must read
// exactly as the getter reads the same field, whatever the file holds in the column.
#include "tests/model/case_data_fixture.h"

#include <string>
#include <vector>

namespace {

using ClientRowsTest = CaseDataTest;

struct StoredValue {
    const char* what;
    const char* sql; // as the file stores it
    bool fileOnly;   // a value a server's typed column cannot hold
};

const StoredValue kStoredValues[] = {
    {"plain text", "'Ivanov'", false},
    {"empty text", "''", false},
    {"null", "null", false},
    {"Cyrillic", "'Иванов'", false},
    {"beyond the first plane", "'Müller 📁'", false},
    {"quotes and directives", "'O''Brien \"%s\" \\'", false},
    {"an integer", "42", true},
    {"a negative real", "-1.25", true},
    {"a character 0 inside", "'ab' || char(0) || 'cd'", true},
    {"bytes that are not UTF-8", "cast(x'41FF42C0' as text)", true},
    {"a blob", "x'414243'", true},
    {"a character 0 first", "char(0) || 'x'", true},
};

TEST_F(ClientRowsTest, AppendedTextsReadAsTheirGetters) {
    const LONG id = AddCase(Gratuitous);
    for (const StoredValue& value : kStoredValues) {
        if (value.fileOnly && database_.Server())
            continue;
        SCOPED_TRACE(value.what);
        const std::string set = std::string("update Client set lname = ") + value.sql +
                                ", fname = " + value.sql + ", mname = " + value.sql +
                                ", act = " + value.sql + " where id_client = " + std::to_string(id);
        ASSERT_TRUE(database_.Exec(set));
        ClientRows rows(db());
        ASSERT_TRUE(rows.Open());
        ASSERT_FALSE(rows.IsEOF());
        using Append = void (ClientRows::*)(std::wstring&);
        using Get = LPCWSTR (ClientRows::*)();
        const std::vector<std::pair<Append, Get>> columns = {
            {&ClientRows::AppendLname, &ClientRows::get_lname},
            {&ClientRows::AppendFname, &ClientRows::get_fname},
            {&ClientRows::AppendMname, &ClientRows::get_mname},
            {&ClientRows::AppendAct, &ClientRows::get_act},
        };
        for (const auto& [append, get] : columns) {
            std::wstring appended = L"before|";
            (rows.*append)(appended);
            EXPECT_EQ(L"before|" + std::wstring((rows.*get)()), appended);
        }
        rows.Close();
    }
}

// Past the last row and outside a walk, nothing is appended, as the getters read nothing.
TEST_F(ClientRowsTest, NothingIsAppendedWithoutARow) {
    AddCase(Gratuitous);
    ClientRows rows(db());
    std::wstring text = L"kept";
    rows.AppendLname(text);
    EXPECT_EQ(L"kept", text);
    ASSERT_TRUE(rows.Open());
    rows.MoveNext();
    ASSERT_TRUE(rows.IsEOF());
    rows.AppendAct(text);
    EXPECT_EQ(L"kept", text);
}

} // namespace
