/*
 * Lets window procedures written for GDI paint on Qt widgets. PaintThroughProcedure notes the
 * widget, its paint event and its default painting in a record that current points to, then sends
 * WM_PAINT. The procedure either calls BeginPaint, draws with the context it gets and calls
 * EndPaint, or hands the message on, and PaintDefault runs the widget's own painting. Calls that
 * draw or select need an active painter, and otherwise do nothing and return zero or null. The
 * colours and the background mode are kept in the context and take effect when DrawTextW runs.
 */
#include "platform/win/painting.h"

#include "platform/win/resource_table.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>

// A device context: a painter on the widget being painted, with the platform's text state.
struct HDC__ {
    QWidget* widget = nullptr;
    std::unique_ptr<QPainter> painter;
    QFont font;
    // Null until the procedure first selects a font; until then the font in use is the widget's.
    HGDIOBJ__* selectedFont = nullptr;
    QColor textColor;
    QColor backgroundColor;
    int backgroundMode = OPAQUE;
};

namespace win {
namespace {

// The paint in progress (one at a time: painting does not nest).
struct PaintInProgress {
    HWND window = nullptr;
    QWidget* widget = nullptr;
    QPaintEvent* event = nullptr;
    std::function<void()> defaultPaint;
    HDC__ dc;
    // Set by BeginPaint and left set for the rest of this paint. It refuses a second BeginPaint,
    // and keeps the default painting from running over what the procedure drew.
    bool begun = false;
};
// Points to a local of PaintThroughProcedure, so it is valid only while that function runs, and is
// null outside a paint.
PaintInProgress* current = nullptr;

} // namespace

// Fonts with the same key share one object, so its address can stand for the font. The map owns
// the objects; callers must not delete them.
HGDIOBJ__* FontObject(const QFont& font) {
    static std::map<QString, std::unique_ptr<HGDIOBJ__>> fonts;
    auto& slot = fonts[font.key()];
    if (!slot)
        slot.reset(new HGDIOBJ__{HGDIOBJ__::Kind::Font, font, QColor()});
    return slot.get();
}

void PaintThroughProcedure(HWND window, QWidget* widget, QPaintEvent* event,
                           std::function<void()> defaultPaint) {
    PaintInProgress paint;
    paint.window = window;
    paint.widget = widget;
    paint.event = event;
    paint.defaultPaint = std::move(defaultPaint);
    PaintInProgress* outer = current;
    current = &paint;
    // The message is handled before this returns, so the record on the stack outlives each use of
    // it by the procedure.
    SendMessageW(window, WM_PAINT, 0, 0);
    if (paint.dc.painter && paint.dc.painter->isActive())
        paint.dc.painter->end(); // a procedure that forgot EndPaint
    current = outer;
}

// Does nothing outside a paint, for another window than the one being painted, or once BeginPaint
// was called.
void PaintDefault(HWND window) {
    if (current && current->window == window && !current->begun && current->defaultPaint)
        current->defaultPaint();
}

// The palette is read at each call, so a changed colour scheme shows at the next paint. An index
// not listed gets the window's background.
QColor SystemColor(int index) {
    const QPalette palette = QApplication::palette();
    switch (index) {
    case COLOR_WINDOW:
        return palette.color(QPalette::Base);
    case COLOR_WINDOWTEXT:
    case COLOR_STATICTEXT:
        return palette.color(QPalette::WindowText);
    case COLOR_HIGHLIGHT:
        return palette.color(QPalette::Highlight);
    case COLOR_BTNFACE:
    case COLOR_STATIC:
    default:
        return palette.color(QPalette::Window);
    }
}

QIcon ProgramIcon() {
    static QIcon icon;
    // The icon is made at the first call and kept.
    if (!icon.isNull())
        return icon;
    // The program's own picture when it registered group icon 101, else a drawn stand-in.
    if (const IconTemplate* registered = FindIconTemplate(101)) {
        QPixmap picture;
        // A picture that cannot be read as PNG falls through to the drawn icon.
        if (picture.loadFromData(registered->png.data(), static_cast<uint>(registered->png.size()),
                                 "PNG")) {
            icon = QIcon(picture);
            return icon;
        }
    }
    // Each size is drawn by itself instead of scaled, so that lines stay clear in the small ones.
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x23, 0x4e, 0x8c));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
        // A pair of scales: a beam on a post, two pans.
        QPen pen(Qt::white, std::max(1.0, size / 16.0));
        // The line is a sixteenth of the side but at least 1 wide: 1 at size 16, 4 at size 64.
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The coordinates below are fractions of the side: at size 32 the post runs from 6.4 down
        // to 25.6.
        const double s = size;
        painter.drawLine(QPointF(s * 0.5, s * 0.2), QPointF(s * 0.5, s * 0.8));
        painter.drawLine(QPointF(s * 0.3, s * 0.8), QPointF(s * 0.7, s * 0.8));
        painter.drawLine(QPointF(s * 0.2, s * 0.3), QPointF(s * 0.8, s * 0.3));
        QPainterPath left;
        left.moveTo(s * 0.1, s * 0.55);
        // Starts at the left end of the circle, where moveTo put the path, and turns 180 degrees
        // through the bottom: an open bowl without a joining line.
        left.arcTo(QRectF(s * 0.1, s * 0.45, s * 0.2, s * 0.2), 180, 180);
        painter.drawPath(left);
        QPainterPath right;
        right.moveTo(s * 0.7, s * 0.55);
        right.arcTo(QRectF(s * 0.7, s * 0.45, s * 0.2, s * 0.2), 180, 180);
        painter.drawPath(right);
        painter.drawLine(QPointF(s * 0.2, s * 0.3), QPointF(s * 0.12, s * 0.55));
        painter.drawLine(QPointF(s * 0.2, s * 0.3), QPointF(s * 0.28, s * 0.55));
        painter.drawLine(QPointF(s * 0.8, s * 0.3), QPointF(s * 0.72, s * 0.55));
        painter.drawLine(QPointF(s * 0.8, s * 0.3), QPointF(s * 0.88, s * 0.55));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace win

