// Inside the window system: the report-view list view over a QTreeWidget.
//
// Each row keeps the device's item state (LVIS_SELECTED, LVIS_FOCUSED). Whenever a state
// changes, by the user or by LVM_SETITEMSTATE, the dialog receives LVN_ITEMCHANGED with the
// row, its old and its new state: first the rows that only lost state, then the others, in row
// order. One user action (a tap, a key) is one change. A double tap on a row, or Enter while a
// row is selected, sends LVN_ITEMACTIVATE. A tap beside the rows clears the selection and
// keeps the focus mark. Filling the list (LVM_INSERTITEMW, LVM_SETITEMTEXTW,
// LVM_DELETEALLITEMS) notifies nothing.
#pragma once

#include "platform/win/controls.h"

#include <QTreeWidget>

#include <unordered_map>
#include <vector>

namespace win {

class ListViewWindow : public HWND__ {
public:
    ListViewWindow(const DialogItem& item, DialogWindow* dialog);
    QWidget* Widget() const override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QTreeWidget* Tree() const;
    // Compares the rows' states with the last known ones and notifies the changes.
    void SyncStates();
    // Sends LVN_ITEMACTIVATE for row.
    void Activate(int row);
    // Puts rows inserted in a run into the widget (done before anything looks at the rows).
    void FlushPendingRows() const;
    int RowHeight() const;

private:
    class Widget_;
    class Delegate;
    UINT CurrentState(QTreeWidgetItem* item) const;
    int RowOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* ItemAt(int row) const;
    int ItemCount() const;
    LRESULT InsertColumn(int index, const LVCOLUMNW* column);
    LRESULT InsertItem(const LVITEMW* item);
    LRESULT SetItemText(int row, const LVITEMW* item);
    LRESULT SetItemState(int row, const LVITEMW* item);
    LRESULT GetItemRect(int row, RECT* rect);
    LRESULT Scroll(int dx, int dy);
    LRESULT GetNextItem(int start, UINT flags);
    void ApplyExtendedStyle(DWORD style);
    void DeleteAll();

    // Before the widget: it may look at them while it is being made.
    DWORD extendedStyle_ = 0;
    std::vector<Qt::Alignment> alignments_;
    std::unordered_map<QTreeWidgetItem*, UINT> known_;
    mutable std::vector<QTreeWidgetItem*> pending_;
    int quiet_ = 0;
    Widget_* tree_;
    Delegate* delegate_;
    const DialogUnits* units_;
};

} // namespace win
