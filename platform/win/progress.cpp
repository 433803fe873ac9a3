/*
 * Shows a cancellable progress dialog from within the caller's own loop, with no thread of its
 * own. The constructor starts two clocks, and Step reads them to decide whether to return at once,
 * run the event loop or show the dialog. A cancel from the attendant or the button stays set in
 * cancelled_. Without an application there is no dialog, but the attendant can still cancel.
 */
#include "platform/win/progress.h"

#include "platform/win/attendant.h"
#include "platform/win/program_window.h"
#include "platform/win/window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProgressDialog>

#include <algorithm>
#include <limits>
#include <utility>

namespace win {

namespace {

constexpr int kShowAfterMs = 400;
constexpr int kPaintEveryMs = 50;
constexpr int kBarSteps = 1000;

} // namespace

struct ProgressWindow::Shown {
    QProgressDialog dialog;
    QElapsedTimer sinceStart;
    QElapsedTimer sinceLastPaint;
    Shown(QWidget* parent, const QString& title, const QString& text)
        : dialog(text, QStringLiteral("Cancel"), 0, kBarSteps, parent) {
        dialog.setWindowTitle(title);
        dialog.setAccessibleName(title);
        // Otherwise Qt would reset and hide the dialog at the maximum, and a later Step would show
        // it again.
        dialog.setAutoClose(false);
        dialog.setAutoReset(false);
        dialog.setMinimumDuration(std::numeric_limits<int>::max()); // shown by Step, not by Qt
        dialog.setWindowModality(Qt::ApplicationModal);
        sinceStart.start();
        sinceLastPaint.start();
    }
};

// A total below 1 becomes 1, because Step divides by it.
ProgressWindow::ProgressWindow(HWND, LPCWSTR title, LPCWSTR text, long total)
    : total_(std::max(total, 1L)) {
    if (Attendant* attendant = CurrentAttendant())
        attendant->ProgressWindowMade();
    if (!HaveApplication())
        return;
    ProgramWindow* window = ProgramWindow::Existing();
    shown_ = std::make_unique<Shown>(window && window->isVisible() ? window : nullptr,
                                     ToQString(title), ToQString(text));
}

// Defined here, where Shown is complete, as unique_ptr needs to delete it.
ProgressWindow::~ProgressWindow() = default;

bool ProgressWindow::Step(long done) {
    // Asked before the time check, so that no reported count is skipped.
    if (Attendant* attendant = CurrentAttendant(); attendant && attendant->CancelsProgressAt(done))
        cancelled_ = true;
    if (!shown_ || cancelled_ || shown_->sinceLastPaint.elapsed() < kPaintEveryMs)
        return !cancelled_;
    shown_->sinceLastPaint.restart();
    QProgressDialog& dialog = shown_->dialog;
    if (!dialog.isVisible() && shown_->sinceStart.elapsed() >= kShowAfterMs)
        dialog.show(); // modal: from now on only Cancel takes input
    // Multiplied before dividing: 30 of 120 gives 250 of 1000.
    if (dialog.isVisible()) {
        // A shown modal progress dialog lets the loop run here: it paints, and Cancel arrives.
        dialog.setValue(static_cast<int>(std::min(done, total_) * kBarSteps / total_));
        if (dialog.wasCanceled())
            cancelled_ = true;
    } else {
        // Before it shows, the windows paint but take no input that could start other work.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !cancelled_;
}

bool ProgressWindow::Cancelled() const {
    return cancelled_;
}

} // namespace win
