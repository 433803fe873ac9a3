// Dialogs from templates: building, the modal loop, and the default dialog handling.
#include "platform/win/dialog.h"

#include "platform/win/accessibility.h"
#include "platform/win/attendant.h"
#include "platform/win/controls.h"
#include "platform/win/listview.h"
#include "platform/win/painting.h"
#include "platform/win/program_window.h"
#include "platform/win/single_instance.h"
#include "platform/win/zoom.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cwctype>

namespace win {
namespace {

// The window classes a template may name, and how each makes its control in a dialog.
template <class Control> HWND Make(const DialogItem& item, ControlHost* dialog) {
    return new Control(item, dialog);
}

struct WindowClass {
    LPCWSTR name;
    HWND (*make)(const DialogItem& item, ControlHost* dialog);
};

const WindowClass kWindowClasses[] = {
    {WC_STATICW, Make<StaticWindow>},     {WC_BUTTONW, Make<ButtonWindow>},
    {WC_EDITW, Make<EditWindow>},         {WC_COMBOBOXW, Make<ComboWindow>},
    {WC_LISTVIEWW, Make<ListViewWindow>}, {DATETIMEPICK_CLASSW, Make<DatePickerWindow>},
};

// Class names compare as the device compares them: without regard to case.
bool SameClassName(const std::wstring& name, LPCWSTR className) {
    if (name.size() != std::wcslen(className))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::towupper(name[i]) != std::towupper(className[i]))
            return false;
    return true;
}

// The control of a template item inside the dialog's client area; null for an unknown class.
HWND CreateControl(const DialogItem& item, ControlHost* dialog) {
    const std::wstring name = item.windowClass ? item.windowClass : L"";
    for (const WindowClass& windowClass : kWindowClasses)
        if (SameClassName(name, windowClass.name))
            return windowClass.make(item, dialog);
    return nullptr;
}

// Every dialog takes the new units and font; the program's window scales with them (the dialogs
// may make it grow).
void FollowZoomEverywhere(int was, int now) {
    ProgramWindow* window = ProgramWindow::Existing();
    const QSize before = window ? window->size() : QSize();
    const QRect frame = window ? window->frameGeometry() : QRect();
    DialogWindow::FollowZoomAll();
    if (window)
        window->FollowZoom(before, frame, was, now);
}

bool IsLabel(HWND window) {
    return window->className == WC_STATICW && (window->style & SS_TYPEMASK) != SS_ICON &&
           !window->Text().empty();
}

bool NeedsLabel(HWND window) {
    return window->className == WC_EDITW || window->className == WC_COMBOBOXW ||
           window->className == DATETIMEPICK_CLASSW || window->className == WC_LISTVIEWW;
}

// A button whose text says nothing by itself ("...") is named by the label of its line.
bool NeedsLabelToo(HWND window) {
    if (window->className != WC_BUTTONW || static_cast<ButtonWindow*>(window)->IsCheckBox())
        return false;
    const std::wstring text = window->Text();
    return std::none_of(text.begin(), text.end(), [](WCHAR c) { return std::iswalnum(c); });
}

bool SameLine(const QRect& a, const QRect& b) {
    return a.top() < b.bottom() && a.bottom() > b.top();
}

// A label to the field's left on its line; or else one just above it.
bool ToTheLeft(const QRect& label, const QRect& field) {
    return SameLine(label, field) && label.left() < field.left();
}
bool JustAbove(const QRect& label, const QRect& field, const DialogUnits& units) {
    const int gap = field.top() - label.bottom();
    return label.left() < field.right() && label.right() > field.left() &&
           label.top() < field.top() && gap >= -units.Y(2) && gap < units.Y(4);
}

// The label of a field: the static just before it in the template where it stands beside the
// field (as the desktop's readers take it), or else the nearest static that starts to its left
// on the same line, or else the nearest one just above it.
HWND LabelFor(const std::vector<HWND>& controls, std::size_t index, const DialogUnits& units) {
    const QRect field = controls[index]->Widget()->geometry();
    if (index > 0 && IsLabel(controls[index - 1])) {
        const QRect label = controls[index - 1]->Widget()->geometry();
        if (ToTheLeft(label, field) || JustAbove(label, field, units))
            return controls[index - 1];
    }
    HWND best = nullptr;
    int bestDistance = 0;
    for (HWND candidate : controls) {
        const QRect label = candidate->Widget()->geometry();
        const int distance = field.left() - label.left();
        if (IsLabel(candidate) && ToTheLeft(label, field) && (!best || distance < bestDistance)) {
            best = candidate;
            bestDistance = distance;
        }
    }
    if (best)
        return best;
    for (HWND candidate : controls) {
        const QRect label = candidate->Widget()->geometry();
        const int gap = field.top() - label.bottom();
        if (IsLabel(candidate) && JustAbove(label, field, units) && (!best || gap < bestDistance)) {
            best = candidate;
            bestDistance = gap;
        }
    }
    return best;
}

// Every dialog there is, the oldest first (a property sheet before its pages).
std::vector<DialogWindow*>& LiveDialogs() {
    static std::vector<DialogWindow*> dialogs;
    return dialogs;
}

// Marks a dialog's page, and gives a widget's least size in dialog units (a property sheet's
// page holder), which a zoom turns into pixels again.
constexpr char kDialogPage[] = "lexoraDialogPage";
constexpr char kUnitsMinimum[] = "lexoraUnitsMinimum";

// Every font set on the widget and its children scales by the factor; another dialog's page
// inside (a property sheet's) scales with its own dialog.
void ScaleFonts(QWidget* widget, double factor) {
    if (widget->testAttribute(Qt::WA_SetFont)) {
        QFont font = widget->font();
        font.setPointSizeF(font.pointSizeF() * factor);
        widget->setFont(font);
    }
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->property(kDialogPage).toBool())
            ScaleFonts(child, factor);
}

} // namespace

