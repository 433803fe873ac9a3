// Property sheets: a dialog whose pages are tabs. A page is a child dialog of the sheet,
// created (WM_INITDIALOG with its PROPSHEETPAGEW) when its tab is first shown. Before each
// notification a page's DWL_MSGRESULT is set to 0, so a page that answers a notification
// without setting it agrees.
#include "platform/win/property_sheet.h"

#include "platform/win/desktop.h"
#include "platform/win/dialog.h"
#include "platform/win/resource_table.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <vector>

namespace win {
namespace {

// Puts several child dialogs behind tabs in one modal dialog. PropertySheetW copies the caller's
// pages into a Sheet on its own stack, makes the sheet's dialog from a template built on the spot
// and gives each page an empty holder as its tab. SheetProc and ShowSheetPage receive only a
// window handle, so a map from handle to Sheet leads them back to the shared state. A change of
// tab, the start page and a page that refuses to apply go through ShowPage, which asks the shown
// page, creates the new one if needed and moves the tab. OK runs Apply, which ends the dialog once
// no page objects.
struct SheetPage {
    PROPSHEETPAGEW page;
    const DialogTemplate* dialogTemplate;
    QWidget* holder = nullptr;
    DialogWindow* dialog = nullptr;
};

// Lives on PropertySheetW's stack while the map and the tab handler hold its address, so it must
// not be reached after that call returns. shown stays -1 until a first page is shown, and
// switching marks tab moves made by the code itself.
struct Sheet {
    HWND window = nullptr;
    QTabWidget* tabs = nullptr;
    // Complete before the first page is created: each page's dialog is started with the address of
    // its element's PROPSHEETPAGEW, which a later push_back could move.
    std::vector<SheetPage> pages;
    int shown = -1;
    bool switching = false;
};

std::map<HWND, Sheet*>& Sheets() {
    static std::map<HWND, Sheet*> sheets;
    return sheets;
}

Sheet* SheetOf(HWND window) {
    const auto found = Sheets().find(window);
    return found == Sheets().end() ? nullptr : found->second;
}

// A page that was never created or is already gone answers 0, which the callers take as consent,
// so Apply passes over tabs the user never opened.
LRESULT Notify(Sheet& sheet, SheetPage& page, UINT code) {
    if (!page.dialog || !IsLive(page.dialog))
        return 0;
    page.dialog->SetDialogLong(DWL_MSGRESULT, 0);
    PSHNOTIFY notice{};
    notice.hdr.hwndFrom = sheet.window;
    notice.hdr.idFrom = 0;
    notice.hdr.code = code;
    notice.lParam = code == PSN_APPLY ? TRUE : FALSE;
    return SendMessageW(page.dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

// A page with a dialog is left alone, so it is initialised once and lives on while other tabs are
// shown. After a failed creation dialog stays null, and the next ShowPage tries again.
void CreatePage(Sheet& sheet, SheetPage& page) {
    if (page.dialog)
        return;
    page.dialog = CreateDialogFromTemplate(page.dialogTemplate, sheet.window, page.page.pfnDlgProc,
                                           page.holder);
    if (!page.dialog)
        return;
    sheet.window->children.push_back(page.dialog);
    page.dialog->Page()->move(0, 0);
    page.dialog->Start(reinterpret_cast<LPARAM>(&page.page));
}

// Shows page index: the shown page may refuse to be left (PSN_KILLACTIVE answering true).
bool ShowPage(Sheet& sheet, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= sheet.pages.size())
        return false;
    // Showing the page that is already shown does not ask it to be left, though it still gets
    // PSN_SETACTIVE below.
    if (sheet.shown >= 0 && sheet.shown != index &&
        Notify(sheet, sheet.pages[static_cast<std::size_t>(sheet.shown)], PSN_KILLACTIVE) != 0)
        return false;
    SheetPage& page = sheet.pages[static_cast<std::size_t>(index)];
    CreatePage(sheet, page);
    sheet.shown = index;
    // shown is already the new index when the tab moves, so the currentChanged sent from here
    // finds nothing to do; switching shuts it out as well.
    sheet.switching = true;
    sheet.tabs->setCurrentIndex(index);
    sheet.switching = false;
    Notify(sheet, page, PSN_SETACTIVE);
    if (page.dialog && IsLive(page.dialog))
        if (HWND first = page.dialog->FirstTabStop())
            ::SetFocus(first);
    return true;
}

// OK: the shown page may refuse to be left, then every created page applies, in page order.
void Apply(Sheet& sheet) {
    if (sheet.shown >= 0 &&
        Notify(sheet, sheet.pages[static_cast<std::size_t>(sheet.shown)], PSN_KILLACTIVE) != 0)
        return;
    // A refusal does not undo earlier pages. With three created pages and the second refusing, the
    // first has applied, the third is not asked, and the next OK asks the first again.
    for (std::size_t i = 0; i < sheet.pages.size(); ++i) {
        const LRESULT answer = Notify(sheet, sheet.pages[i], PSN_APPLY);
        if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
            if (answer == PSNRET_INVALID)
                ShowPage(sheet, static_cast<int>(i));
            return;
        }
    }
    EndDialog(sheet.window, 1);
}

// The sheet's own procedure. There is no Cancel: WM_CLOSE and Escape leave it open.
INT_PTR SheetProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    Sheet* sheet = SheetOf(window);
    if (!sheet)
        return FALSE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        Apply(*sheet);
        return TRUE;
    }
    // Other commands, IDCANCEL among them, count as handled although nothing is done.
    return message == WM_COMMAND;
}

