// Message boxes and the program's cursor.
#include "platform/win/attendant.h"
#include "platform/win/program_window.h"
#include "platform/win/window.h"
#include "platform/win/zoom.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The buttons of one box, kept both as the set shown and by position, because MB_DEFBUTTON2 and
// MB_DEFBUTTON3 name a position. NoButton marks a position the box does not have.
struct Buttons {
    QMessageBox::StandardButtons set;
    QMessageBox::StandardButton first;
    QMessageBox::StandardButton second;
    QMessageBox::StandardButton third;
};

// The button bits of type hold one number, not separate flags, so they are masked out and compared
// whole: MB_YESNO | MB_ICONQUESTION is looked up as MB_YESNO. Every other value, MB_OK among them,
// gives a single OK button.
Buttons ButtonsFor(UINT type) {
    using B = QMessageBox;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {B::Ok | B::Cancel, B::Ok, B::Cancel, B::NoButton};
    case MB_ABORTRETRYIGNORE:
        return {B::Abort | B::Retry | B::Ignore, B::Abort, B::Retry, B::Ignore};
    case MB_YESNOCANCEL:
        return {B::Yes | B::No | B::Cancel, B::Yes, B::No, B::Cancel};
    case MB_YESNO:
        return {B::Yes | B::No, B::Yes, B::No, B::NoButton};
    case MB_RETRYCANCEL:
        return {B::Retry | B::Cancel, B::Retry, B::Cancel, B::NoButton};
    default:
        return {B::Ok, B::Ok, B::NoButton, B::NoButton};
    }
}

// Gives 0 for a value that is none of these buttons. MessageBoxW takes that 0 as the sign to ask
// the box which button was clicked.
int IdOf(int button) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Abort:
        return IDABORT;
    case QMessageBox::Retry:
        return IDRETRY;
    case QMessageBox::Ignore:
        return IDIGNORE;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return 0;
    }
}

