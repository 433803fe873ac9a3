// Inside the window system: dialog windows built from templates.
#pragma once

#include "platform/win/control_host.h"
#include "platform/win/dialog_units.h"
#include "platform/win/program_window.h"
#include "platform/win/window.h"

#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

struct HGDIOBJ__;

namespace win {

class DialogWindow : public HWND__, public ControlHost, public ProgramPage {
public:
    // A dialog shown as a page of the program's window (modal or modeless), or, with
    // container, a child dialog inside another window (a property sheet page).
    DialogWindow(const DialogTemplate& dialogTemplate, HWND parent, DLGPROC procedure,
                 QWidget* container);
    ~DialogWindow() override;

    HWND Handle() override { return this; }
    QWidget* Widget() const override { return client_; }
    void ContentChanged(HWND control) override;
    bool IsDialog() const override { return true; }
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring Text() const override { return caption_; }
    void SetText(const std::wstring& text) override;

    // Makes the controls of the template; false when one of them cannot be made.
    bool BuildControls(const DialogTemplate& dialogTemplate);
    // Shows the dialog (a page on top of the program's window), sends WM_INITDIALOG with
    // initParam and sets the first focus.
    void Start(LPARAM initParam);
    // Runs the modal loop until EndDialog; answers its result.
    INT_PTR RunModal();
    void End(INT_PTR result);
    bool Ended() const { return ended_; }
    // Ends the dialog's life: WM_DESTROY, page removed, widgets deleted.
    BOOL Destroy() override;

    // Whether user actions reach the procedure now (started and not ending).
    bool Listening() const override { return listening_ && !ended_ && alive; }

    LONG_PTR DialogLong(int index) const override;
    LONG_PTR SetDialogLong(int index, LONG_PTR value) override;

    // SHInitDialog: the caption strip with or without its OK.
    void ApplyShellFlags(DWORD flags);
    // SHCreateMenuBar: the bar at the bottom of the page.
    void SetMenuBar(QWidget* bar);
    QToolButton* DoneButton() const { return doneButton_; }

    const DialogUnits& Units() const override { return units_; }
    const QFont& Font() const override { return font_; }
    HGDIOBJ__* FontHandle() const override { return fontHandle_.get(); }
    QWidget* Page() const override { return page_; }
    bool IsPage() const { return container_ == nullptr; }

    // The focus to give back when this dialog is on top again.
    void RememberFocus() override;
    void RestoreFocus() override;

    // The first control with WS_TABSTOP that can take the focus.
    HWND FirstTabStop() const;

    // Lays the controls out for the page's present size (see Stretch in dialog.cpp).
    void Stretch();
    // Takes the units and font of the present zoom (zoom.h), the controls placed anew from the
    // template; FollowZoomAll does it for every dialog there is.
    void FollowZoom();
    static void FollowZoomAll();

    // The page's size with the room its controls ask for beyond the template: a list that
    // takes the page's width asks for the width its columns need.
    QSize WantedSize() const override;
    // The room the client area may take on the screen: the screen's free area less the
    // window's frame, the caption strip and the menu bar. A larger client area scrolls.
    QSize ClientRoom() const;
    // The room changed (the window manager framed the window): the page asks anew.
    void RoomChanged() override;

private:
    void SendCommand(WORD id, WORD code, HWND control);
    LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);
    void HandleKey(int key);
    void FitClientToControls();
    void NameUnlabelled();
    void PrepareStretch();

    std::wstring caption_;
    WORD pointSize_;
    QRect templateArea_; // the dialog's place and size in dialog units
    // Each control's place and size in the template, in dialog units.
    std::vector<std::pair<HWND, QRect>> templateItems_;
    bool stretchWatched_ = false;
    DLGPROC procedure_;
    QWidget* container_;
    QFont font_;
    DialogUnits units_;
    std::unique_ptr<HGDIOBJ__> fontHandle_;
    QWidget* page_ = nullptr;
    QWidget* client_ = nullptr;
    QWidget* scroller_ = nullptr; // holds the client area of a page of the program's window
    QWidget* captionStrip_ = nullptr;
    QLabel* captionLabel_ = nullptr;
    QToolButton* doneButton_ = nullptr;
    QVBoxLayout* pageLayout_ = nullptr;
    QPointer<QWidget> menuBar_;
    QPointer<QWidget> savedFocus_;
    LONG_PTR messageResult_ = 0;
    LONG_PTR user_ = 0;
    INT_PTR result_ = 0;
    bool listening_ = false;
    bool ended_ = false;
    QEventLoop* loop_ = nullptr;
    // Each control's place at the template's size, and the control that takes extra room.
    std::vector<std::pair<HWND, QRect>> templateLayout_;
    HWND stretching_ = nullptr;
    QRect stretchingArea_;
    bool stretchesRight_ = false;
    friend class DialogKeys;
};

// Widens a control whose content does not fit its template width into the free space on its
// right (the template's sizes were made for a narrower font and two-digit years).
void GrowToContent(HWND control);

// Gives a widget beside the controls (a property sheet's page holder) its least size in dialog
// units, which a zoom turns into pixels again.
void SetUnitsMinimum(QWidget* widget, const DialogUnits& units, QSize size);

// The dialog a window belongs to (itself for a dialog).
DialogWindow* DialogOf(HWND window);

// Reads a template into a dialog window; null when it cannot be built.
DialogWindow* CreateDialogFromTemplate(LPCDLGTEMPLATEW dialogTemplate, HWND parent,
                                       DLGPROC procedure, QWidget* container);

} // namespace win
