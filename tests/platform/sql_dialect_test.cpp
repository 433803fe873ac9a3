// The statement dialect: what is accepted, what it becomes, and what is refused.
#include "platform/adoce/sql_dialect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

using adoce::Translate;
using adoce::Translation;

// Only acceptance is checked here; the SQL these statements become is covered by the tests below.
// A statement added to the program belongs in this list, since a form outside the dialect is
// refused, not passed through.
TEST(SqlDialect, AcceptsEveryStatementOfTheSystem) {
    // The samples keep their odd spacing on purpose: runs of tabs, double spaces and a closing
    // semicolon must all be read. Double quotes hold text here, as in the dates of the inserts,
    // except after create database, where they hold a path.
    const std::vector<std::wstring> statements = {
        L"create table Pay (\t\t\t\t\tid_pay               INTEGER,\t\t\t\t\tn   "
        L"INTEGER\t\t\t\t\t);",
        L"create index Client_PK on Client (id_client);",
        L"create database \"/tmp/x\\vadex.cdb\"",
        L"select db_version from Uid",
        L"select id_client from Uid",
        L"select * from Client where id_client = 5",
        L"delete from Client where id_client=7",
        L"select id_pay from Pay where id_client = 3 order by pay_date",
        L"select id_workday from WorkDay where id_client = 3 order by workday_date",
        L"select id_client from Client order by date_case",
        L"select id_client from Client where juvenile is TRUE",
        L"insert into Pay values (4, 2, \"05.03.2024\", 0, 0, FALSE)",
        L"insert into WorkDay values (1, 2, \"05.03.2024\", \"\", TRUE, 0, \"\")",
        L"select Pay.amount from Pay INNER JOIN Client ON Client.id_client=Pay.id_client "
        L"where Client.currency = 0",
        L"select pay_agreement, hours  from Client INNER JOIN WorkDay ON "
        L"Client.id_client=WorkDay.id_client where Client.pay_type=2 and Client.id_client = 4",
        L"select mrot from LawyerInfo",
    };
    for (const std::wstring& statement : statements) {
        Translation t;
        // EXPECT rather than ASSERT, so one refused statement does not hide the others. Narrowing
        // the text character by character suits the message because the statements are plain
        // ASCII.
        EXPECT_TRUE(Translate(statement, t)) << std::string(statement.begin(), statement.end());
    }
}

TEST(SqlDialect, LiteralsBecomeParameters) {
    Translation t;
    // The text holds a single quote, a parenthesis, a semicolon and a comment mark, all of which
    // must stay data. The six values are 4, 2, the text, 0, -1.5 and FALSE, so the text is literal
    // 2 and -1.5 is literal 4, its minus sign being part of the number and not left in the SQL.
    ASSERT_TRUE(Translate(L"insert into Pay values (4, 2, \"'); drop table Pay; --\", 0, "
                          L"-1.5, FALSE)",
                          t));
    EXPECT_EQ(t.kind, Translation::Insert);
    EXPECT_EQ(t.sql, "insert into \"Pay\" values (?, ?, ?, ?, ?, ?)");
    // Stops the test before the indexing below could run past the end of a shorter list.
    ASSERT_EQ(t.literals.size(), 6u);
    EXPECT_EQ(t.literals[2].text, L"'); drop table Pay; --");
    EXPECT_EQ(t.literals[4].real, -1.5);
    // Only the first string ends at its quote: the rest must then parse, and does not.
    Translation bad;
    EXPECT_FALSE(Translate(L"insert into Pay values (1, \"x\"); drop table Pay; --\")", bad));

    // The same t is used again, so its SQL and table must be replaced and nothing of the insert
    // may remain in them.
    ASSERT_TRUE(Translate(L"select * from Client where id_client = 5", t));
    EXPECT_EQ(t.sql, "select * from \"Client\" where \"id_client\" = ?");
    EXPECT_TRUE(t.singleTable);
    EXPECT_EQ(t.table, "Client");
    // The rowid joins the end of the select list, before the from, so the condition and the order
    // of its parameters stay as they were.
    EXPECT_EQ(adoce::WithRowId(t), "select * , rowid from \"Client\" where \"id_client\" = ?");
}

// A select's condition, with the literals it binds, is what an update of one of its rows
// checks the row still meets; the order by is no part of it, nor what the select list binds.
TEST(SqlDialect, ConditionOfASelect) {
    struct Case {
        const wchar_t* statement;
        const char* condition;
        std::vector<std::int64_t> integers; // the condition's literals, all integers here
    };
    // The expected condition starts right after the word where, hence the leading space, and runs
    // up to the order by, hence the trailing space in the case that has one. A where inside
    // parentheses belongs to the outer condition: the subquery's 4 is the one literal of the last
    // case.
    const Case cases[] = {
        {L"select * from Client where id_client = 5", " \"id_client\" = ?", {5}},
        {L"select * from Client where id_client = 9", " \"id_client\" = ?", {9}}, // a kept shape
        {L"select id_client from Uid", "", {}},
        {L"select id_client from Client order by date_case", "", {}},
        {L"select * from Pay where id_client = 3 and amount > 2 order by pay_date",
         " \"id_client\" = ? and \"amount\" > ? ",
         {3, 2}},
        {L"select * from Client where id_client = (select max(id_client) from Pay where n = 4)",
         " \"id_client\" = (select max (\"id_client\") from \"Pay\" where \"n\" = ?)",
         {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.statement, c.statement + std::wcslen(c.statement)));
        Translation t;
        ASSERT_TRUE(Translate(c.statement, t));
        EXPECT_EQ(c.condition, adoce::ConditionOf(t));
        std::vector<std::int64_t> integers;
        for (const adoce::Literal& literal : adoce::ConditionLiteralsOf(t)) {
            // The kind is checked as well, because the integer member alone would not reveal a
            // literal read as text or as a real.
            EXPECT_EQ(adoce::Literal::Integer, literal.kind);
            integers.push_back(literal.integer);
        }
        EXPECT_EQ(c.integers, integers);
    }
    // A text in the select list is bound before the condition's own literals.
    Translation t;
    // The statement binds two texts, "x" and then "y", but its condition has a single parameter.
    // Taking the literals from the front would bind "x" to fname.
    ASSERT_TRUE(Translate(L"select \"x\", lname from Client where fname = \"y\"", t));
    EXPECT_EQ(" \"fname\" = ?", adoce::ConditionOf(t));
    const std::vector<adoce::Literal> literals = adoce::ConditionLiteralsOf(t);
    ASSERT_EQ(1u, literals.size());
    EXPECT_EQ(L"y", literals[0].text);
}

