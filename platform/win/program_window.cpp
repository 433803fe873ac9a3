#include "platform/win/program_window.h"

#include "platform/win/painting.h"
#include "platform/win/window.h"
#include "platform/win/window_preferences.h"
#include "platform/win/zoom.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

namespace win {
namespace {
ProgramWindow* instance = nullptr;
}

ProgramWindow::ProgramWindow() : stack_(new QStackedLayout(this)) {
    holdTimer_.setInterval(50);
    QObject::connect(&holdTimer_, &QTimer::timeout, this, [this] {
        if (!Placing())
            holdTimer_.stop();
        else
            HoldPlace();
    });
    stack_->setContentsMargins(0, 0, 0, 0);
    setWindowIcon(ProgramIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
    AddZoomKeys(this);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        delete instance;
        instance = nullptr;
    });
}

ProgramWindow& ProgramWindow::Get() {
    if (!instance)
        instance = new ProgramWindow;
    return *instance;
}

ProgramWindow* ProgramWindow::Existing() {
    return instance;
}

void ProgramWindow::Push(ProgramPage* dialog) {
    if (ProgramPage* below = Top())
        below->RememberFocus();
    const bool shown = isVisible();
    const QSize before = size();
    const QPoint place = pos();
    dialogs_.push_back(dialog);
    stack_->addWidget(dialog->Page());
    stack_->setCurrentWidget(dialog->Page());
    const QSize wanted = dialog->Page()->sizeHint().expandedTo(dialog->Page()->minimumSizeHint());
    if (!shown) {
        resize(wanted);
        // The size and place the user left last time, or else the dialog's size in the middle
        // of the screen, to be widened once the dialog has made its lists.
        firstSize_ = QSize(); // asked again by this showing only
        firstSizeAsked_ = 0;
        if (!RestoreWindowGeometry(this)) {
            Centre(size());
            openedBy_ = dialog;
        }
        show();
        BringForward();
        FitScreen(); // the frame is known once shown, on some platforms at once
    } else {
        stack_->activate(); // the window's least size with the new page
        if (width() < wanted.width() || height() < wanted.height()) {
            held_ = {}; // a window grown past the screen's edge is kept on it instead
            resize(size().expandedTo(wanted));
        }
        // Kept also where the window did not grow yet: the page may come to need more once
        // initialised (its menu bar, a property sheet's pages), and the window grows then.
        growths_.push_back({dialog, before, place, size()});
    }
    UpdateTitle();
}

void ProgramWindow::Remove(ProgramPage* dialog) {
    if (dialog == openedBy_)
        openedBy_ = nullptr;
    const auto found = std::find(dialogs_.begin(), dialogs_.end(), dialog);
    if (found == dialogs_.end())
        return;
    const bool wasTop = found + 1 == dialogs_.end();
    // The size the window took for the dialog: what it asked for, or more where the page came
    // to need more once initialised (its menu bar is made then).
    const QSize grownTo = minimumSizeHint();
    dialogs_.erase(found);
    stack_->removeWidget(dialog->Page());
    dialog->Page()->hide();
    ShrinkBackFrom(dialog, grownTo);
    if (dialogs_.empty()) {
        SaveWindowGeometry(this); // the program's main window has ended
        return;                   // the window stays until the program ends (or the next dialog)
    }
    if (wasTop) {
        stack_->setCurrentWidget(Top()->Page());
        Top()->RestoreFocus();
    }
    UpdateTitle();
}

// The window grew for a larger dialog: once that dialog has gone, it takes its former size
// again, so that the dialog below keeps its buttons where they were; unless the user has
// resized the window meanwhile, in which case the user's size stays. The growth may have come
// in two steps (the size asked for, then the least size of the initialised page), and on a
// real display the window manager answers each a moment later: any size up to the larger of
// the two is ours. A window manager that kept the grown window on the screen moved it: it
// goes back to its place too.
void ProgramWindow::ShrinkBackFrom(ProgramPage* dialog, QSize grownTo) {
    const auto growth = std::find_if(growths_.begin(), growths_.end(),
                                     [dialog](const Growth& g) { return g.dialog == dialog; });
    if (growth == growths_.end())
        return;
    const QSize ours = growth->after.expandedTo(grownTo);
    if (size() == growth->after || size() == ours) {
        stack_->activate(); // the window's least size without the dialog's page
        resize(growth->before);
        const QScreen* screen = this->screen();
        const QRect grownFrame(growth->place, ours + (frameGeometry().size() - size()));
        if (screen && !screen->availableGeometry().contains(grownFrame))
            PlaceFrame(growth->place);
        else
            NotePlacing();
    }
    growths_.erase(growth);
}

