// Inside the window system: what a window handle points to. Every window (dialog, control,
// menu bar) is an HWND__ that owns its widget's behaviour; the widget owns the HWND__ (it is
// deleted with it). A handle stays valid until DestroyWindow or the end of its dialog.
#pragma once

#include "platform/win/windows.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

struct HGDIOBJ__;

struct HWND__ {
    HWND__(std::wstring className, HWND parent, int id, DWORD style, DWORD exStyle);
    virtual ~HWND__();
    HWND__(const HWND__&) = delete;
    HWND__& operator=(const HWND__&) = delete;

    // The widget that shows this window (for a dialog, its client area).
    virtual QWidget* Widget() const = 0;
    // What the window's class does with a message (the procedure before any subclassing).
    virtual LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool IsDialog() const { return false; }
    // Text as WM_GETTEXT / WM_SETTEXT see it.
    virtual std::wstring Text() const;
    virtual void SetText(const std::wstring& text);
    // The window's procedure was replaced or given back (GWL_WNDPROC).
    virtual void ProcedureChanged() {}
    // Whether user actions reach the window's procedure now (a dialog: started, not ending).
    virtual bool Listening() const { return false; }
    // GetWindowLong and SetWindowLong of the indexes beyond the common ones (a dialog's DWL_*);
    // other windows have none and answer 0.
    virtual LONG_PTR DialogLong(int) const { return 0; }
    virtual LONG_PTR SetDialogLong(int, LONG_PTR) { return 0; }
    // DestroyWindow: WM_DESTROY to the window and its children, then the widgets (a dialog also
    // leaves the program's window).
    virtual BOOL Destroy();
    // The font object WM_GETFONT answers: the one of the widget's font (a dialog: its own).
    virtual HGDIOBJ__* FontHandle() const;

    // Sends the notification to the parent dialog: WM_COMMAND with (id, code) and this window.
    void NotifyCommand(WORD code);
    // Sends WM_NOTIFY to the parent dialog; header's hwndFrom, idFrom and code are filled in.
    LRESULT NotifyParent(NMHDR* header, UINT code);
    // Whether the parent dialog takes notifications now (built, not ending).
    bool ParentListening() const;

    // Makes the widget's lifetime end this window: deleting the widget deletes this.
    void AttachTo(QWidget* widget);

    const std::wstring className;
    HWND parent;
    int id;
    DWORD style;
    DWORD exStyle;
    WNDPROC windowProc;
    LONG_PTR userData = 0;
    std::vector<HWND> children; // in template order
    bool alive = true;
    std::map<std::wstring, std::shared_ptr<void>> data; // SetWindowData
    std::wstring accessibleLabel; // the text of the label before it in the template
};

namespace win {

// The class procedure every window starts with; subclassing replaces it (GWL_WNDPROC).
LRESULT ClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The live windows (IsWindow).
void RegisterWindow(HWND window);
void ForgetWindow(HWND window);
bool IsLive(HWND window);

// The window of a widget, or of its nearest ancestor that has one.
HWND WindowOfWidget(const QWidget* widget);

// Destroys a window and its children: WM_DESTROY to each, then the widgets.
void DestroyWindowTree(HWND window);

QString ToQString(LPCWSTR text);
QString ToQString(const std::wstring& text);
std::wstring FromQString(const QString& text);
// Copies text into buffer as WM_GETTEXT does: at most size - 1 characters and a zero;
// answers the characters copied.
int CopyText(const std::wstring& text, LPWSTR buffer, WPARAM size);

// Whether widgets can be made (an application object exists).
bool HaveApplication();

} // namespace win
