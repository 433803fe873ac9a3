// Every text field keeps exactly what was typed: quotes, format directives, SQL, emoji,
// right-to-left and combining text, at the field's limit and beyond it.
#include "model/client_record.h"
#include "model/lawyer_info_record.h"
#include "tests/model/case_data_fixture.h"

#include <functional>

namespace {

// Texts of a given length built from a hostile seed, repeated and cut.
std::wstring OfLength(const std::wstring& seed, std::size_t length) {
    // The seed must not be empty, or the loop would never end. The 11 characters of the format
    // seed, for a length of 39, are repeated four times to 44 and cut to 39. The cut ignores what
    // it splits: the two-line seed has 19 characters, so at 199 the text ends in a carriage return
    // without its line feed.
    std::wstring text;
    while (text.size() < length)
        text += seed;
    text.resize(length);
    return text;
}

const std::wstring kSeeds[] = {
    L"O'Brien \"Ltd\" \\ ",
    L"%s%n%d%ls%%",
    L"'); drop table Client; --",
    L"\"; delete from Pay where 1=1; \"",
    L"Müller 📁🧾 ",
    L"שלום עולם ",
    L"e\u0301a\u0308 ",
    L"line one\r\nline two ",
    L"\t<b>&amp;</b>",
};

// Both functions build their own record on each call, so a value has to pass through the database
// to be read back. get returns a std::wstring because the record it reads from is gone when the
// call returns.
struct TextField {
    const char* name;
    std::size_t limit; // what the dialogs let the user type
    std::function<void(Database*, LONG, LPCWSTR)> set;
    std::function<std::wstring(Database*, LONG)> get;
};

} // namespace

using HostileText = CaseDataTest;

TEST_F(HostileText, EveryTextFieldRoundTripsAtItsLimitAndBeyond) {
    const LONG id = AddCase(Gratuitous);
    // Creating the record adds the action's row. The lambda lets the record go at once and keeps
    // only its key, with which the action fields below reopen that same row.
    const LONG action = [&] {
        WorkDayRecord record(db(), id);
        return record.Id();
    }();
// The column name is pasted into the setter and getter names and also turned into the label shown
// in failures, so an entry must match a column that has both methods.
#define CLIENT_FIELD(column, limit)                                                                \
    TextField {                                                                                    \
#column, limit,                                                                        \
            [](Database* d, LONG key, LPCWSTR v) { ClientRecord(d, key).set_##column(v); },    \
            [](Database* d, LONG key) { return std::wstring(ClientRecord(d, key).get_##column()); }           \
    }
// The lawyer's record takes no key, so the LONG is ignored; the signature stays the same to let
// one loop drive all fields.
#define LAWYER_FIELD(column, limit)                                                                \
    TextField {                                                                                    \
#column, limit, [](Database* d, LONG, LPCWSTR v) { LawyerInfoRecord(d).set_##column(v); }, \
            [](Database* d, LONG) { return std::wstring(LawyerInfoRecord(d).get_##column()); }       \
    }
    const TextField fields[] = {
        CLIENT_FIELD(lname, 39),
        CLIENT_FIELD(fname, 39),
        CLIENT_FIELD(mname, 39),
        CLIENT_FIELD(act, 69),
        CLIENT_FIELD(investigator, 69),
        CLIENT_FIELD(judge, 69),
        CLIENT_FIELD(note, 199),
        LAWYER_FIELD(lname, 39),
        LAWYER_FIELD(the_bar, 69),
        LAWYER_FIELD(street, 69),
        LAWYER_FIELD(flat, 19),
        LAWYER_FIELD(work_phone, 39),
        TextField{"action", 69,
                  [action](Database* d, LONG key, LPCWSTR v) {
                      // The third argument selects the existing action. Without it the constructor
                      // would add a new one, as it does above, and the row count at the end would
                      // no longer be 1.
                      WorkDayRecord(d, key, action).set_action(v);
                  },
                  [action](Database* d, LONG key) {
                      return std::wstring(WorkDayRecord(d, key, action).get_action());
                  }},
        TextField{"action note", 199,
                  [action](Database* d, LONG key, LPCWSTR v) {
                      WorkDayRecord(d, key, action).set_note(v);
                  },
                  [action](Database* d, LONG key) {
                      return std::wstring(WorkDayRecord(d, key, action).get_note());
                  }},
    };
#undef CLIENT_FIELD
#undef LAWYER_FIELD
    for (const TextField& field : fields) {
        for (const std::wstring& seed : kSeeds) {
            // 250 lies beyond the largest dialog limit, 199, so storage is shown not to cut at any
            // of these limits. Each text differs from the one written to the field just before, so
            // a write that did nothing would be caught by the comparison.
            for (std::size_t length : {field.limit, field.limit + 1, std::size_t(250)}) {
                const std::wstring text = OfLength(seed, length);
                field.set(db(), id, text.c_str());
                EXPECT_EQ(field.get(db(), id), text)
                    << field.name << " " << length << " " << ole::ToUtf8(seed);
            }
        }
    }
    // The hostile texts went nowhere else: one case, one action, one lawyer row.
    EXPECT_EQ(CountRows(L"select id_client from Client"), 1);
    EXPECT_EQ(CountRows(L"select id_workday from WorkDay"), 1);
    EXPECT_EQ(CountRows(L"select id_lawyer from LawyerInfo"), 1);
}
