#include "platform/win/zoom.h"

#include "platform/files/settings.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QRect>
#include <QScreen>
#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace win {
namespace {

constexpr int kSteps[] = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
constexpr int kSmallest = 50;
constexpr int kLargest = 300;
// A first start shows the layout at 100% for each 800 pixels of the screen's free height, so
// that the dialogs take a like share of any screen, from 100 to 200 percent.
constexpr int kHeightPerActualSize = 800;
const std::wstring kZoomKey = L"window/zoom";

int g_zoom = kActualSize;
ZoomFollower g_follower = nullptr;

void Apply(int percent) {
    percent = std::clamp(percent, kSmallest, kLargest);
    if (percent == g_zoom)
        return;
    const int was = g_zoom;
    g_zoom = percent;
    if (g_follower)
        g_follower(was, percent);
}

} // namespace

int Zoom() {
    return g_zoom;
}

void SetZoomFollower(ZoomFollower follower) {
    g_follower = follower;
}

void SetZoom(int percent) {
    Apply(percent);
    WriteSettingInt(kZoomKey, g_zoom);
}

void ZoomIn() {
    const auto next = std::upper_bound(std::begin(kSteps), std::end(kSteps), g_zoom);
    if (next != std::end(kSteps))
        SetZoom(*next);
}

void ZoomOut() {
    const auto below = std::lower_bound(std::begin(kSteps), std::end(kSteps), g_zoom);
    if (below != std::begin(kSteps))
        SetZoom(*std::prev(below));
}

void ZoomToActualSize() {
    SetZoom(kActualSize);
}

int DefaultZoom(int availableHeight) {
    const int fitting = kActualSize * availableHeight / kHeightPerActualSize;
    int chosen = kActualSize;
    for (int step : kSteps)
        if (step <= std::min(fitting, 2 * kActualSize))
            chosen = std::max(chosen, step);
    return chosen;
}

// The default is not kept: a first start on another screen chooses again.
void StartZoom() {
    Apply(kActualSize); // as a new process begins
    const int kept = ReadSettingInt(kZoomKey, 0);
    if (kept >= kSmallest && kept <= kLargest) {
        Apply(kept);
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    Apply(screen ? DefaultZoom(screen->availableGeometry().height()) : kActualSize);
}

namespace {

// Ctrl with the wheel anywhere in the window zooms a step a notch, before any control under the
// pointer sees the turn (so it scrolls nothing and changes no value); the small turns of a
// fine-grained wheel add up to notches.
class ZoomWheel : public QObject {
public:
    explicit ZoomWheel(QWidget* window) : QObject(window), window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Wheel || !target->isWidgetType())
            return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int turn = wheel->angleDelta().y();
        if (!(wheel->modifiers() & Qt::ControlModifier) || turn == 0 ||
            static_cast<QWidget*>(target)->window() != window_)
            return false;
        wheel->accept();
        turned_ += turn;
        for (; turned_ >= kNotch; turned_ -= kNotch)
            ZoomIn();
        for (; turned_ <= -kNotch; turned_ += kNotch)
            ZoomOut();
        return true;
    }

private:
    static constexpr int kNotch = 120; // eighths of a degree, as Qt counts a notch
    QWidget* window_;
    int turned_ = 0;
};

struct ZoomKey {
    Qt::Key key;
    void (*zoom)();
};
// Ctrl+Shift+= reaches the window as Ctrl++ (Qt matches a shifted key without its Shift).
constexpr ZoomKey kZoomKeys[] = {
    {Qt::Key_Plus, ZoomIn},
    {Qt::Key_Equal, ZoomIn},
    {Qt::Key_Minus, ZoomOut},
    {Qt::Key_0, ZoomToActualSize},
};

QKeySequence KeysOf(const ZoomKey& zoomKey) {
    return QKeySequence(QKeyCombination(Qt::ControlModifier, zoomKey.key));
}

} // namespace

void AddZoomKeys(QWidget* window) {
    for (const ZoomKey& zoomKey : kZoomKeys) {
        auto* shortcut = new QShortcut(KeysOf(zoomKey), window);
        QObject::connect(shortcut, &QShortcut::activated, window, zoomKey.zoom);
    }
    new ZoomWheel(window);
}

bool IsZoomKey(const QKeySequence& keys) {
    return std::any_of(std::begin(kZoomKeys), std::end(kZoomKeys),
                       [&keys](const ZoomKey& zoomKey) { return KeysOf(zoomKey) == keys; });
}

} // namespace win
