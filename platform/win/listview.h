// Inside the window system: the report-view list view over a QTreeView and a model of its own.
//
// The model holds the rows' texts, or, with LVS_OWNERDATA, only a count (LVM_SETITEMCOUNT):
// the view then asks the dialog for a cell's text with LVN_GETDISPINFOW when it shows the
// cell, so that only rows on screen cost anything.
//
// Each row keeps the device's item state (LVIS_SELECTED, LVIS_FOCUSED). Whenever a state
// changes, by the user or by LVM_SETITEMSTATE, the dialog receives LVN_ITEMCHANGED with the
// row, its old and its new state: first the rows that only lost state, then the others, in row
// order. One user action (a tap, a key) is one change. A double tap on a row, or Enter while a
// row is selected, sends LVN_ITEMACTIVATE. A tap beside the rows clears the selection and
// keeps the focus mark. Filling the list (LVM_INSERTITEMW, LVM_SETITEMTEXTW, LVM_SETITEMCOUNT,
// LVM_DELETEALLITEMS) notifies nothing.
//
// The column headers are buttons unless LVS_NOSORTHEADER: a tap on one, or Ctrl+1 to Ctrl+9 for
// the first to the ninth column on screen, sends LVN_COLUMNCLICK.
// The list does not sort: its dialog orders the rows and shows the arrow (LVM_SETCOLUMNW).
// The find field (LVM_SHOWFINDFIELD) sits inside the list's frame below the rows.
#pragma once

#include "platform/win/column_widths.h"
#include "platform/win/controls.h"

#include <QLineEdit>
#include <QTreeView>

#include <map>
#include <vector>

namespace win {

class ListViewWindow : public HWND__ {
public:
    ListViewWindow(const DialogItem& item, ControlHost* dialog);
    QWidget* Widget() const override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QTreeView* Tree() const;
    // Compares the rows' states with the last known ones and notifies the changes.
    void SyncStates();
    // Sends LVN_ITEMACTIVATE for row.
    void Activate(int row);
    // Puts rows inserted in a run into the view (done before anything looks at the rows).
    void FlushPendingRows() const;
    // Shows the same number of rows anew after they all went (see Model::Clear).
    void ShowRowsAnew() const;
    int RowHeight() const;
    // The cell's text: kept by the list, or asked of the dialog for an owner-data list.
    QString CellText(int row, int column) const;
    // Tells an owner-data list's dialog the rows a paint of area (in the viewport) is about to
    // ask for (LVN_ODCACHEHINT).
    void HintRowsPainted(const QRect& area);
    // The row's rectangle in the viewport, across the columns on screen.
    QRect RowRect(int row) const;
    bool OwnerData() const { return (style & LVS_OWNERDATA) != 0; }
    // The find field; null until it was first shown.
    QLineEdit* FindField() const;
    // The text shown in place of rows, while there are none.
    QString EmptyTextShown() const;
    // The width at which every column shows in full (see column_widths.h).
    int WantedWidth() const { return widths_->WantedWidth(); }
    ColumnWidths& Widths() const { return *widths_; }
    // The dialog's font changed (a zoom): the rows and columns follow it.
    void FollowFont();

private:
    class Widget_;
    class Delegate;
    class Model;
    class FindLine;
    UINT CurrentState(int row) const;
    bool IsRow(int row) const;
    int ItemCount() const;
    LRESULT InsertColumn(int index, const LVCOLUMNW* column);
    LRESULT InsertItem(const LVITEMW* item);
    LRESULT SetItemText(int row, const LVITEMW* item);
    LRESULT SetItemState(int row, const LVITEMW* item);
    void SetRowState(int row, const LVITEMW* item);
    LRESULT GetItemRect(int row, RECT* rect);
    LRESULT Scroll(int dx, int dy);
    LRESULT GetNextItem(int start, UINT flags);
    void ApplyExtendedStyle(DWORD style);
    void DeleteAll();
    void DeleteItem(int row);
    void SetItemCount(int count);
    LRESULT SetColumn(int column, const LVCOLUMNW* info);
    LRESULT GetColumn(int column, LVCOLUMNW* info) const;
    void ShowSortArrow();
    void ColumnClicked(int column);
    LRESULT ShowFindField(bool show, LPCWSTR name);
    LRESULT SetEmptyText(LPCWSTR text);
    void NotifyFindChanged();
    // Row numbers of the known states move with rows inserted or deleted before them.
    void ShiftKnown(int from, int by);

    // Before the widget: it may look at them while it is being made.
    DWORD extendedStyle_ = 0;
    std::vector<Qt::Alignment> alignments_;
    std::map<int, UINT> known_;
    int quiet_ = 0;
    int sortColumn_ = -1; // the column showing the arrow, or none
    bool sortDown_ = false;
    Model* model_;
    Widget_* tree_;
    Delegate* delegate_;
    const DialogUnits* units_;
    FindLine* find_ = nullptr;
    QString emptyText_;
    ColumnWidths* widths_;
};

} // namespace win
