#include "platform/win/column_widths.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace win {
namespace {

constexpr double kDeviceBaseX = 6.0; // 8-point Tahoma's average character width on the device

} // namespace

ColumnWidths::ColumnWidths(QTreeView* tree, const DialogUnits* units)
    : QObject(tree), tree_(tree), units_(units), rows_(tree->viewport()),
      headerRow_(tree->header()->viewport()) {
    rows_->installEventFilter(this);
    headerRow_->installEventFilter(this);
    QObject::connect(tree_->header(), &QHeaderView::sectionResized, this, [this] {
        if (!laying_)
            dragged_ = true; // taken when the drag ends (the button is let go)
    });
}

double ColumnWidths::Scale() const {
    return units_->BaseX() / kDeviceBaseX;
}

void ColumnWidths::Insert(int column, int devicePixels) {
    const auto at = std::min(static_cast<std::size_t>(std::max(0, column)), minimums_.size());
    minimums_.insert(minimums_.begin() + static_cast<std::ptrdiff_t>(at),
                     std::max(0, devicePixels));
    Lay();
}

void ColumnWidths::Set(int column, int devicePixels) {
    if (column < 0 || static_cast<std::size_t>(column) >= minimums_.size())
        return;
    minimums_[static_cast<std::size_t>(column)] = std::max(0, devicePixels);
    Lay();
}

int ColumnWidths::Get(int column) const {
    return static_cast<int>(std::lround(tree_->header()->sectionSize(column) / Scale()));
}

void ColumnWidths::Restore(const std::vector<double>& minimums) {
    if (minimums.size() != minimums_.size())
        return; // kept for another set of columns
    for (std::size_t i = 0; i < minimums.size(); ++i)
        minimums_[i] = std::max(0.0, minimums[i]);
    Lay();
}

int ColumnWidths::Least(int column) const {
    const int given =
        static_cast<int>(std::lround(minimums_[static_cast<std::size_t>(column)] * Scale()));
    if (tree_->isHeaderHidden())
        return given;
    return std::max(given, tree_->header()->sectionSizeHint(column));
}

int ColumnWidths::WantedWidth() const {
    int columns = 0;
    for (int i = 0; i < static_cast<int>(minimums_.size()); ++i)
        columns += Least(i);
    const int frame = 2 * tree_->frameWidth();
    const int scrollBar = tree_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree_);
    return columns + frame + scrollBar;
}

// Each column gets its least width; room beyond their sum is shared out in proportion to
// them, the pixels left by rounding one each from the first column on, so that the columns
// end exactly at the list's right edge and no horizontal scroll bar shows.
void ColumnWidths::Lay() {
    const int count = static_cast<int>(minimums_.size());
    if (count == 0 || laying_)
        return;
    std::vector<int> widths(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        widths[static_cast<std::size_t>(i)] = Least(i);
    const int total = std::accumulate(widths.begin(), widths.end(), 0);
    const int room = tree_->viewport()->width();
    if (total > 0 && room > total) {
        int given = 0;
        for (int& width : widths) {
            width = static_cast<int>(static_cast<long long>(width) * room / total);
            given += width;
        }
        for (int i = 0; given < room; i = (i + 1) % count, ++given)
            ++widths[static_cast<std::size_t>(i)];
    }
    laying_ = true;
    for (int i = 0; i < count; ++i)
        if (tree_->header()->sectionSize(i) != widths[static_cast<std::size_t>(i)])
            tree_->header()->resizeSection(i, widths[static_cast<std::size_t>(i)]);
    laying_ = false;
}

// The widths the user sees after a drag become the minimums: the layout is the user's, and
// room the columns leave is shared out again, as at every later start.
void ColumnWidths::TakeUserWidths() {
    dragged_ = false;
    for (std::size_t i = 0; i < minimums_.size(); ++i)
        minimums_[i] = tree_->header()->sectionSize(static_cast<int>(i)) / Scale();
    Lay();
    if (userResized_)
        userResized_();
}

bool ColumnWidths::eventFilter(QObject* watched, QEvent* event) {
    // The list may be on its way out (its parts are deleted before this): only the two
    // events at hand look at it.
    if (watched == rows_ && event->type() == QEvent::Resize)
        Lay();
    else if (watched == headerRow_ && event->type() == QEvent::MouseButtonRelease && dragged_)
        TakeUserWidths();
    return false;
}

} // namespace win