namespace {

QColor FromColorRef(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// A COLORREF has no alpha, so transparency is lost here.
COLORREF ToColorRef(const QColor& color) {
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
               static_cast<BYTE>(color.blue()));
}

// A RECT's right and bottom lie just outside it, so plain differences give the size: 10, 10, 30,
// 20 becomes 20 wide and 10 high.
QRect ToQRect(const RECT& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool Painting(HDC dc) {
    return dc && dc->painter && dc->painter->isActive();
}

} // namespace

// Gives a context once for each paint, and only for the window being painted; otherwise null. The
// context belongs to the paint in progress and must not be kept after it.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    using win::current;
    if (!current || current->window != window || current->begun)
        return nullptr;
    current->begun = true;
    HDC__& dc = current->dc;
    dc.widget = current->widget;
    dc.painter = std::make_unique<QPainter>(current->widget);
    dc.font = current->widget->font();
    dc.painter->setFont(dc.font);
    dc.textColor = win::SystemColor(COLOR_STATICTEXT);
    dc.backgroundColor = win::SystemColor(COLOR_STATIC);
    if (paint) {
        *paint = PAINTSTRUCT{};
        paint->hdc = &dc;
        paint->fErase = TRUE;
        const QRect area = current->event->rect();
        // Built from width and height because QRect::right() is the last column inside, one less
        // than a RECT needs.
        paint->rcPaint =
            RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    }
    return &dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
    using win::current;
    if (!current || current->window != window || !current->dc.painter)
        return FALSE;
    // The painter is ended but not deleted, so drawing calls made with the context afterwards find
    // it inactive and do nothing.
    current->dc.painter->end();
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    if (!Painting(dc) || !object)
        return nullptr;
    if (object->kind != HGDIOBJ__::Kind::Font)
        return nullptr;
    // Before the first selection this is the object for the widget's own font, so a caller can
    // always put back what it got.
    HGDIOBJ previous = dc->selectedFont ? dc->selectedFont : win::FontObject(dc->font);
    dc->selectedFont = object;
    dc->font = object->font;
    dc->painter->setFont(dc->font);
    return previous;
}

HBRUSH GetSysColorBrush(int index) {
    static std::map<int, std::unique_ptr<HGDIOBJ__>> brushes;
    auto& slot = brushes[index];
    if (!slot)
        slot.reset(new HGDIOBJ__{HGDIOBJ__::Kind::Brush, QFont(), win::SystemColor(index)});
    // The colour is refreshed at each call, also for brushes handed out earlier, as there is one
    // object for each index. Callers do not own it.
    slot->color = win::SystemColor(index);
    return slot.get();
}

COLORREF GetSysColor(int index) {
    return ToColorRef(win::SystemColor(index));
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!Painting(dc) || !rect || !brush || brush->kind != HGDIOBJ__::Kind::Brush)
        return 0;
    dc->painter->fillRect(ToQRect(*rect), brush->color);
    return 1;
}

// Only notes the colour, so the painter need not be active; text drawn earlier keeps its colour.
COLORREF SetTextColor(HDC dc, COLORREF color) {
    if (!dc)
        return 0;
    const COLORREF previous = ToColorRef(dc->textColor);
    dc->textColor = FromColorRef(color);
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    if (!dc)
        return 0;
    const COLORREF previous = ToColorRef(dc->backgroundColor);
    dc->backgroundColor = FromColorRef(color);
    return previous;
}

int SetBkMode(HDC dc, int mode) {
    if (!dc)
        return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

int DrawTextW(HDC dc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    if (!Painting(dc) || !text || !rect)
        return 0;
    // A negative length means that the text ends at its terminating zero.
    const QString value =
        length < 0 ? QString::fromWCharArray(text) : QString::fromWCharArray(text, length);
    const QRect area = ToQRect(*rect);
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    // As on the device, vertical placement applies to single lines only.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    // Unless DT_NOPREFIX is given, an & marks the next letter as the mnemonic and is not shown:
    // "&File" is measured and drawn as "File".
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    const QFontMetrics metrics(dc->font);
    // With DT_WORDBREAK the text wraps at the area's width, and the height found may be larger
    // than the area's.
    const QRect needed = metrics.boundingRect(area, flags, value);
    // Only measures: left and top stay, and nothing is painted. A text needing 80 by 15 at left
    // 10, top 5 gets right 90 and bottom 20.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + needed.width();
        rect->bottom = rect->top + needed.height();
        return needed.height();
    }
    QPainter& painter = *dc->painter;
    // Keeps the clip and the pen set here from reaching later calls on the same context.
    painter.save();
    if (!(format & DT_NOCLIP))
        painter.setClipRect(area);
    // An opaque background covers only the text's own rectangle within the area, not the whole
    // area.
    if (dc->backgroundMode == OPAQUE)
        painter.fillRect(needed.intersected(area), dc->backgroundColor);
    painter.setPen(dc->textColor);
    painter.drawText(area, flags, value);
    painter.restore();
    return needed.height();
}