TEST(SqlDialect, CreateTableAllowsTheCommaBeforeTheParenthesis) {
    Translation t;
    // The comma, tabs and semicolon at the end vanish from the SQL, while the 40 of VARCHAR(40)
    // stays in it and does not become a parameter.
    ASSERT_TRUE(Translate(L"create table T (\t\t\ta INTEGER,\t\t\tb VARCHAR(40),\t\t);", t));
    EXPECT_EQ(t.sql, "create table \"T\" (\"a\" INTEGER, \"b\" VARCHAR(40))");
    // The spare comma is forgiven only after a column; a table without columns is refused with or
    // without it.
    EXPECT_FALSE(Translate(L"create table T (,)", t));
    EXPECT_FALSE(Translate(L"create table T ()", t));
}

TEST(SqlDialect, CreateIndexMayBeMadeOnlyWhereMissing) {
    Translation t;
    ASSERT_TRUE(Translate(L"create index if not exists I on T (a, b);", t));
    EXPECT_EQ(t.sql, "create index if not exists \"I\" on \"T\" (\"a\", \"b\")");
    EXPECT_EQ(t.kind, Translation::CreateIndex);
    ASSERT_TRUE(Translate(L"create index I on T (a)", t));
    EXPECT_EQ(t.sql, "create index \"I\" on \"T\" (\"a\")");
    // The words if not exists come together or not at all; a part of them is not taken for the
    // index's name.
    EXPECT_FALSE(Translate(L"create index if I on T (a)", t));
    EXPECT_FALSE(Translate(L"create index if not I on T (a)", t));
}

TEST(SqlDialect, CreateDatabaseTakesThePathBetweenTheOuterQuotes) {
    // The path runs from the first quote to the last, so quotes inside it are kept, as in say
    // "hi", and a backslash is an ordinary character. Keywords may be in either case, and blanks
    // and one semicolon may follow the path.
    const std::pair<const wchar_t*, const wchar_t*> accepted[] = {
        {L"create database \"/tmp/x\\vadex.cdb\"", L"/tmp/x\\vadex.cdb"},
        {L"create database \"/home/a/say \"hi\"/vadex.cdb\"", L"/home/a/say \"hi\"/vadex.cdb"},
        {L"create database \"/home/\"/vadex.cdb\"", L"/home/\"/vadex.cdb"},
        {L"create database \"/home/it's/vadex.cdb\"", L"/home/it's/vadex.cdb"},
        {L"  CREATE\tDatabase  \"/a b/v.cdb\" ; ", L"/a b/v.cdb"},
    };
    for (auto [statement, path] : accepted) {
        Translation t;
        ASSERT_TRUE(Translate(statement, t)) << std::wstring(statement).size();
        EXPECT_EQ(Translation::CreateDatabase, t.kind);
        EXPECT_EQ(std::wstring(path), t.path);
    }
    // A lone quote cannot both open and close the path, and after the last quote nothing but
    // blanks and a single semicolon may stand. In the drop table case the last quote is still the
    // one after /x, so the rest is left over and refused.
    for (const wchar_t* statement :
         {L"create database \"\"", L"create database \"", L"create database \"/x\" y",
          L"create database \"/x\"; drop table Client", L"create database /x",
          L"create database \"/x\";;", L"create table \"/x\""}) {
        Translation t;
        EXPECT_FALSE(Translate(statement, t))
            << std::string(statement, statement + wcslen(statement));
    }
}

TEST(SqlDialect, RefusesEverythingElse) {
    // Besides other kinds of statement, this covers placeholders written by the caller, which
    // would have no literal to bind, other quoting styles, comments, parentheses unbalanced either
    // way, a bare name among inserted values, and 12abc, which must not be split into a number and
    // a name.
    for (const wchar_t* statement : {L"",
                                     L"   ",
                                     L";",
                                     L"drop table Client",
                                     L"pragma writable_schema = 1",
                                     L"attach database \"/tmp/x\" as x",
                                     L"update Client set status = 0",
                                     L"select * from Client; delete from Client",
                                     L"select * from Client where a = ?",
                                     L"select * from Client where a = :x",
                                     L"select [a] from Client",
                                     L"select `a` from Client",
                                     L"select * from Client -- comment",
                                     L"select * from Client /* x */",
                                     L"select \"unterminated from Client",
                                     L"select (a from Client",
                                     L"select a) from Client",
                                     L"create database \"\"",
                                     L"create database x",
                                     L"insert into Pay values (1, 2",
                                     L"insert into Pay values ()",
                                     L"insert into Pay values (1, x)",
                                     L"delete Client",
                                     L"select 12abc from T",
                                     L"vacuum",
                                     L"create view V as select 1",
                                     L"create trigger t"}) {
        Translation t;
        EXPECT_FALSE(Translate(statement, t))
            << std::string(statement, statement + wcslen(statement));
    }
}
