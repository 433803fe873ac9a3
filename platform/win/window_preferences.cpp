/*
 * Saves a window's size, place and maximised state, and the column widths of lists, as settings,
 * and reads them back with checks before use. One switch, off at first, governs it: while it is
 * off, reads answer nothing kept and saves write nothing, so KeepWindowPreferences(true) must come
 * before either. Geometry is stored as separate numbers, column widths as one comma-separated text
 * for each dialog and list.
 */
#include "platform/win/window_preferences.h"

#include "platform/files/settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace win {
namespace {

bool g_keep = false;

const std::wstring kX = L"window/x";
const std::wstring kY = L"window/y";
const std::wstring kWidth = L"window/width";
const std::wstring kHeight = L"window/height";
const std::wstring kMaximised = L"window/maximized";
// How much of the window's top edge must lie on a screen for the kept place to be used.
constexpr int kGrip = 40;

// Slashes in the caption become underscores, leaving only the one after "columns": "In/Out" with
// id 12 gives "columns/In_Out.12".
std::wstring ColumnsKey(const QString& dialog, int id) {
    QString name = dialog;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return (QStringLiteral("columns/") + name + QLatin1Char('.') + QString::number(id))
        .toStdWString();
}

// Whether the strip along the window's top edge lies on some screen's free area.
bool ReachableOnAScreen(const QRect& frame) {
    const QRect strip(frame.left(), frame.top(), frame.width(), std::min(kGrip, frame.height()));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shown = screen->availableGeometry().intersected(strip);
        // Normally 80 by 20 pixels of the strip must show on a single screen; smaller windows need
        // less. A window 240 wide with 60 pixels showing fails.
        if (shown.width() >= std::min(kGrip * 2, frame.width()) &&
            shown.height() >= std::min(kGrip / 2, strip.height()))
            return true;
    }
    return false;
}

} // namespace

void KeepWindowPreferences(bool keep) {
    g_keep = keep;
}

bool KeepingWindowPreferences() {
    return g_keep;
}

bool RestoreWindowGeometry(QWidget* window) {
    if (!g_keep)
        return false;
    const int width = ReadSettingInt(kWidth, 0);
    const int height = ReadSettingInt(kHeight, 0);
    // INT_MIN marks a missing value, since negative places are valid on a screen left of the
    // primary one.
    const int x = ReadSettingInt(kX, INT_MIN);
    const int y = ReadSettingInt(kY, INT_MIN);
    if (width <= 0 || height <= 0 || x == INT_MIN || y == INT_MIN)
        return false;
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QRect area = primary ? primary->availableGeometry() : QRect(0, 0, width, height);
    const QSize size = QSize(width, height).boundedTo(area.size());
    window->resize(size);
    if (ReachableOnAScreen(QRect(QPoint(x, y), size)))
        window->move(x, y);
    else
        window->move(area.left() + (area.width() - size.width()) / 2,
                     area.top() + (area.height() - size.height()) / 2);
    // Set after the normal size and place, so that leaving the maximised state returns to them.
    if (ReadSettingInt(kMaximised, 0))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

void SaveWindowGeometry(const QWidget* window) {
    if (!g_keep)
        return;
    const bool maximised = window->isMaximized();
    // A maximised window's current size would lose the one to go back to, so its normal geometry
    // is saved.
    const QRect normal =
        maximised ? window->normalGeometry() : QRect(window->pos(), window->size());
    WriteSettingInts({{kX, normal.x()},
                      {kY, normal.y()},
                      {kWidth, normal.width()},
                      {kHeight, normal.height()},
                      {kMaximised, maximised ? 1 : 0}});
}

std::vector<double> KeptColumnWidths(const QString& dialog, int id) {
    std::vector<double> widths;
    if (!g_keep)
        return widths;
    const QString text = QString::fromStdWString(ReadSettingText(ColumnsKey(dialog, id), L""));
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool read = false;
        const double width = part.toDouble(&read);
        // One bad part discards the whole list: widths belong to columns by position, and skipping
        // one would shift the rest.
        if (!read || width < 0 || width > 100000)
            return {};
        widths.push_back(width);
    }
    return widths;
}

void KeepColumnWidths(const QString& dialog, int id, const std::vector<double>& widths) {
    if (!g_keep)
        return;
    QStringList parts;
    // QString::number writes a point whatever the locale, so the comma can only be the separator:
    // 80 and 120.5 become "80.00,120.50".
    for (double width : widths)
        parts << QString::number(width, 'f', 2);
    WriteSettingText(ColumnsKey(dialog, id), parts.join(QLatin1Char(',')).toStdWString());
}

} // namespace win