void SetUnitsMinimum(QWidget* widget, const DialogUnits& units, QSize size) {
    widget->setProperty(kUnitsMinimum, size);
    widget->setMinimumSize(units.X(size.width()), units.Y(size.height()));
}

// Keys that no control took: Enter is OK (or the focused push button), and so is Escape.
class DialogKeys : public QObject {
public:
    DialogKeys(DialogWindow* dialog, QWidget* page) : QObject(page), dialog_(dialog) {
        page->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // A child dialog (a property sheet's page) leaves Enter and Escape to the dialog it
        // sits in, as its own OK and Cancel are that dialog's.
        if (event->type() != QEvent::KeyPress || !dialog_->IsPage())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            dialog_->HandleKey(VK_RETURN);
            return true;
        case Qt::Key_Escape:
            dialog_->HandleKey(VK_ESCAPE);
            return true;
        default:
            return false;
        }
    }

private:
    DialogWindow* dialog_;
};

// A page made larger than its template (the user enlarged the program's window) lays its
// controls out again.
class DialogStretch : public QObject {
public:
    DialogStretch(DialogWindow* dialog, QWidget* client) : QObject(client), dialog_(dialog) {
        client->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            dialog_->Stretch();
        return false;
    }

private:
    DialogWindow* dialog_;
};

// The client area of a page of the program's window. It asks for the client area's size, within
// the room the screen leaves (a large zoom): a client area larger than that scrolls, and the
// window stays on the screen with its caption and menu bar. Keys and the wheel scroll only
// what does not fit; otherwise they go on to the page as before.
class ClientScroller : public QScrollArea {
public:
    ClientScroller(const DialogWindow* dialog, QWidget* client)
        : QScrollArea(dialog->Page()), dialog_(dialog) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        setWidget(client);
        viewport()->setAutoFillBackground(false);
    }
    QSize minimumSizeHint() const override { return WithinRoom(widget()->minimumSize()); }
    QSize sizeHint() const override {
        return WithinRoom(widget()->sizeHint().expandedTo(widget()->minimumSize()));
    }

protected:
    bool viewportEvent(QEvent* event) override {
        // The client area's least size changed: so does the page's.
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::viewportEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (Scrolls())
            QScrollArea::keyPressEvent(event);
        else
            event->ignore();
    }
    void wheelEvent(QWheelEvent* event) override {
        if (Scrolls())
            QScrollArea::wheelEvent(event);
        else
            event->ignore();
    }