QSize ProgramWindow::ClientRoom() {
    const QScreen* screen =
        instance && instance->screen() ? instance->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize();
    const QSize frame = instance ? instance->frameGeometry().size() - instance->size() : QSize();
    return screen->availableGeometry().size() - frame;
}

void ProgramWindow::FitFirstPage(ProgramPage* dialog) {
    if (dialog != openedBy_)
        return;
    openedBy_ = nullptr;
    QSize wanted = dialog->WantedSize();
    if (const QSize room = ClientRoom(); room.isValid())
        wanted = wanted.boundedTo(room);
    if (width() >= wanted.width() && height() >= wanted.height())
        return;
    firstSize_ = size().expandedTo(wanted);
    firstSizeAsked_ = 1;
    held_.centred = firstSize_; // the window's answers to the resize are held there already
    resize(firstSize_);
    Centre(size().expandedTo(firstSize_)); // the size asked for, before any answer to it
}

// The size is kept as at 100% while the user leaves it alone, so that zooming in and back
// gives the window its size again, also where a larger least size made it grow meanwhile.
void ProgramWindow::FollowZoom(QSize before, QRect frameBefore, int was, int now) {
    growths_.clear(); // sizes of the former zoom: the window's size is now the user's
    stack_->activate();
    if (!isVisible() || isMaximized() || isFullScreen() || was <= 0)
        return;
    if (before != zoomedTo_ || zoomBase_.isEmpty())
        zoomBase_ = QSizeF(before) * (100.0 / was);
    QSize wanted = (zoomBase_ * (now / 100.0)).toSize();
    if (const QSize room = ClientRoom(); room.isValid())
        wanted = wanted.boundedTo(room);
    resize(wanted.expandedTo(minimumSizeHint()));
    zoomedTo_ = size();
    // Larger or smaller about its middle, as the user placed it, and on the screen.
    const QSize frame = frameGeometry().size();
    PlaceFrame(QPoint(frameBefore.left() + (frameBefore.width() - frame.width()) / 2,
                      frameBefore.top() + (frameBefore.height() - frame.height()) / 2));
    KeepOnScreen();
}

void ProgramWindow::Centre(QSize clientSize) {
    PlaceFrame(CentreOf(clientSize), clientSize);
}

QPoint ProgramWindow::CentreOf(QSize clientSize) const {
    const QScreen* screen = this->screen();
    if (!screen)
        return pos();
    const QRect area = screen->availableGeometry();
    const QSize frame = clientSize + (frameGeometry().size() - size());
    return QPoint(std::max(area.left(), area.left() + (area.width() - frame.width()) / 2),
                  std::max(area.top(), area.top() + (area.height() - frame.height()) / 2));
}

void ProgramWindow::PlaceFrame(QPoint place, QSize centred) {
    // Before the move, whose answer may come at once.
    held_.at = place;
    held_.centred = centred;
    held_.askedAgain = 0;
    held_.since.start();
    NotePlacing();
    move(place);
}

// While the window manager answers, the frame stays where the program put it: in the middle of
// the screen as the frame now is, once the frame it adds is known, or at the place asked. A few
// times at most, so that no answer keeps the window moving.
bool ProgramWindow::HoldPlace() {
    constexpr int kAsks = 8;
    if (!Holding() || held_.askedAgain >= kAsks)
        return false;
    const QPoint place = held_.centred.isValid() ? CentreOf(held_.centred) : *held_.at;
    if (pos() == place)
        return false;
    ++held_.askedAgain;
    move(place);
    NotePlacing();
    return true;
}

void ProgramWindow::NotePlacing() {
    placing_.start();
    // The frame's edges may become known without a move or a resize to tell of them: the place
    // is looked at now and then as well.
    if (!holdTimer_.isActive())
        holdTimer_.start();
}

bool ProgramWindow::Answering(const QElapsedTimer& since) const {
    // Long enough for a window manager's late answers, short enough that no drag by the user
    // falls within it.
    constexpr qint64 kAnswerMs = 1000;
    return since.isValid() && since.elapsed() < kAnswerMs && isVisible() && !isMaximized() &&
           !isFullScreen();
}

