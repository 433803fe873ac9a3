// Filling a report-view list view with 10,000 rows of five columns through the window
// system's messages (LVM_DELETEALLITEMS, LVM_INSERTITEMW, LVM_SETITEMTEXTW), shown offscreen,
// against filling the same Qt widget (a QTreeWidget set up the same way) directly with the
// same texts. Each run starts from a full list and ends once the widget has taken the rows.
//
// The two take turns round by round. Prints "listview-fill-10000: ratio X (A ms vs B ms)
// spread L-H". Both lists must show the same texts,
// or the program fails. Usage: bench_listview_fill [--rows N]
#include "bench/report.h"
#include "platform/win/windows.h"
#include "platform/win_test/test_hook.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRepeats = 5;
constexpr int kColumns = 5;

const DialogItem kItems[] = {
    {L"", 1001, WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_VISIBLE, 0, 0,
     160, 151},
};
const DialogTemplate kTemplate = {L"Lexora", WS_POPUP | WS_CAPTION, 0, 0, 0, 160, 166, 8, L"Tahoma",
                                  kItems};

using Rows = std::vector<std::vector<std::wstring>>;

// Texts like the case list's: a date, a name, a case, a state and a payment.
Rows MakeRows(int count) {
    Rows rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::wstring n = std::to_wstring(i);
        rows.push_back({L"2024-03-" + std::to_wstring(10 + i % 18), L"Иванов-" + n + L" П. С.",
                        L"Взыскание долга по договору " + n, i % 3 ? L"in work" : L"",
                        i % 4 ? L"partiable paid" : L"gratuitous"});
    }
    return rows;
}

void FillThroughMessages(HWND list, const Rows& rows) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<LPWSTR>(rows[i][0].c_str());
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int column = 1; column < kColumns; ++column) {
            item.iSubItem = column;
            item.pszText = const_cast<LPWSTR>(rows[i][static_cast<std::size_t>(column)].c_str());
            SendMessageW(list, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    win::test::ProcessEvents();
}

void FillDirectly(QTreeWidget* tree, const Rows& rows) {
    tree->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem;
        for (int column = 0; column < kColumns; ++column) {
            const std::wstring& text = row[static_cast<std::size_t>(column)];
            item->setText(
                column, QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size())));
        }
        items.append(item);
    }
    tree->addTopLevelItems(items);
    QCoreApplication::processEvents();
}

// The widget as the list view sets it up: report view, no tree decoration, one row height.
QTreeWidget* MakeReferenceTree(const QSize& size) {
    auto* tree = new QTreeWidget;
    tree->setColumnCount(kColumns);
    tree->setHeaderLabels({"Date", "Client", "Case", "Status", "Pay"});
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setIndentation(0);
    tree->setUniformRowHeights(true);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->header()->setStretchLastSection(false);
    tree->resize(size);
    tree->show();
    return tree;
}

bool SameTexts(HWND list, QTreeWidget* tree, const Rows& rows) {
    if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != static_cast<LRESULT>(rows.size()) ||
        tree->topLevelItemCount() != static_cast<int>(rows.size()))
        return false;
    for (std::size_t i = 0; i < rows.size(); i += 97)
        for (int column = 0; column < kColumns; ++column) {
            const std::wstring& expected = rows[i][static_cast<std::size_t>(column)];
            if (win::test::ListCellText(list, static_cast<int>(i), column) != expected ||
                tree->topLevelItem(static_cast<int>(i))->text(column).toStdWString() != expected)
                return false;
        }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int count = 10000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rows") == 0)
            count = std::atoi(argv[i + 1]);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    HWND dialog = CreateDialogIndirectParamW(
        GetModuleHandleW(nullptr), &kTemplate, nullptr,
        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    HWND list = GetDlgItem(dialog, 1001);
    const int widths[kColumns] = {50, 90, 150, 70, 90};
    const wchar_t* titles[kColumns] = {L"Date", L"Client", L"Case", L"Status", L"Pay"};
    for (int column = 0; column < kColumns; ++column) {
        LVCOLUMNW header{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT,
                         column == 0 ? LVCFMT_RIGHT : 0,
                         widths[column],
                         const_cast<LPWSTR>(titles[column]),
                         0,
                         0,
                         0,
                         0};
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&header));
    }
    RECT area;
    GetClientRect(list, &area);
    QTreeWidget* tree = MakeReferenceTree(QSize(area.right, area.bottom));

    const Rows rows = MakeRows(count);
    // Both start each run from a full list, as a refill does.
    FillThroughMessages(list, rows);
    FillDirectly(tree, rows);
    const bench::Rounds rounds = bench::Alternate(
        kRepeats, [&] { FillThroughMessages(list, rows); }, [&] { FillDirectly(tree, rows); });
    if (!SameTexts(list, tree, rows)) {
        std::fprintf(stderr, "listview-fill: the two lists differ\n");
        return 1;
    }
    bench::Report("listview-fill-" + std::to_string(count), rounds);
    delete tree;
    DestroyWindow(dialog);
    return 0;
}