private:
    bool Scrolls() const {
        return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
    }
    // A size bounded by the room, with the scroll bar that a side beyond it needs.
    QSize WithinRoom(QSize wanted) const {
        const QSize room = dialog_->ClientRoom();
        if (!room.isValid())
            return wanted;
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        QSize size = wanted;
        if (wanted.height() > room.height())
            size.rwidth() += bar;
        if (wanted.width() > room.width())
            size.rheight() += bar;
        return size.boundedTo(room);
    }

    const DialogWindow* dialog_;
};

// A page of the program's window asks for no more than the screen's room: what does not fit
// is the client area's to scroll, whatever stands beside it.
class PageOnScreen : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override { return WithinRoom(QWidget::minimumSizeHint()); }
    QSize sizeHint() const override { return WithinRoom(QWidget::sizeHint()); }

private:
    static QSize WithinRoom(QSize wanted) {
        const QSize room = ProgramWindow::ClientRoom();
        return room.isValid() ? wanted.boundedTo(room) : wanted;
    }
};

DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, HWND parent, DLGPROC procedure,
                           QWidget* container)
    : HWND__(WC_DIALOG, parent, 0, dialogTemplate.style, dialogTemplate.exStyle),
      caption_(dialogTemplate.caption ? dialogTemplate.caption : L""),
      pointSize_(dialogTemplate.pointSize),
      templateArea_(dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy),
      procedure_(procedure), container_(container),
      font_(DialogUnits::DialogFont(dialogTemplate.pointSize, dialogTemplate.typeface)),
      units_(font_), fontHandle_(new HGDIOBJ__{HGDIOBJ__::Kind::Font, font_, QColor()}) {
    static const bool followingTheZoom = (SetZoomFollower(FollowZoomEverywhere), true);
    (void)followingTheZoom;
    LiveDialogs().push_back(this);
    page_ = container ? new QWidget(container) : new PageOnScreen;
    page_->setProperty(kDialogPage, true);
    page_->setFont(font_);
    pageLayout_ = new QVBoxLayout(page_);
    pageLayout_->setContentsMargins(0, 0, 0, 0);
    pageLayout_->setSpacing(0);

    captionStrip_ = new QFrame(page_);
    static_cast<QFrame*>(captionStrip_)->setFrameShape(QFrame::StyledPanel);
    captionStrip_->setAutoFillBackground(true);
    QPalette stripPalette = captionStrip_->palette();
    stripPalette.setColor(QPalette::Window, stripPalette.color(QPalette::Window).darker(108));
    captionStrip_->setPalette(stripPalette);
    auto* strip = new QHBoxLayout(captionStrip_);
    strip->setContentsMargins(units_.X(2), 2, 2, 2);
    captionLabel_ = new QLabel(ToQString(caption_), captionStrip_);
    QFont bold = font_;
    bold.setBold(true);
    captionLabel_->setFont(bold);
    captionLabel_->setTextFormat(Qt::PlainText);
    strip->addWidget(captionLabel_, 1);
    doneButton_ = new QToolButton(captionStrip_);
    doneButton_->setText(QStringLiteral("OK"));
    doneButton_->setFocusPolicy(Qt::NoFocus);
    doneButton_->setAutoRaise(false);
    doneButton_->setMinimumWidth(units_.X(20));
    doneButton_->setAccessibleName(QStringLiteral("OK"));
    doneButton_->setAccessibleDescription(QStringLiteral("id 1"));
    doneButton_->hide();
    QObject::connect(doneButton_, &QToolButton::clicked, doneButton_,
                     [this] { SendCommand(IDOK, 0, nullptr); });
    strip->addWidget(doneButton_);
    pageLayout_->addWidget(captionStrip_);
    const bool hasCaption = (dialogTemplate.style & WS_CAPTION) == WS_CAPTION ||
                            (dialogTemplate.exStyle & WS_EX_CAPTIONOKBTN);
    captionStrip_->setVisible(!container && hasCaption);
    doneButton_->setVisible((dialogTemplate.exStyle & WS_EX_CAPTIONOKBTN) != 0);

    client_ = new QWidget(page_);
    client_->setFont(font_);
    client_->setMinimumSize(units_.X(dialogTemplate.cx), units_.Y(dialogTemplate.cy));
    if (container) {
        pageLayout_->addWidget(client_, 1);
    } else {
        scroller_ = new ClientScroller(this, client_);
        pageLayout_->addWidget(scroller_, 1);
    }
    if (container)
        page_->setGeometry(
            units_.Rect(dialogTemplate.x, dialogTemplate.y, dialogTemplate.cx, dialogTemplate.cy));
    page_->hide();
    page_->setAccessibleName(ToQString(caption_));
    if (!container)
        ExposeAsDialog(page_);
    new DialogKeys(this, page_);
    AttachTo(client_);
}

