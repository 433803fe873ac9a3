// Statements that differ only in their integer keys share one translation; everything else
// about a statement still shows in what it becomes.
#include "platform/adoce/sql_dialect.h"

#include <gtest/gtest.h>

namespace {

using adoce::Literal;
using adoce::Translate;
using adoce::Translation;

Translation Translated(const std::wstring& statement) {
    Translation t;
    EXPECT_TRUE(Translate(statement, t)) << std::string(statement.begin(), statement.end());
    return t;
}

TEST(SqlDialectShape, KeysOfTheSameShapeBecomeTheirOwnParameters) {
    for (int round = 0; round < 2; ++round) { // the second round meets the kept shapes
        for (int id : {5, 1234567, 0, 5}) {
            const Translation t = Translated(
                L"select Pay.amount from Pay INNER JOIN Client ON Client.id_client=Pay.id_client "
                L"where Client.id_client = " +
                std::to_wstring(id) + L" and Client.pay_type=3");
            ASSERT_EQ(t.literals.size(), 2u);
            EXPECT_EQ(t.literals[0].kind, Literal::Integer);
            EXPECT_EQ(t.literals[0].integer, id);
            EXPECT_EQ(t.literals[1].integer, 3);
            EXPECT_EQ(t.kind, Translation::Query);
            EXPECT_FALSE(t.singleTable);
        }
        const Translation row = Translated(L"select * from Client where id_client = 77");
        EXPECT_TRUE(row.singleTable);
        EXPECT_EQ(row.table, "Client");
        ASSERT_EQ(row.literals.size(), 1u);
        EXPECT_EQ(row.literals[0].integer, 77);
    }
}

// Texts of one shape apart from their integers must not be mistaken for each other.
TEST(SqlDialectShape, DifferencesBesideTheKeysAreKept) {
    struct Pair {
        std::wstring first, second;
    };
    const std::vector<Pair> pairs = {
        {L"select a1 from T where x = 1", L"select a2 from T where x = 1"},
        {L"select x from T where x = -5", L"select x from T where x = -6"},
        {L"select x from T order by 1", L"select x from T order by 2"},
        {L"select x from T where x = 1.5", L"select x from T where x = 2.5"},
        {L"delete from Pay where id_pay=1", L"delete from WorkDay where id_workday=1"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Pair& pair : pairs) {
            const Translation a = Translated(pair.first);
            const Translation b = Translated(pair.second);
            const bool sameSql = a.sql == b.sql;
            bool sameLiterals = a.literals.size() == b.literals.size();
            for (std::size_t i = 0; sameLiterals && i < a.literals.size(); ++i)
                sameLiterals = a.literals[i].integer == b.literals[i].integer &&
                               a.literals[i].real == b.literals[i].real;
            EXPECT_FALSE(sameSql && sameLiterals)
                << std::string(pair.first.begin(), pair.first.end());
        }
    }
    const Translation real = Translated(L"select x from T where x = 2.5");
    ASSERT_EQ(real.literals.size(), 1u);
    EXPECT_EQ(real.literals[0].kind, Literal::Real);
    EXPECT_EQ(real.literals[0].real, 2.5);
}

// Numbers too long for a 64-bit integer are no shape's key; read as reals, they are neither
// mistaken for each other nor accumulated beyond the integer's range on the way.
TEST(SqlDialectShape, NumbersBeyondEighteenDigitsAreReals) {
    for (int round = 0; round < 2; ++round) {
        for (const std::wstring& digits :
             {std::wstring(L"1234567890123456789"), std::wstring(L"99999999999999999999"),
              std::wstring(40, L'9')}) {
            const Translation t = Translated(L"select x from T where x = " + digits);
            ASSERT_EQ(t.literals.size(), 1u);
            EXPECT_EQ(t.literals[0].kind, Literal::Real);
            EXPECT_EQ(t.literals[0].real, std::stod(digits));
        }
    }
}

TEST(SqlDialectShape, RefusedStatementsStayRefused) {
    Translation t;
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(Translate(L"select * from T where x = 1; drop table T", t));
        EXPECT_FALSE(Translate(L"select * from T where x = 12abc", t));
    }
}

} // namespace
