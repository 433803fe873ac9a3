// Inside the window system: the program's one top-level window. Every dialog that is not a
// child of another is a page of it: the newest page covers the ones below until its dialog
// ends, and the window's title follows the top page. The window manager's close button is the
// top dialog's WM_CLOSE.
#pragma once

#include "platform/win/winuser.h"

#include <QElapsedTimer>
#include <QSize>
#include <QStackedLayout>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace win {

// A page of the program's window (a dialog that is not a child of another): what the window
// asks of it.
class ProgramPage {
public:
    // The dialog's window, its page widget, and its caption (the window's title).
    virtual HWND Handle() = 0;
    virtual QWidget* Page() const = 0;
    virtual std::wstring Text() const = 0;
    // The page's size with the room its controls ask for; the room on the screen changed.
    virtual QSize WantedSize() const = 0;
    virtual void RoomChanged() = 0;
    // The focus to give back when the page is on top again.
    virtual void RememberFocus() = 0;
    virtual void RestoreFocus() = 0;

protected:
    ~ProgramPage() = default;
};

class ProgramWindow : public QWidget {
public:
    static ProgramWindow& Get();
    static ProgramWindow* Existing();

    void Push(ProgramPage* dialog);
    void Remove(ProgramPage* dialog);
    ProgramPage* Top() const;
    // A dialog page of this class and title (null: any), the newest first.
    ProgramPage* FindDialog(LPCWSTR className, LPCWSTR title) const;
    void UpdateTitle();
    // Brings the window to the front of the desktop.
    void BringForward();
    // The dialog that opened the window (the program's main window) may ask for more room
    // once initialised (a list's columns): the window takes it, within the screen.
    void FitFirstPage(ProgramPage* dialog);
    // The zoom went from one percentage to another: the window's size before scales with its
    // dialogs, within the screen, about the middle of the frame it had (a maximised window
    // stays as it is).
    void FollowZoom(QSize before, QRect frameBefore, int was, int now);
    // The room for the window's content on its screen (the primary one before the window is
    // made): the screen's free area less the window manager's frame. Invalid without a screen.
    static QSize ClientRoom();
    // Ends the window while no dialog is open: the next dialog opens a new one, as at a start.
    static void Discard();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    ProgramWindow();
    void ShrinkBackFrom(ProgramPage* dialog, QSize grownTo);
    // Puts the window in the middle of its screen's free area for the size it was asked to
    // take, which a window manager's answer may not have given it yet.
    void Centre(QSize clientSize);
    // The window manager answers the program's sizing and placing a moment later, sometimes
    // with an answer to an earlier request: while it may, the window is held to the program's.
    void NotePlacing();
    // Moves the frame there, and holds the window manager's answers to it while placing: at
    // the place, or in the middle of the screen for a window of the size centred.
    void PlaceFrame(QPoint place, QSize centred = QSize());
    QPoint CentreOf(QSize clientSize) const;
    bool HoldPlace();
    // Within a moment of the program's own sizing or placing, and of its own placing alone.
    bool Answering(const QElapsedTimer& since) const;
    bool Placing() const;
    bool Holding() const;
    bool AskFirstSizeAgain();
    // Moves the window's frame into its screen's free area, as little as it takes.
    void KeepOnScreen();
    // A window larger than its screen's free area is made to fit it (and kept on it).
    bool FitScreen();
    QSize roomSeen_;
    QStackedLayout* stack_;
    std::vector<ProgramPage*> dialogs_;
    // The window's size and place before it grew to fit a dialog, and the size it asked for.
    struct Growth {
        ProgramPage* dialog;
        QSize before;
        QPoint place;
        QSize after;
    };
    std::vector<Growth> growths_;
    ProgramPage* openedBy_ = nullptr;
    QElapsedTimer placing_;
    QTimer holdTimer_;
    // Where the program last put the frame: at a place, or in the middle of the screen for a
    // window of the size centred; when, and how often it asked for it again since. Held only
    // for a moment after: the place is the user's again then.
    struct HeldPlace {
        std::optional<QPoint> at;
        QSize centred;
        int askedAgain = 0;
        QElapsedTimer since;
    };
    HeldPlace held_;
    // The size the first page asked for, and how often it was asked.
    QSize firstSize_;
    int firstSizeAsked_ = 0;
    // The window's size at 100% zoom, and the size the last zoom gave it.
    QSizeF zoomBase_;
    QSize zoomedTo_;
};

} // namespace win