const DialogTemplate* PageTemplate(const PROPSHEETPAGEW& page) {
    if (page.dwFlags & PSP_DLGINDIRECT)
        return page.pResource;
    HRSRC found = FindResourceW(page.hInstance, page.pszTemplate, RT_DIALOG);
    return static_cast<const DialogTemplate*>(LoadResource(page.hInstance, found));
}

} // namespace

// Sends the tab bar a press and a release at the tab's centre, so the change arrives through
// currentChanged as a user's would and the shown page can still refuse it.
void ShowSheetPage(HWND window, int index) {
    Sheet* sheet = SheetOf(window);
    if (!sheet || index < 0 || index >= sheet->tabs->count())
        return;
    QTabBar* bar = sheet->tabs->tabBar();
    const QPoint at = bar->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
}

} // namespace win

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
    using namespace win;
    if (!header || !(header->dwFlags & PSH_PROPSHEETPAGE) || !header->ppsp || header->nPages == 0)
        return -1;
    Sheet sheet;
    short width = 0;
    short height = 0;
    WORD pointSize = 8;
    LPCWSTR typeface = nullptr;
    for (UINT i = 0; i < header->nPages; ++i) {
        SheetPage page{header->ppsp[i], nullptr};
        page.dialogTemplate = PageTemplate(page.page);
        if (!page.dialogTemplate)
            return -1;
        // Width and height are taken separately: pages of 180 by 120 and 150 by 160 units give a
        // sheet of 180 by 160. The font is the first page's.
        width = std::max(width, page.dialogTemplate->cx);
        height = std::max(height, page.dialogTemplate->cy);
        if (i == 0) {
            pointSize = page.dialogTemplate->pointSize;
            typeface = page.dialogTemplate->typeface;
        }
        sheet.pages.push_back(page);
    }
    const DialogTemplate sheetTemplate = {header->pszCaption ? header->pszCaption : L"",
                                          WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                          0,
                                          0,
                                          0,
                                          width,
                                          height,
                                          pointSize,
                                          typeface,
                                          {}};
    DialogWindow* window =
        CreateDialogFromTemplate(&sheetTemplate, header->hwndParent, SheetProc, nullptr);
    if (!window)
        return -1;
    sheet.window = window;
    // Entered before Start, so that SheetProc finds its sheet while the dialog initialises.
    Sheets()[window] = &sheet;

    QWidget* client = window->Widget();
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    sheet.tabs = new QTabWidget(client);
    sheet.tabs->setFont(window->Font());
    sheet.tabs->setDocumentMode(true);
    WheelOnlyWithFocus(sheet.tabs->tabBar());
    layout->addWidget(sheet.tabs);
    const DialogUnits& units = window->Units();
    for (SheetPage& page : sheet.pages) {
        // The holder takes its minimum size from the template, because the dialog that will fill
        // it does not exist until the tab is first shown.
        page.holder = new QWidget;
        SetUnitsMinimum(page.holder, units,
                        QSize(page.dialogTemplate->cx, page.dialogTemplate->cy));
        const LPCWSTR title = (page.page.dwFlags & PSP_USETITLE) && page.page.pszTitle
                                  ? page.page.pszTitle
                                  : page.dialogTemplate->caption;
        sheet.tabs->addTab(page.holder, ToQString(title));
    }
    // Named by the pages it holds, as a list by its columns.
    QStringList titles;
    for (int index = 0; index < sheet.tabs->count(); ++index)
        titles << sheet.tabs->tabText(index);
    sheet.tabs->setAccessibleName(titles.join(QStringLiteral(", ")));
    client->setMinimumSize(client->minimumSize().expandedTo(sheet.tabs->minimumSizeHint()));
    // Connected after the tabs are added, since QTabWidget makes the first added tab current and
    // would report it here before the sheet has started. When the handler runs the tab has already
    // moved, so a refusal is answered by moving it back to shown.
    QObject::connect(sheet.tabs, &QTabWidget::currentChanged, sheet.tabs, [&sheet](int index) {
        if (sheet.switching || index == sheet.shown)
            return;
        if (!ShowPage(sheet, index)) {
            sheet.switching = true;
            sheet.tabs->setCurrentIndex(sheet.shown);
            sheet.switching = false;
        }
    });

    window->Start(0);
    const UINT start = header->nStartPage < header->nPages ? header->nStartPage : 0;
    ShowPage(sheet, static_cast<int>(start));
    if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback && IsLive(window))
        header->pfnCallback(window, PSCB_INITIALIZED, 0);

    INT_PTR result = 0;
    // The sheet's start, its first page or the callback may have destroyed the window; then no
    // modal loop runs and the result stays 0.
    if (IsLive(window)) {
        result = window->RunModal();
        if (IsLive(window))
            window->Destroy();
    }
    // The Sheet ends with this call, so its entry must go first or the map would keep a dangling
    // pointer. The handle serves only as a key here, as the window may be gone.
    Sheets().erase(sheet.window);
    return result;
}