DialogWindow::~DialogWindow() {
    auto& dialogs = LiveDialogs();
    dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), this), dialogs.end());
}

bool DialogWindow::BuildControls(const DialogTemplate& dialogTemplate) {
    for (const DialogItem& item : dialogTemplate.items) {
        HWND control = CreateControl(item, this);
        if (!control)
            return false;
        children.push_back(control);
        templateItems_.push_back({control, QRect(item.x, item.y, item.cx, item.cy)});
    }
    // Tab order is template order.
    QWidget* previous = nullptr;
    for (HWND control : children) {
        QWidget* widget = control->Widget();
        if (widget->focusPolicy() == Qt::NoFocus && !widget->focusProxy())
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!NeedsLabel(children[i]) && !NeedsLabelToo(children[i]))
            continue;
        HWND label = LabelFor(children, i, units_);
        NameByLabel(children[i], label ? label->Text() : std::wstring());
        if (label)
            static_cast<StaticWindow*>(label)->AddNamedControl(children[i]);
    }
    for (HWND control : children)
        GrowToContent(control);
    FitClientToControls();
    PrepareStretch();
    return true;
}

namespace {

bool CanStretch(HWND control) {
    return control->className == WC_LISTVIEWW ||
           (control->className == WC_EDITW && (control->style & ES_MULTILINE));
}

bool SameRows(const QRect& a, const QRect& b) {
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace

void DialogWindow::PrepareStretch() {
    templateLayout_.clear();
    stretching_ = nullptr;
    if (!stretchWatched_) {
        // A property sheet's page keeps its place in the sheet's page area.
        new DialogStretch(this, IsPage() ? client_ : container_);
        stretchWatched_ = true;
    }
    if (!IsPage())
        return;
    int largest = 0;
    for (const auto& [control, item] : templateItems_) {
        if (!IsLive(control))
            continue;
        const QRect area = control->Widget()->geometry();
        templateLayout_.push_back({control, area});
        if (CanStretch(control) && area.width() * area.height() > largest) {
            largest = area.width() * area.height();
            stretching_ = control;
        }
    }
    if (!stretching_)
        return;
    const QRect main = stretching_->Widget()->geometry();
    stretchingArea_ = main;
    stretchesRight_ = std::none_of(
        templateLayout_.begin(), templateLayout_.end(), [&](const std::pair<HWND, QRect>& other) {
            return other.first != stretching_ && SameRows(other.second, main) &&
                   other.second.left() > main.right();
        });
}

// The room beyond the template's size goes to the largest list or multi-line edit (its width
// only when nothing stands to its right); what lies below it moves down. A dialog without such
// a control keeps its layout in the middle of the room, as does a property sheet's page in the
// sheet's page area, so that a large window shows no small island in its corner. At the
// template's own size every control is where the template put it.
void DialogWindow::Stretch() {
    if (!IsPage()) {
        const QRect area = units_.Rect(templateArea_.x(), templateArea_.y(), templateArea_.width(),
                                       templateArea_.height());
        const QSize room = container_->size() - QSize(area.right() + 1, area.bottom() + 1);
        page_->move(area.topLeft() +
                    QPoint(std::max(0, room.width() / 2), std::max(0, room.height() / 2)));
        return;
    }
    const QSize extra = (client_->size() - client_->minimumSize()).expandedTo(QSize(0, 0));
    const bool stretches = stretching_ && IsLive(stretching_);
    for (const auto& [control, area] : templateLayout_) {
        if (!IsLive(control))
            continue;
        QRect placed = area;
        if (!stretches) {
            placed.translate(extra.width() / 2, extra.height() / 2);
        } else if (control == stretching_) {
            placed.setHeight(area.height() + extra.height());
            if (stretchesRight_)
                placed.setWidth(area.width() + extra.width());
        } else if (area.top() > stretchingArea_.bottom()) {
            placed.translate(0, extra.height());
        }
        if (control->Widget()->geometry() != placed)
            control->Widget()->setGeometry(placed);
    }
}

void DialogWindow::FollowZoom() {
    // The page may be resized on the way (a larger least size): nothing is stretched until
    // the controls have their new places.
    templateLayout_.clear();
    stretching_ = nullptr;
    const double before = font_.pointSizeF();
    font_ = DialogUnits::DialogFont(pointSize_, nullptr);
    units_ = DialogUnits(font_);
    fontHandle_->font = font_;
    ScaleFonts(page_, font_.pointSizeF() / before);
    for (const auto& [control, area] : templateItems_) {
        if (!IsLive(control))
            continue;
        QWidget* widget = control->Widget();
        widget->setGeometry(units_.Rect(area.x(), area.y(), area.width(), area.height()));
        // A combo box is made closed (the template's height includes its open list).
        if (control->className == WC_COMBOBOXW)
            widget->resize(widget->width(), std::min(widget->height(), units_.Y(12)));
        else if (control->className == WC_LISTVIEWW)
            static_cast<ListViewWindow*>(control)->FollowFont();
    }
    for (const auto& [control, item] : templateItems_)
        GrowToContent(control);
    for (QWidget* widget : page_->findChildren<QWidget*>()) {
        const QSize size = widget->property(kUnitsMinimum).toSize();
        if (size.isValid())
            widget->setMinimumSize(units_.X(size.width()), units_.Y(size.height()));
    }
    client_->setMinimumSize(units_.X(templateArea_.width()), units_.Y(templateArea_.height()));
    if (QLayout* layout = client_->layout()) { // a property sheet's tabs
        layout->invalidate();
        client_->setMinimumSize(client_->minimumSize().expandedTo(layout->minimumSize()));
    }
    FitClientToControls();
    doneButton_->setMinimumWidth(units_.X(20));
    if (!IsPage())
        page_->resize(units_.X(templateArea_.width()), units_.Y(templateArea_.height()));
    PrepareStretch();
    Stretch();
}

void DialogWindow::FollowZoomAll() {
    const std::vector<DialogWindow*> dialogs = LiveDialogs();
    for (DialogWindow* dialog : dialogs)
        if (IsLive(dialog))
            dialog->FollowZoom();
}

QSize DialogWindow::WantedSize() const {
    QSize size = page_->sizeHint().expandedTo(page_->minimumSizeHint());
    if (stretching_ && stretchesRight_ && IsLive(stretching_) &&
        stretching_->className == WC_LISTVIEWW) {
        const int more =
            static_cast<ListViewWindow*>(stretching_)->WantedWidth() - stretchingArea_.width();
        if (more > 0)
            size.rwidth() += more;
    }
    return size;
}

void DialogWindow::RoomChanged() {
    if (scroller_)
        scroller_->updateGeometry();
    page_->updateGeometry();
}

QSize DialogWindow::ClientRoom() const {
    QSize room = ProgramWindow::ClientRoom();
    if (!room.isValid())
        return room;
    if (captionStrip_->isVisibleTo(page_))
        room.rheight() -= captionStrip_->sizeHint().height();
    if (menuBar_ && menuBar_->isVisibleTo(page_))
        room.rheight() -= menuBar_->sizeHint().height();
    return room.expandedTo(QSize(0, 0));
}

namespace {

// The width the control's content needs, or 0 when any width will do.
int ContentWidth(HWND control) {
    QWidget* widget = control->Widget();
    if (control->className == DATETIMEPICK_CLASSW)
        return widget->minimumSizeHint().width();
    if (control->className == WC_BUTTONW) {
        if (static_cast<ButtonWindow*>(control)->IsCheckBox())
            return widget->sizeHint().width();
        QString text = static_cast<ButtonWindow*>(control)->Button()->text();
        return widget->fontMetrics().horizontalAdvance(text.remove(QLatin1Char('&'))) + 12;
    }
    if (control->className == WC_STATICW && (control->style & SS_TYPEMASK) != SS_ICON) {
        auto* label = static_cast<QLabel*>(widget);
        // A word-wrapping text with room for more lines than one wraps at its template width;
        // a one-line label shows its whole text.
        if (label->wordWrap() && widget->height() >= 2 * widget->fontMetrics().height())
            return 0;
        return widget->fontMetrics().horizontalAdvance(label->text()) + 2;
    }
    return 0;
}

} // namespace

void GrowToContent(HWND control) {
    if (!IsLive(control) || !IsLive(control->parent))
        return;
    QWidget* widget = control->Widget();
    const int needed = ContentWidth(control);
    QRect area = widget->geometry();
    if (needed <= area.width())
        return;
    // Grow to the right, up to the next control on the same line.
    int right = area.left() + needed;
    for (HWND other : control->parent->children) {
        if (other == control || !IsLive(other))
            continue;
        const QRect next = other->Widget()->geometry();
        const bool sameLine = next.top() < area.bottom() && next.bottom() > area.top();
        if (sameLine && next.left() >= area.right() - 1)
            right = std::min(right, next.left() - 2);
    }
    if (right > area.right() + 1) {
        area.setRight(right);
        widget->setGeometry(area);
    }
}

void DialogWindow::ContentChanged(HWND control) {
    GrowToContent(control);
}

// The template's controls only: windows made later (the menu bar) lie outside the client area.
void DialogWindow::FitClientToControls() {
    QSize size = client_->minimumSize();
    for (const auto& [control, item] : templateItems_) {
        if (!IsLive(control))
            continue;
        const QRect area = control->Widget()->geometry();
        size = size.expandedTo(QSize(area.right() + 1 + units_.X(1), area.bottom() + 1));
    }
    client_->setMinimumSize(size);
}

void DialogWindow::Start(LPARAM initParam) {
    if (!container_)
        ProgramWindow::Get().Push(this);
    PublishWindows(); // other copies of the program find this one from now on
    page_->show();
    // The focus is the dialog's to give: whatever Qt put on the new page is taken back.
    QWidget* focused = QApplication::focusWidget();
    if (focused && page_->isAncestorOf(focused) && !container_)
        focused->clearFocus();
    listening_ = true;
    HWND first = FirstTabStop();
    const INT_PTR setFocus =
        SendMessageW(this, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if (!IsLive(this) || ended_)
        return;
    NameUnlabelled();
    if (container_)
        return;
    ProgramWindow::Get().FitFirstPage(this);
    focused = QApplication::focusWidget();
    const bool focusInside = focused && page_->isAncestorOf(focused);
    if (!first)
        first = FirstTabStop(); // a link made while the dialog initialised
    if ((setFocus || !focusInside) && first)
        ::SetFocus(first);
}

namespace {

// The headings of a list's columns, each with the columns' place across the dialog.
QString Headings(ListViewWindow* list) {
    QStringList headings;
    const QAbstractItemModel* model = list->Tree()->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString heading = model->headerData(column, Qt::Horizontal).toString();
        if (!heading.isEmpty())
            headings << heading;
    }
    return headings.join(QStringLiteral(", "));
}

// The heading of the list column just above the field, if a list lies there.
QString HeadingAbove(const std::vector<HWND>& controls, HWND field, const DialogUnits& units) {
    const QRect area = field->Widget()->geometry();
    for (HWND control : controls) {
        if (!IsLive(control) || control->className != WC_LISTVIEWW)
            continue;
        auto* list = static_cast<ListViewWindow*>(control);
        const QRect above = list->Widget()->geometry();
        const int gap = area.top() - above.bottom();
        if (gap < 0 || gap > units.Y(4) || area.center().x() < above.left() ||
            area.center().x() > above.right())
            continue;
        QTreeView* tree = list->Tree();
        const QPoint at = tree->viewport()->mapFrom(field->parent->Widget(), area.center());
        const int column = tree->header()->logicalIndexAt(at.x());
        if (column >= 0)
            return tree->model()->headerData(column, Qt::Horizontal).toString();
    }
    return QString();
}

} // namespace

// Fields that no label names are named once the dialog has filled them in: a list by its
// columns' headings, a field below a list by the heading of the column above it, and anything
// else by the dialog's caption.
void DialogWindow::NameUnlabelled() {
    for (HWND control : children) {
        if (!IsLive(control) || !NeedsLabel(control) || !control->accessibleLabel.empty())
            continue;
        QString name;
        if (control->className == WC_LISTVIEWW)
            name = Headings(static_cast<ListViewWindow*>(control));
        else
            name = HeadingAbove(children, control, units_);
        if (name.isEmpty())
            name = ToQString(caption_);
        NameByLabel(control, FromQString(name));
    }
}

INT_PTR DialogWindow::RunModal() {
    if (!ended_) {
        if (Attendant* attendant = CurrentAttendant())
            attendant->DialogRunning(this);
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }
    return result_;
}

void DialogWindow::End(INT_PTR result) {
    if (ended_)
        return;
    result_ = result;
    ended_ = true;
    if (loop_)
        loop_->exit(0);
}

BOOL DialogWindow::Destroy() {
    if (!IsLive(this))
        return FALSE;
    ended_ = true;
    if (loop_)
        loop_->exit(0);
    QWidget* page = page_;
    DestroyWindowTree(this);
    if (!container_ && ProgramWindow::Existing())
        ProgramWindow::Existing()->Remove(this);
    page->hide();
    delete page; // deletes this with its client area
    return TRUE;
}

HWND DialogWindow::FirstTabStop() const {
    for (HWND control : children) {
        QWidget* widget = control->Widget();
        // A link is a stop too (see StaticWindow::ProcedureChanged).
        if (!(control->style & WS_TABSTOP) && !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (widget->isEnabled() && !widget->isHidden())
            return control;
    }
    return nullptr;
}

void DialogWindow::RememberFocus() {
    QWidget* focused = QApplication::focusWidget();
    savedFocus_ = focused && page_->isAncestorOf(focused) ? focused : nullptr;
}

void DialogWindow::RestoreFocus() {
    if (savedFocus_ && savedFocus_->isVisible() && savedFocus_->isEnabled())
        savedFocus_->setFocus(Qt::OtherFocusReason);
    else if (HWND first = FirstTabStop())
        ::SetFocus(first);
}

void DialogWindow::SetText(const std::wstring& text) {
    caption_ = text;
    captionLabel_->setText(ToQString(text));
    page_->setAccessibleName(ToQString(text));
    if (!container_ && ProgramWindow::Existing())
        ProgramWindow::Existing()->UpdateTitle();
}

void DialogWindow::ApplyShellFlags(DWORD flags) {
    if (container_)
        return;
    captionStrip_->show();
    doneButton_->setVisible((flags & SHIDIF_DONEBUTTON) || (exStyle & WS_EX_CAPTIONOKBTN));
}

void DialogWindow::SetMenuBar(QWidget* bar) {
    if (menuBar_)
        delete menuBar_.data();
    menuBar_ = bar;
    if (bar)
        pageLayout_->addWidget(bar);
}

LONG_PTR DialogWindow::DialogLong(int index) const {
    switch (index) {
    case DWL_MSGRESULT:
        return messageResult_;
    case DWL_DLGPROC:
        return reinterpret_cast<LONG_PTR>(procedure_);
    case DWL_USER:
        return user_;
    default:
        return 0;
    }
}

LONG_PTR DialogWindow::SetDialogLong(int index, LONG_PTR value) {
    const LONG_PTR previous = DialogLong(index);
    switch (index) {
    case DWL_MSGRESULT:
        messageResult_ = value;
        break;
    case DWL_DLGPROC:
        procedure_ = reinterpret_cast<DLGPROC>(value);
        break;
    case DWL_USER:
        user_ = value;
        break;
    default:
        return 0;
    }
    return previous;
}

void DialogWindow::SendCommand(WORD id, WORD code, HWND control) {
    if (Listening())
        SendMessageW(this, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

void DialogWindow::HandleKey(int key) {
    if (!Listening())
        return;
    if (key == VK_RETURN) {
        QWidget* focused = QApplication::focusWidget();
        if (auto* button = qobject_cast<QPushButton*>(focused);
            button && page_->isAncestorOf(button)) {
            button->click();
            return;
        }
        // A menu bar button: its drop-down menu, or its command.
        if (auto* button = qobject_cast<QToolButton*>(focused);
            button && page_->isAncestorOf(button)) {
            if (button->menu())
                button->showMenu();
            else
                button->click();
            return;
        }
        SendCommand(IDOK, BN_CLICKED, GetDlgItem(this, IDOK));
    } else if (key == VK_ESCAPE) {
        // These dialogs apply at once and OK is their only way out: Escape leaves as OK does,
        // with its checks, and discards nothing.
        SendCommand(IDOK, BN_CLICKED, GetDlgItem(this, IDOK));
    }
}

// The default dialog handling, in one place. The dialog procedure sees every message first.
//  - WM_INITDIALOG (and the WM_CTLCOLOR* messages) answer what the procedure answered: for
//    WM_INITDIALOG, true means "give the focus to the first tab stop".
//  - For every other message the procedure has handled (answered true), the answer is the
//    dialog's DWL_MSGRESULT, which the procedure may have set (SetWindowLongW).
//  - Messages the procedure did not handle get the dialog's own handling: WM_CLOSE becomes
//    WM_COMMAND IDCANCEL (so a dialog without Cancel stays open), WM_GETFONT answers the
//    dialog's font, WM_SETTEXT / WM_GETTEXT the caption; everything else answers 0.
LRESULT DialogWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const INT_PTR answered = procedure_ ? procedure_(this, message, wParam, lParam) : FALSE;
    if (message == WM_INITDIALOG || message == WM_CTLCOLORSTATIC)
        return answered;
    if (answered)
        return IsLive(this) ? messageResult_ : 0;
    if (!IsLive(this))
        return 0;
    return DefaultHandling(message, wParam, lParam);
}

LRESULT DialogWindow::DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        SendCommand(IDCANCEL, BN_CLICKED, GetDlgItem(this, IDCANCEL));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(fontHandle_.get());
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return HWND__::ClassProc(message, wParam, lParam);
    default:
        return 0;
    }
}

DialogWindow* DialogOf(HWND window) {
    for (; window && IsLive(window); window = window->parent)
        if (window->IsDialog())
            return static_cast<DialogWindow*>(window);
    return nullptr;
}

DialogWindow* CreateDialogFromTemplate(LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                       DLGPROC procedure, QWidget* container) {
    if (!dialogTemplate || !HaveApplication() || dialogTemplate->cx < 0 || dialogTemplate->cy < 0)
        return nullptr;
    for (const DialogItem& item : dialogTemplate->items)
        if (!item.windowClass || item.cx < 0 || item.cy < 0)
            return nullptr;
    auto* dialog = new DialogWindow(*dialogTemplate, parent, procedure, container);
    if (!dialog->BuildControls(*dialogTemplate)) {
        dialog->Destroy();
        return nullptr;
    }
    return dialog;
}

} // namespace win

// ---- The dialog functions ----------------------------------------------------------------

INT_PTR DialogBoxIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam) {
    win::DialogWindow* dialog =
        win::CreateDialogFromTemplate(dialogTemplate, parent, dialogProc, nullptr);
    if (!dialog)
        return -1;
    dialog->Start(initParam);
    if (!win::IsLive(dialog))
        return 0;
    const INT_PTR result = dialog->RunModal();
    if (win::IsLive(dialog))
        dialog->Destroy();
    return result;
}

HWND CreateDialogIndirectParamW(HINSTANCE, LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                DLGPROC dialogProc, LPARAM initParam) {
    win::DialogWindow* dialog =
        win::CreateDialogFromTemplate(dialogTemplate, parent, dialogProc, nullptr);
    if (!dialog)
        return nullptr;
    dialog->Start(initParam);
    return win::IsLive(dialog) ? dialog : nullptr;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!win::IsLive(dialog) || !dialog->IsDialog())
        return FALSE;
    static_cast<win::DialogWindow*>(dialog)->End(result);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    if (!win::IsLive(dialog))
        return nullptr;
    for (HWND child : dialog->children)
        if (child->id == id && win::IsLive(child))
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    return win::IsLive(control) ? control->id : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    return SetWindowTextW(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
    return static_cast<UINT>(GetWindowTextW(GetDlgItem(dialog, id), buffer, size));
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    win::DialogWindow* owner = win::DialogOf(dialog);
    if (!owner || !rect)
        return FALSE;
    const win::DialogUnits& units = owner->Units();
    *rect =
        RECT{units.X(rect->left), units.Y(rect->top), units.X(rect->right), units.Y(rect->bottom)};
    return TRUE;
}
