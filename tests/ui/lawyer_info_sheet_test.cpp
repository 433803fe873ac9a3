// The lawyer information sheet driven as a user: three pages, the name fields
// by position, the hidden address fields passed through, the typing limits, and
// writes on OK only by the pages that were shown.
#include "tests/ui/pays_fixture.h"
#include "ui/lawyer_info_sheet.h"

namespace {

using Setter = void (LawyerInfoRecord::*)(LPCWSTR);
// Ties a control to its page, its column and the setter of that column. The tests loop over these
// rows, so a new edit needs a row in kFields to be covered.
struct Field {
    int page;
    int id;
    // Serves both as the column name in the query and as the start of the value StoreEveryColumn
    // writes.
    const wchar_t* column;
    Setter set;
    size_t limit; // characters the field takes
};
// Every edit of the sheet with its column, the hidden ones included.
const Field kFields[] = {
    {0, IDC_LAWYER_LNAME, L"lname", &LawyerInfoRecord::set_lname, 39},
    {0, IDC_LAWYER_FNAME, L"fname", &LawyerInfoRecord::set_fname, 39},
    {0, IDC_LAWYER_MNAME, L"mname", &LawyerInfoRecord::set_mname, 39},
    {0, IDC_LAWYER_CERTIFICATE, L"certificate", &LawyerInfoRecord::set_certificate, 19},
    {0, IDC_LAWYER_REG_N, L"reg_n", &LawyerInfoRecord::set_reg_n, 19},
    {0, IDC_LAWYER_THE_BAR, L"the_bar", &LawyerInfoRecord::set_the_bar, 69},
    {1, IDC_LAWYER_COUNTR, L"countr", &LawyerInfoRecord::set_countr, 39},
    {1, IDC_LAWYER_STATE, L"state", &LawyerInfoRecord::set_state, 39},
    {1, IDC_LAWYER_REGION, L"region", &LawyerInfoRecord::set_region, 39},
    {1, IDC_LAWYER_CITY, L"city", &LawyerInfoRecord::set_city, 39},
    {1, IDC_LAWYER_STREET, L"street", &LawyerInfoRecord::set_street, 39},
    {1, IDC_LAWYER_HOUSE, L"house", &LawyerInfoRecord::set_house, 19},
    {1, IDC_LAWYER_BUILD, L"build", &LawyerInfoRecord::set_build, 19},
    {1, IDC_LAWYER_FLAT, L"flat", &LawyerInfoRecord::set_flat, 19},
    {2, IDC_LAWYER_HOME_PHONE, L"home_phone", &LawyerInfoRecord::set_home_phone, 39},
    {2, IDC_LAWYER_WORK_PHONE, L"work_phone", &LawyerInfoRecord::set_work_phone, 39},
};
// All four are on page 1, the address page.
const int kHiddenIds[] = {IDC_LAWYER_STATE, IDC_LAWYER_HOUSE, IDC_LAWYER_BUILD, IDC_LAWYER_FLAT};

class LawyerInfoSheetTest : public MoneyDialogsTest {
protected:
    // Runs the sheet with the given user actions (handed the sheet window).
    void Run(std::function<void(HWND)> actions) {
        // A new record for each run, so a second Run shows what the database holds and not what an
        // earlier record remembered. It is handed over by pointer and lives until the sheet has
        // closed.
        LawyerInfoRecord lawyer(db());
        OnNextDialog(std::move(actions));
        ShowLawyerInfoSheet(nullptr, &lawyer);
    }
    // Shows page index and answers its window.
    static HWND ShowPage(HWND sheet, int index) {
        win::test::SelectSheetPage(sheet, index);
        return CurrentPage(sheet);
    }
    std::wstring Column(const std::wstring& column) {
        // There is no where clause: LawyerInfo is read as a table of one row.
        return Query(L"select " + column + L" from LawyerInfo");
    }
    // Every text column set to a value of its own ("lname stored", ...).
    void StoreEveryColumn(const std::wstring& tag) {
        // Writes through a record of its own, so it can also change the data while a sheet is open
        // on another record. The values fit their limits: "certificate stored" has 18 characters
        // of the 19 allowed.
        LawyerInfoRecord lawyer(db());
        for (const Field& field : kFields)
            (lawyer.*field.set)((std::wstring(field.column) + L" " + tag).c_str());
    }
    // A number that is not among kFields; the tests check that OK leaves it as it was.
    double Mrot() { return QueryReal(L"select mrot from LawyerInfo"); }
};

TEST_F(LawyerInfoSheetTest, NewDatabaseShowsThreeEmptyPages) {
    Run([](HWND sheet) {
        for (int page = 0; page < 3; ++page) {
            HWND window = ShowPage(sheet, page);
            ASSERT_NE(nullptr, window) << "page " << page;
            // Hidden edits are included, as their text can be read as well.
            for (const Field& field : kFields)
                if (field.page == page) {
                    EXPECT_EQ(L"", Text(window, field.id)) << field.id;
                }
            Snapshot("lawyer-page-" + std::to_string(page));
        }
        win::test::ClickDone(sheet);
    });
    EXPECT_EQ(720.0, Mrot());
}

TEST_F(LawyerInfoSheetTest, NameFieldsGoToTheColumnsByPosition) {
    Run([](HWND sheet) {
        HWND page = ShowPage(sheet, 0);
        win::test::TypeText(GetDlgItem(page, IDC_LAWYER_LNAME), L"Ivan");
        win::test::TypeText(GetDlgItem(page, IDC_LAWYER_MNAME), L"Petrov");
        win::test::ClickDone(sheet);
    });
    EXPECT_EQ(L"Ivan", Column(L"lname")); // the field labelled "First name"
    // The middle field was left alone, so its column must stay empty and take neither of the typed
    // names.
    EXPECT_EQ(L"", Column(L"fname"));
    EXPECT_EQ(L"Petrov", Column(L"mname")); // the field labelled "Last name"
    // The second run proves the way back: the same controls show the stored columns. It closes
    // with the menu bar's OK instead of ClickDone.
    Run([](HWND sheet) {
        HWND page = ShowPage(sheet, 0);
        EXPECT_EQ(L"Ivan", Text(page, IDC_LAWYER_LNAME));
        EXPECT_EQ(L"Petrov", Text(page, IDC_LAWYER_MNAME));
        win::test::ClickMenuBarButton(sheet, IDOK);
    });
}

// Page 0 is shown by the opening itself, page 1 by ShowPage, and page 2 not at all. On OK the
// first two write their "stored" texts over the "behind" ones, with Latvia for countr, while the
// columns of page 2 keep "behind".
TEST_F(LawyerInfoSheetTest, OnlyPagesThatWereShownWriteOnOk) {
    StoreEveryColumn(L"stored");
    Run([&](HWND sheet) {
        HWND address = ShowPage(sheet, 1);
        win::test::ReplaceText(GetDlgItem(address, IDC_LAWYER_COUNTR), L"Latvia");
        // Changed behind the sheet's back: a page that writes on OK puts back what
        // it shows.
        StoreEveryColumn(L"behind");
        win::test::ClickDone(sheet);
    });
    for (const Field& field : kFields) {
        // Narrows the name character by character, which is enough because the column names are
        // plain ASCII.
        SCOPED_TRACE(std::string(field.column, field.column + std::wcslen(field.column)));
        std::wstring expected =
            std::wstring(field.column) + (field.page == 2 ? L" behind" : L" stored");
        if (field.id == IDC_LAWYER_COUNTR && field.page == 1)
            expected = L"Latvia";
        EXPECT_EQ(expected, Column(field.column));
    }
    EXPECT_EQ(720.0, Mrot());
}

TEST_F(LawyerInfoSheetTest, HiddenAddressFieldsPassThroughUnchanged) {
    {
        // The block ends this record before the sheet opens its own.
        LawyerInfoRecord lawyer(db());
        lawyer.set_state(L"Tver region");
        lawyer.set_house(L"12");
        lawyer.set_build(L"3");
        lawyer.set_flat(L"45");
    }
    // Twice, because the second round loads what the first one wrote: a hidden value altered on
    // its way through would be carried on.
    for (int round = 0; round < 2; ++round) {
        Run([](HWND sheet) {
            HWND address = ShowPage(sheet, 1);
            for (int id : kHiddenIds)
                EXPECT_FALSE(Visible(address, id)) << id;
            // Replaced, not typed, since the second round finds Riga already there and typing
            // would add to it.
            win::test::ReplaceText(GetDlgItem(address, IDC_LAWYER_CITY), L"Riga");
            Snapshot("lawyer-address");
            win::test::ClickDone(sheet);
        });
    }
    EXPECT_EQ(L"Tver region", Column(L"state"));
    EXPECT_EQ(L"12", Column(L"house"));
    EXPECT_EQ(L"3", Column(L"build"));
    EXPECT_EQ(L"45", Column(L"flat"));
    EXPECT_EQ(L"Riga", Column(L"city"));
}

TEST_F(LawyerInfoSheetTest, EachFieldTakesAsManyCharactersAsItsColumnAllows) {
    // Longer than the largest limit, 69 for the_bar, so each visible field is overfilled and has
    // to cut the text itself.
    const std::wstring typed(80, L'x');
    Run([&](HWND sheet) {
        for (int page = 0; page < 3; ++page) {
            HWND window = ShowPage(sheet, page);
            for (const Field& field : kFields)
                if (field.page == page && IsWindowVisible(GetDlgItem(window, field.id)))
                    win::test::TypeText(GetDlgItem(window, field.id), typed);
        }
        win::test::ClickDone(sheet);
    });
    for (const Field& field : kFields) {
        SCOPED_TRACE(std::string(field.column, field.column + std::wcslen(field.column)));
        // Relies on the numbering of the resource ids: on page 1 those from IDC_LAWYER_HOUSE up
        // must be just house, build and flat. A visible address field with a higher id would be
        // taken for a hidden one.
        const bool hidden =
            field.page == 1 && (field.id == IDC_LAWYER_STATE || field.id >= IDC_LAWYER_HOUSE);
        // Nothing was typed into the hidden fields, so their columns stay empty; of the 80
        // characters typed, certificate keeps 19 and the_bar 69.
        EXPECT_EQ(hidden ? 0u : field.limit, Column(field.column).size());
    }
}

} // namespace
