// A file damaged past its schema opens (the start reads Uid only); the first statement that
// meets the damage tells the user once, and from then on nothing more is written into it.
#include "storage/record_handle.h"
#include "tests/storage/storage_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scoped_environment.h"

#include <string>

namespace {

constexpr std::size_t kPage = 4096;

class DamageTold : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.File("vadex.cdb");
        { Database create(ole::FromUtf8(path_).c_str()); }
        adoce::CloseAllConnections();
        ExecFile(path_, "with recursive n(i) as (select 0 union all select i + 1 from n where "
                        "i < 399) insert into Client (id_client, lname, date_case) select i, "
                        "'Client ' || i || hex(randomblob(40)), date('2020-01-01', '+' || i || "
                        "' days') from n; insert into Pay (id_pay, id_client, amount) select "
                        "id_client, id_client, case id_client when 399 then 1234.5 else 10 end "
                        "from Client");
    }
    void TearDown() override { adoce::CloseAllConnections(); }

    // Overwrites the page that holds the marker's bytes: a page of one table's rows, so the
    // schema and Uid stay whole.
    void DamagePageHolding(const std::string& marker) {
        std::string content = ReadAll(path_);
        const std::size_t at = content.find(marker);
        ASSERT_NE(at, std::string::npos);
        const std::size_t page = at / kPage;
        ASSERT_GT(page, 0u);
        content.replace(page * kPage, kPage, std::string(kPage, '\xff'));
        WriteAll(path_, content);
    }
    std::string Boxes() const { return ReadAll(folder_.File("boxes.log")); }
    static int Count(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    TempFolder folder_;
    std::string path_;
};

} // namespace

TEST_F(DamageTold, TheFirstStatementThatMeetsTheDamageTellsItOnceAndWritesStop) {
    struct Case {
        const char* table;
        std::string marker; // bytes of a row of the table
        const wchar_t* walk;
    };
    const Case cases[] = {
        {"Client", "Client 200", L"select id_client from Client order by date_case"},
        {"Pay", std::string("\x40\x93\x4a\0\0\0\0\0", 8),
         L"select sum(amount) from Pay where id_client = 399"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        SetUp();
        DamagePageHolding(c.marker);
        const std::string damaged = ReadAll(path_);
        ScopedEnvironment boxes("LEXORA_TEST_MESSAGEBOX_LOG", folder_.File("boxes.log"));
        {
            Database database(ole::FromUtf8(path_).c_str());
            for (int round = 0; round < 2; ++round) {
                DbRecordset walk(database.Connection());
                if (walk.Open(c.walk, adOpenForwardOnly, adLockReadOnly))
                    for (walk.MoveFirst(); !walk.IsEOF();)
                        walk.MoveNext();
            }
            // A save into a healthy row of the damaged file is refused, and not told again.
            RecordHandle lawyer(&database);
            FieldValue city;
            VariantInit(&city);
            city.vt = VT_BSTR;
            city.bstrVal = SysAllocString(L"Saved");
            lawyer.WriteField(10, L"LawyerInfo", L"id_lawyer", 1, city);
            VariantClear(&city);
        }
        adoce::CloseAllConnections();
        EXPECT_EQ(Count(Boxes(), "Damaged file|The database file "), 1) << Boxes();
        EXPECT_NE(Boxes().find("is damaged (database disk image is malformed)"), std::string::npos)
            << Boxes();
        EXPECT_EQ(Count(Boxes(), "Not saved|"), 0) << Boxes();
        EXPECT_TRUE(ReadAll(path_) == damaged) << "something was written into the damaged file";
        std::remove(folder_.File("boxes.log").c_str());
    }
}