bool ProgramWindow::Placing() const {
    return Answering(placing_);
}

bool ProgramWindow::Holding() const {
    return held_.at && Answering(held_.since);
}

void ProgramWindow::KeepOnScreen() {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int left =
        std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (left != frame.left() || top != frame.top())
        PlaceFrame(QPoint(left, top));
}

void ProgramWindow::Discard() {
    if (!instance || !instance->dialogs_.empty())
        return;
    delete instance;
    instance = nullptr;
}

ProgramPage* ProgramWindow::FindDialog(LPCWSTR className, LPCWSTR title) const {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        ProgramPage* dialog = *it;
        if (className &&
            QString::compare(ToQString(className), ToQString(dialog->Handle()->className),
                             Qt::CaseInsensitive) != 0)
            continue;
        if (title && dialog->Text() != title)
            continue;
        return dialog;
    }
    return nullptr;
}

ProgramPage* ProgramWindow::Top() const {
    return dialogs_.empty() ? nullptr : dialogs_.back();
}

void ProgramWindow::UpdateTitle() {
    // A dialog without a caption (a property sheet) keeps the title of the one below, and is
    // named by it for assistive technology.
    QString title;
    for (ProgramPage* dialog : dialogs_) {
        if (!dialog->Text().empty())
            title = ToQString(dialog->Text());
        dialog->Page()->setAccessibleName(title);
    }
    setWindowTitle(title);
}

void ProgramWindow::BringForward() {
    if (isMinimized())
        showNormal();
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        raise();
    activateWindow();
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (ProgramPage* top = Top())
        PostMessageW(top->Handle(), WM_CLOSE, 0, 0);
}

// A window that grew for a dialog (or a zoom) past the screen's edge is moved back onto it, as
// a window manager does, so that the dialog's caption and menu bar stay within reach.
// The window never takes more than the screen's free area: its pages ask for no more, but a
// size asked for before the window manager framed the window (its frame is known only once
// shown), or answered late, may be larger.
bool ProgramWindow::FitScreen() {
    const QSize room = ClientRoom();
    if (room != roomSeen_) {
        // The pages ask for no more than the room: they ask again.
        roomSeen_ = room;
        for (ProgramPage* dialog : dialogs_)
            dialog->RoomChanged();
        stack_->activate();
    }
    if (!isVisible() || isMaximized() || isFullScreen() || !room.isValid() ||
        (width() <= room.width() && height() <= room.height()))
        return false;
    firstSize_ = firstSize_.boundedTo(room);
    held_.centred = held_.centred.boundedTo(room);
    resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    NotePlacing();
    KeepOnScreen();
    return true;
}

// A window that grew past the screen's edge is moved back onto it, as a window manager does, so
// that the dialog's caption and menu bar stay within reach. So is one that the window manager
// framed only after it was sized: made to fit, it may still stand where its unframed size put it.
void ProgramWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (AskFirstSizeAgain() || FitScreen() || HoldPlace())
        return;
    if (isVisible() && !isMaximized() && !isFullScreen() && event->oldSize().isValid())
        KeepOnScreen();
}

// The frame may have become known: the window may be too large for the screen now. A window
// manager answers the program's own placing late, and may answer an earlier request after a
// later one, or place the frame where the program's former idea of it put it.
void ProgramWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (FitScreen() || HoldPlace())
        return;
    if (Placing() && !Holding())
        KeepOnScreen();
}

// A window manager that framed the newly shown window meanwhile may answer with the size it was
// shown at, after the program asked for the first page's size: the program asks again, a few
// times at most.
bool ProgramWindow::AskFirstSizeAgain() {
    constexpr int kAsks = 3;
    if (!Holding() || !held_.centred.isValid() || !firstSize_.isValid() ||
        firstSizeAsked_ >= kAsks ||
        (width() >= firstSize_.width() && height() >= firstSize_.height()))
        return false;
    ++firstSizeAsked_;
    held_.centred = size().expandedTo(firstSize_);
    resize(size().expandedTo(firstSize_));
    Centre(size().expandedTo(firstSize_));
    return true;
}

void ProgramWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        if (ProgramPage* top = Top())
            SendMessageW(top->Handle(), WM_ACTIVATE,
                         MAKEWPARAM(isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0), 0);
}

} // namespace win
