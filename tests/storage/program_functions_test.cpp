// The program's functions in the engine's statements: what each is given of a row's values,
// the order of ClientOrderWalk by their keys, a function defined again, and no server calling
// them.
#include "platform/adoce/adoce.h"
#include "storage/client_list.h"
#include "tests/storage/storage_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What the key functions were given, call by call.
std::vector<std::wstring> g_given;

std::wstring Described(const adoce::FunctionArgument& argument) {
    return (argument.isNumber ? L"number " + std::to_wstring(argument.number) + L" "
                              : std::wstring(L"text ")) +
           L"[" + argument.text + L"]";
}

// The case text's and the state's keys: the text given, noted as given; the client's: the
// last name alone.
void DefineKeys() {
    adoce::DefineProgramFunction(
        ClientOrderWalk::kCaseKey, 1,
        [](const std::vector<adoce::FunctionArgument>& arguments, std::wstring& out) {
            g_given.push_back(Described(arguments[0]));
            out += arguments[0].text;
        });
    adoce::DefineProgramFunction(
        ClientOrderWalk::kStateKey, 1,
        [](const std::vector<adoce::FunctionArgument>& arguments, std::wstring& out) {
            g_given.push_back(Described(arguments[0]));
            out += arguments[0].text;
        });
    adoce::DefineProgramFunction(ClientOrderWalk::kClientKey, 4,
                                 [](const std::vector<adoce::FunctionArgument>& arguments,
                                    std::wstring& out) { out += arguments[1].text; });
}

class ProgramFunctionsTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        DefineKeys();
        g_given.clear();
    }
    std::vector<LONG> Walk(ClientOrderWalk::Key key) {
        std::vector<LONG> ids;
        ClientOrderWalk walk(database_.get());
        EXPECT_TRUE(walk.Open(key));
        for (; !walk.IsEOF(); walk.MoveNext())
            ids.push_back(walk.CurrentCaseId());
        walk.Close();
        return ids;
    }
};

// Each value as a text field reads it: a text up to its first character 0, in any script and
// beyond the first plane; NULL as an empty text; a whole number as itself and its text.
TEST_F(ProgramFunctionsTest, EachValueIsGivenAsAFieldReadsIt) {
    ExecFile(path_, "insert into Client (id_client, act, date_case) values "
                    "(1, 'plain', 1), (2, '', 2), (3, NULL, 3), (4, 'ab' || char(0) || 'cd', 4), "
                    "(5, 42, 5), (6, 'кража', 6), (7, '\xF0\x9D\x92\x9C', 7)");
    Walk(ClientOrderWalk::ByCase);
    std::sort(g_given.begin(), g_given.end());
    std::vector<std::wstring> expected = {
        L"text [plain]", L"text []",      L"text []",           L"text [ab]",
        L"text [42]",    L"text [кража]", L"text [\U0001D49C]",
    };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, g_given);

    // A bit's column holds numbers: a whole one as itself, another as 0, both with their text.
    g_given.clear();
    ExecFile(path_, "delete from Client; insert into Client (id_client, status, date_case) values "
                    "(1, 1, 1), (2, 0, 2), (3, -1, 3), (4, 2.5, 4), (5, 'yes', 5), (6, NULL, 6)");
    Walk(ClientOrderWalk::ByState);
    std::sort(g_given.begin(), g_given.end());
    expected = {L"number 1 [1]",   L"number 0 [0]", L"number -1 [-1]",
                L"number 0 [2.5]", L"text [yes]",   L"text []"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, g_given);
}

// The walk gives every case by the key, equal keys by date and then by id; a function defined
// again is the one called from then on, on the connection already open.
TEST_F(ProgramFunctionsTest, TheWalkOrdersByTheKeyThenDateThenId) {
    ExecFile(path_, "insert into Client (id_client, lname, act, date_case) values "
                    "(1, 'b', 'x', 1), (2, 'a', 'y', 3), (3, 'a', 'z', 2), (5, 'c', 'x', 1), "
                    "(4, 'c', 'x', 1)");
    EXPECT_EQ((std::vector<LONG>{3, 2, 1, 4, 5}), Walk(ClientOrderWalk::ByClient));
    EXPECT_EQ((std::vector<LONG>{1, 4, 5, 2, 3}), Walk(ClientOrderWalk::ByCase));
    adoce::DefineProgramFunction(
        ClientOrderWalk::kCaseKey, 1,
        [](const std::vector<adoce::FunctionArgument>& arguments, std::wstring& out) {
            out += arguments[0].text == L"x" ? L"~" : arguments[0].text; // x last
        });
    EXPECT_EQ((std::vector<LONG>{2, 3, 1, 4, 5}), Walk(ClientOrderWalk::ByCase));
    DefineKeys();
}

TEST(ProgramFunctions, OnlyAFileCallsThem) {
    EXPECT_TRUE(adoce::CallsProgramFunctions(L"/home/user/Documents/vadex.cdb"));
    EXPECT_FALSE(adoce::CallsProgramFunctions(L"postgresql://lexora@localhost/firm"));
    EXPECT_FALSE(adoce::CallsProgramFunctions(L"host=/tmp dbname=firm"));
    EXPECT_FALSE(adoce::CallsProgramFunctions(L""));
}

} // namespace