// The reverse of IdOf. An unknown id gives NoButton, for which the box finds no button to press.
QMessageBox::StandardButton ButtonOf(int id) {
    switch (id) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

// A default position the box lacks falls back to the first button: MB_YESNO with MB_DEFBUTTON2
// gives No, but with MB_DEFBUTTON3 it gives Yes.
QMessageBox::StandardButton DefaultButton(UINT type) {
    const Buttons buttons = ButtonsFor(type);
    switch (type & MB_DEFMASK) {
    case MB_DEFBUTTON2:
        return buttons.second != QMessageBox::NoButton ? buttons.second : buttons.first;
    case MB_DEFBUTTON3:
        return buttons.third != QMessageBox::NoButton ? buttons.third : buttons.first;
    default:
        return buttons.first;
    }
}

QMessageBox::Icon IconFor(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

void WriteLine(FILE* out, const win::MessageBoxSeen& box) {
    std::fprintf(out, "%s|%s\n", ole::ToUtf8(box.caption).c_str(), ole::ToUtf8(box.text).c_str());
}

// On Qt's offscreen platform nothing is visible, so a modal box would wait for a click that no
// user can make.
bool NoOneToAsk() {
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

} // namespace

// Without a user to ask (a test log, no application, the offscreen platform without a test's
// answer) the box is answered with its default button and recorded. A test program on a real
// display shows the box and presses its default button.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    // A null caption or text becomes an empty string here, and the rest of the function reads
    // these copies. The answer stays 0 until one of the three ways out fills it in, just before
    // the attendant is told.
    win::MessageBoxSeen seen{owner, caption ? caption : L"", text ? text : L"", type, 0};
    win::Attendant* attendant = win::CurrentAttendant();
    const auto answered = [attendant](const win::MessageBoxSeen& box) {
        if (attendant)
            attendant->MessageBoxAnswered(box);
    };
    const bool answering = attendant && attendant->AnswersMessageBoxes();
    const int defaultAnswer = IdOf(DefaultButton(type));

    // The log comes first, even before an attendant that has answers of its own. "-" writes to
    // stderr, and another name is a file appended to. If the file cannot be opened, only the line
    // is lost: the default answer is still returned.
    if (const char* log = std::getenv("LEXORA_TEST_MESSAGEBOX_LOG"); log && *log) {
        FILE* out = std::string(log) != "-" ? std::fopen(log, "a") : stderr;
        if (out) {
            WriteLine(out, seen);
            if (out != stderr)
                std::fclose(out);
        }
        seen.answer = defaultAnswer;
        answered(seen);
        return defaultAnswer;
    }
    // The application is tested first, since the platform's name means something only once there
    // is one.
    if (!win::HaveApplication() || (NoOneToAsk() && !answering)) {
        if (!win::HaveApplication())
            WriteLine(stderr, seen);
        seen.answer = defaultAnswer;
        answered(seen);
        return defaultAnswer;
    }

    // Existing() does not create the program window. A hidden one is no parent, and the box then
    // stands alone.
    win::ProgramWindow* window = win::ProgramWindow::Existing();
    QWidget* parent = window && window->isVisible() ? window : nullptr;
    QMessageBox box(IconFor(type), win::ToQString(seen.caption), win::ToQString(seen.text),
                    ButtonsFor(type).set, parent);
    box.setDefaultButton(DefaultButton(type));
    // Without this Qt guesses the format, and a text holding something like <b> could be shown as
    // markup instead of as written.
    box.setTextFormat(Qt::PlainText);
    // As large as the dialogs it speaks for: the desktop's font at the zoom.
    QFont font = QApplication::font();
    // The product is taken first and in floating point, so no fraction is lost: at one and a half
    // times kActualSize a 10-point font becomes 15.
    font.setPointSizeF(font.pointSizeF() * win::Zoom() / win::kActualSize);
    box.setFont(font);
    box.setWindowModality(Qt::ApplicationModal);
    // A test answers the box shown; where it set no answer, nobody is there to ask and the
    // default button is pressed.
    if (answering || (attendant && attendant->Unattended()))
        QTimer::singleShot(0, &box, [&box, &seen, attendant, answering, defaultAnswer] {
            // This runs inside exec() below, while box and seen are still alive, which is why both
            // can be captured by reference.
            const int answer = answering ? attendant->AnswerFor(seen) : defaultAnswer;
            // An answer that names no button of this box presses nothing, and the box stays open.
            if (QAbstractButton* button = box.button(ButtonOf(answer)))
                button->click();
        });
    seen.answer = IdOf(box.exec());
    if (seen.answer == 0)
        seen.answer = IdOf(box.standardButton(box.clickedButton()));
    answered(seen);
    return seen.answer;
}

// Returns before the box is shown and drops its answer. With a log or without an application
// nothing needs the event loop, so the box is dealt with at once.
void PostMessageBoxW(LPCWSTR text, LPCWSTR caption, UINT type) {
    const char* log = std::getenv("LEXORA_TEST_MESSAGEBOX_LOG");
    if (!win::HaveApplication() || (log && *log)) {
        MessageBoxW(nullptr, text, caption, type);
        return;
    }
    // The texts are copied into the timer's function because the caller's pointers may be gone
    // when it runs.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [text = std::wstring(text ? text : L""),
                        caption = std::wstring(caption ? caption : L""),
                        type] { MessageBoxW(nullptr, text.c_str(), caption.c_str(), type); });
}

// ---- Cursors ---------------------------------------------------------------------------------

struct HCURSOR__ {
    // Cursors are told apart by their address, not by their shape.
    Qt::CursorShape shape;
};

namespace {
HCURSOR__ arrowCursor{Qt::ArrowCursor};
HCURSOR__ waitCursor{Qt::WaitCursor};
HCURSOR currentCursor = &arrowCursor;
// The number of override cursors this code has put on Qt's stack: 0 or 1, since a second one
// replaces the first.
int overrides = 0;
} // namespace

// The name is compared as a pointer with the predefined ids and is not read as text. Other names
// give null, which SetCursor takes as the arrow.
HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
    if (name == IDC_WAIT)
        return &waitCursor;
    if (name == IDC_ARROW)
        return &arrowCursor;
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = currentCursor;
    currentCursor = cursor ? cursor : &arrowCursor;
    // Only the change to the wait cursor is reported; setting it again while it is current is not.
    if (currentCursor == &waitCursor && previous != &waitCursor)
        if (win::Attendant* attendant = win::CurrentAttendant())
            attendant->WaitCursorSet();
    if (!win::HaveApplication())
        return previous;
    // The arrow is shown by taking the override away, so that widgets get back cursors of their
    // own, such as the beam over a text field.
    if (currentCursor->shape == Qt::ArrowCursor) {
        for (; overrides > 0; --overrides)
            QGuiApplication::restoreOverrideCursor();
    } else if (overrides == 0) {
        QGuiApplication::setOverrideCursor(QCursor(currentCursor->shape));
        ++overrides;
    } else {
        // Replacing the override keeps the stack one deep.
        QGuiApplication::changeOverrideCursor(QCursor(currentCursor->shape));
    }
    return previous;
}
