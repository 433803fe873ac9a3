// Inside the window system, beneath the list view: a report list's column widths on a desktop.
//
// The widths the system gives (in the device's pixels, LVM_INSERTCOLUMNW / LVM_SETCOLUMNWIDTH)
// are minimums and proportions: a list wider than its columns spreads the room over all of
// them in proportion, so that the columns end at the list's right edge; a narrower list keeps
// the minimums and scrolls. A column is never laid narrower than its header text, so every
// header reads in full. A column the user drags makes the widths then shown the new minimums
// (the user's layout), spread out again over the room the list has.
#pragma once

#include "platform/win/dialog_units.h"

#include <QObject>

#include <functional>
#include <vector>

class QTreeView;

namespace win {

class ColumnWidths : public QObject {
public:
    ColumnWidths(QTreeView* tree, const DialogUnits* units);

    void Insert(int column, int devicePixels);
    void Set(int column, int devicePixels);
    // The width shown, in the device's pixels.
    int Get(int column) const;
    // The list's width at which every column shows at its minimum with room for a vertical
    // scroll bar: the width the list asks for.
    int WantedWidth() const;
    // Lays the columns out for the list's present width (and font, after a zoom).
    void Lay();

    // The minimums in the device's pixels, and the user's kept ones put back.
    const std::vector<double>& Minimums() const { return minimums_; }
    void Restore(const std::vector<double>& minimums);
    // Told when the user has finished dragging a column (the new minimums are set).
    void OnUserResize(std::function<void()> told) { userResized_ = std::move(told); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double Scale() const; // our pixels per device pixel
    // A column's least width in our pixels: its minimum, and at least its header text.
    int Least(int column) const;
    void TakeUserWidths();

    QTreeView* tree_;
    const DialogUnits* units_;
    QObject* rows_;      // the list's viewport
    QObject* headerRow_; // the header's
    std::vector<double> minimums_;
    bool laying_ = false;
    bool dragged_ = false;
    std::function<void()> userResized_;
};

} // namespace win
