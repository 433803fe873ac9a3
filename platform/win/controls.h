// Inside the window system: the controls of dialog templates and the Qt widgets they map to.
//
//   STATIC             QLabel (text, word-wrapped unless SS_LEFTNOWORDWRAP; SS_ICON: the
//                      program's icon); a subclassed static paints through WM_PAINT
//   EDIT               QLineEdit, or QPlainTextEdit with ES_MULTILINE
//   BUTTON             QPushButton, or QCheckBox with BS_AUTOCHECKBOX / BS_CHECKBOX
//   COMBOBOX           QComboBox: CBS_DROPDOWNLIST, or CBS_DROPDOWN with its edit field
//   SysListView32      QTreeView in report view over a model of its own (listview.cpp)
//   SysDateTimePick32  QDateEdit with its calendar, behind a QCheckBox with DTS_SHOWNONE
//
// What a user does arrives at the dialog as the notifications of the device: BN_CLICKED;
// EN_SETFOCUS, EN_KILLFOCUS, EN_CHANGE (the user changed the text); CBN_SELCHANGE (the user
// chose an item), CBN_SETFOCUS, CBN_KILLFOCUS, CBN_EDITCHANGE; DTN_DATETIMECHANGE; the list
// view's notifications in listview.cpp. Changes made by messages notify nothing; a text a
// screen reader writes into a field is typing (accessibility.h). Focus notifications follow the
// focus between the program's controls; a message box or another program taking the focus away
// from the window does not count as leaving a field.
//
// An edit field, and a combo box's edit field, give back the text WM_SETTEXT put there exactly
// as it was given (line breaks, length beyond the limit) until the user changes it; EM_GETMODIFY
// tells whether the user has (WM_SETTEXT clears the flag, EM_SETMODIFY sets it).
#pragma once

#include <optional>

#include "platform/win/control_host.h"
#include "platform/win/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace win {

// The static control.
class StaticWindow : public HWND__ {
public:
    StaticWindow(const DialogItem& item, ControlHost* dialog);
    QWidget* Widget() const override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring Text() const override { return text_; }
    void SetText(const std::wstring& text) override;
    // A static that paints and answers the pointer through its own procedure is a link: it
    // takes the focus, and Return or Space clicks it.
    void ProcedureChanged() override;
    // Labels name the control after them for assistive technology.
    void AddNamedControl(HWND control) { named_.push_back(control); }

private:
    class Label;
    Label* label_;
    std::wstring text_;
    std::vector<HWND> named_;
    ControlHost* host_;
};

class ButtonWindow : public HWND__ {
public:
    ButtonWindow(const DialogItem& item, ControlHost* dialog);
    QWidget* Widget() const override { return button_; }
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring Text() const override;
    void SetText(const std::wstring& text) override;
    QAbstractButton* Button() const { return button_; }
    bool IsCheckBox() const;

private:
    QAbstractButton* button_;
};

class EditWindow : public HWND__ {
public:
    EditWindow(const DialogItem& item, ControlHost* dialog);
    QWidget* Widget() const override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring Text() const override;
    void SetText(const std::wstring& text) override;
    QLineEdit* Line() const { return line_; }
    QPlainTextEdit* Multi() const { return multi_; }
    // The typing limit in characters (a line break counts two, as the device stores it).
    std::size_t Limit() const { return limit_; }

private:
    class MultiLineEdit;
    void SetReadOnly(bool readOnly);
    void Changed(bool byUser);
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* multi_ = nullptr;
    std::size_t limit_;
    std::optional<std::wstring> filled_; // the text set by message, while it stands unchanged
    bool modified_ = false;
    bool settingText_ = false;
};

class ComboWindow : public HWND__ {
public:
    ComboWindow(const DialogItem& item, ControlHost* dialog);
    QWidget* Widget() const override { return combo_; }
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring Text() const override;
    void SetText(const std::wstring& text) override;
    QComboBox* Combo() const { return combo_; }

private:
    void InsertItem(int at, const QString& text);
    void ShowEditText(const QString& text);
    QComboBox* combo_;
    std::optional<std::wstring> filled_; // as for an edit field
    bool modified_ = false;
    bool settingText_ = false;
};

class DatePickerWindow : public HWND__ {
public:
    DatePickerWindow(const DialogItem& item, ControlHost* dialog);
    QWidget* Widget() const override { return frame_; }
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring Text() const override;
    QDateEdit* DateEdit() const { return edit_; }
    QCheckBox* CheckBox() const { return check_; }

private:
    void NotifyChange();
    QWidget* frame_;
    QCheckBox* check_ = nullptr;
    QDateEdit* edit_;
    bool settingByMessage_ = false;
};

// Focus notifications for a control's widgets: code when it gains the focus, and when it
// loses it, sent to the control's dialog.
void WatchFocus(HWND control, QWidget* widget, WORD gainCode, WORD loseCode);

// Sets the accessible name and description ("id 1005") of a control's widget.
void NameForAssistiveTechnology(HWND control, QWidget* widget, const std::wstring& name);

// Names a control after its label, with the widgets inside it that take the focus; a button
// is named by the label followed by its own text.
void NameByLabel(HWND control, const std::wstring& label);

} // namespace win
