#include "platform/win/listview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace win {

// The widget: report view, rows of one height, user actions batched into one state change.
class ListViewWindow::Widget_ : public QTreeWidget {
public:
    Widget_(ListViewWindow* window, QWidget* parent) : QTreeWidget(parent), window_(window) {}

    void EnsureLayout() {
        window_->FlushPendingRows();
        executeDelayedItemsLayout();
        updateGeometries();
    }

    int batch = 0;

protected:
    bool event(QEvent* event) override {
        window_->FlushPendingRows();
        return QTreeWidget::event(event);
    }
    bool viewportEvent(QEvent* event) override {
        window_->FlushPendingRows();
        return QTreeWidget::viewportEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        ++batch;
        if (!itemAt(event->position().toPoint()) && event->button() == Qt::LeftButton)
            clearSelection(); // a tap beside the rows
        else
            QTreeWidget::mousePressEvent(event);
        --batch;
        window_->SyncStates();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        ++batch;
        QTreeWidget::mouseReleaseEvent(event);
        --batch;
        window_->SyncStates();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        ++batch;
        QTreeWidget::mouseMoveEvent(event);
        --batch;
        window_->SyncStates();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTreeWidgetItem* item = itemAt(event->position().toPoint());
        ++batch;
        QTreeWidget::mousePressEvent(event); // a double tap selects like a tap
        --batch;
        window_->SyncStates();
        if (item && event->button() == Qt::LeftButton)
            window_->Activate(indexOfTopLevelItem(item));
    }
    // A list that gets the focus gives it to no row (Qt would mark the first, and the first
    // Down would then select the second): the first arrow key selects the first row.
    void focusInEvent(QFocusEvent* event) override {
        const bool hadCurrent = currentIndex().isValid();
        ++batch;
        QTreeWidget::focusInEvent(event);
        if (!hadCurrent && currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        --batch;
        window_->SyncStates();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            QTreeWidgetItem* item = currentItem();
            if (item && item->isSelected())
                window_->Activate(indexOfTopLevelItem(item));
            event->accept();
            return;
        }
        ++batch;
        QTreeWidget::keyPressEvent(event);
        --batch;
        window_->SyncStates();
    }

private:
    ListViewWindow* window_;
};

// Column alignment without a per-item cost, and one row height for all rows.
class ListViewWindow::Delegate : public QStyledItemDelegate {
public:
    Delegate(const std::vector<Qt::Alignment>* alignments, QObject* parent)
        : QStyledItemDelegate(parent), alignments_(alignments) {}

    int rowHeight = 16;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto column = static_cast<std::size_t>(index.column());
        const Qt::Alignment horizontal =
            column < alignments_->size() ? (*alignments_)[column] : Qt::AlignLeft;
        option->displayAlignment = horizontal | Qt::AlignVCenter;
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight);
    }

private:
    const std::vector<Qt::Alignment>* alignments_;
};

ListViewWindow::ListViewWindow(const DialogItem& item, DialogWindow* dialog)
    : HWND__(WC_LISTVIEWW, dialog, item.id, item.style, item.exStyle),
      tree_(new Widget_(this, dialog->Widget())), delegate_(new Delegate(&alignments_, tree_)),
      units_(&dialog->Units()) {
    tree_->setGeometry(dialog->Units().Rect(item.x, item.y, item.cx, item.cy));
    tree_->setFont(dialog->Font());
    tree_->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    tree_->setColumnCount(0);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setIndentation(0);
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setSelectionMode((item.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                         : QAbstractItemView::ExtendedSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree_->setSortingEnabled(false);
    tree_->setTextElideMode(Qt::ElideRight);
    tree_->setHeaderHidden((item.style & LVS_NOCOLUMNHEADER) != 0);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionsClickable(false);
    tree_->header()->setSectionsMovable(false);
    tree_->header()->setFont(dialog->Font());
    if (!(item.style & WS_BORDER))
        tree_->setFrameShape(QFrame::NoFrame);
    delegate_->rowHeight = QFontMetrics(dialog->Font()).height() + 4;
    tree_->setItemDelegate(delegate_);
    if (item.style & WS_DISABLED)
        tree_->setEnabled(false);
    if (!(item.style & WS_VISIBLE))
        tree_->hide();

    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, tree_,
                     [this] {
                         if (tree_->batch == 0)
                             SyncStates();
                     });
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, tree_, [this] {
        if (tree_->batch == 0)
            SyncStates();
    });
    AttachTo(tree_);
}

QWidget* ListViewWindow::Widget() const {
    return tree_;
}

QTreeWidget* ListViewWindow::Tree() const {
    return tree_;
}

int ListViewWindow::RowHeight() const {
    return delegate_->rowHeight;
}

void ListViewWindow::FlushPendingRows() const {
    if (pending_.empty())
        return;
    QList<QTreeWidgetItem*> rows(pending_.begin(), pending_.end());
    pending_.clear();
    tree_->addTopLevelItems(rows);
}

int ListViewWindow::ItemCount() const {
    return tree_->topLevelItemCount() + static_cast<int>(pending_.size());
}

QTreeWidgetItem* ListViewWindow::ItemAt(int row) const {
    const int attached = tree_->topLevelItemCount();
    if (row < 0 || row >= ItemCount())
        return nullptr;
    if (row < attached)
        return tree_->topLevelItem(row);
    return pending_[static_cast<std::size_t>(row - attached)];
}

int ListViewWindow::RowOf(QTreeWidgetItem* item) const {
    FlushPendingRows();
    return tree_->indexOfTopLevelItem(item);
}

UINT ListViewWindow::CurrentState(QTreeWidgetItem* item) const {
    UINT state = 0;
    if (item->isSelected())
        state |= LVIS_SELECTED;
    if (tree_->currentItem() == item)
        state |= LVIS_FOCUSED;
    return state;
}

void ListViewWindow::SyncStates() {
    if (quiet_ || !alive)
        return;
    FlushPendingRows();
    std::unordered_map<QTreeWidgetItem*, UINT> now;
    for (QTreeWidgetItem* item : tree_->selectedItems())
        now[item] |= LVIS_SELECTED;
    if (QTreeWidgetItem* current = tree_->currentItem())
        now[current] |= LVIS_FOCUSED;

    struct Change {
        int row;
        UINT oldState;
        UINT newState;
    };
    std::vector<Change> changes;
    for (const auto& [item, oldState] : known_) {
        const auto found = now.find(item);
        const UINT newState = found == now.end() ? 0 : found->second;
        if (newState != oldState)
            changes.push_back({RowOf(item), oldState, newState});
    }
    for (const auto& [item, newState] : now)
        if (!known_.count(item))
            changes.push_back({RowOf(item), 0, newState});
    known_ = std::move(now);
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        const bool aLoss = (a.newState & ~a.oldState) == 0;
        const bool bLoss = (b.newState & ~b.oldState) == 0;
        if (aLoss != bLoss)
            return aLoss;
        return a.row < b.row;
    });
    for (const Change& change : changes) {
        if (!IsLive(this))
            return;
        NMLISTVIEW notice{};
        notice.iItem = change.row;
        notice.iSubItem = 0;
        notice.uNewState = change.newState;
        notice.uOldState = change.oldState;
        notice.uChanged = LVIF_STATE;
        if (QTreeWidgetItem* item = ItemAt(change.row))
            notice.lParam = item->data(0, Qt::UserRole).value<qlonglong>();
        NotifyParent(&notice.hdr, LVN_ITEMCHANGED);
    }
}

void ListViewWindow::Activate(int row) {
    if (row < 0)
        return;
    NMITEMACTIVATE notice{};
    notice.iItem = row;
    notice.iSubItem = 0;
    notice.uNewState = ItemAt(row) ? CurrentState(ItemAt(row)) : 0;
    notice.uOldState = notice.uNewState;
    NotifyParent(&notice.hdr, LVN_ITEMACTIVATE);
}

LRESULT ListViewWindow::InsertColumn(int index, const LVCOLUMNW* column) {
    if (!column || index < 0)
        return -1;
    FlushPendingRows();
    const int count = tree_->columnCount();
    const int at = std::min(index, count);
    tree_->setColumnCount(count + 1);
    QTreeWidgetItem* header = tree_->headerItem();
    // Move what stands right of the new column one place on.
    for (int c = count; c > at; --c) {
        header->setText(c, header->text(c - 1));
        for (int row = 0; row < tree_->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = tree_->topLevelItem(row);
            item->setText(c, item->text(c - 1));
        }
        tree_->header()->resizeSection(c, tree_->header()->sectionSize(c - 1));
    }
    for (int row = 0; row < tree_->topLevelItemCount(); ++row)
        tree_->topLevelItem(row)->setText(at, QString());
    Qt::Alignment alignment = Qt::AlignLeft;
    if ((column->mask & LVCF_FMT) && at > 0) { // the first column is always left-aligned
        if ((column->fmt & 0x3) == LVCFMT_RIGHT)
            alignment = Qt::AlignRight;
        else if ((column->fmt & 0x3) == LVCFMT_CENTER)
            alignment = Qt::AlignHCenter;
    }
    alignments_.insert(alignments_.begin() + at, alignment);
    header->setText(at, (column->mask & LVCF_TEXT) ? ToQString(column->pszText) : QString());
    header->setTextAlignment(at, alignment | Qt::AlignVCenter);
    const int width = (column->mask & LVCF_WIDTH) ? column->cx : 50;
    tree_->header()->resizeSection(at, units_->DevicePixels(std::max(0, width)));
    return at;
}

LRESULT ListViewWindow::InsertItem(const LVITEMW* item) {
    if (!item || item->iSubItem != 0)
        return -1;
    const int count = ItemCount();
    const int at = item->iItem < 0 || item->iItem > count ? count : item->iItem;
    auto* row = new QTreeWidgetItem;
    if ((item->mask & LVIF_TEXT) && item->pszText)
        row->setText(0, QString::fromWCharArray(item->pszText));
    if (item->mask & LVIF_PARAM)
        row->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(item->lParam));
    if (at == count && !(item->mask & LVIF_STATE)) {
        // Rows added at the end in a run reach the widget together.
        if (pending_.empty())
            QTimer::singleShot(0, tree_, [this] { FlushPendingRows(); });
        pending_.push_back(row);
        return at;
    }
    FlushPendingRows();
    ++quiet_;
    tree_->insertTopLevelItem(at, row);
    --quiet_;
    if (item->mask & LVIF_STATE)
        SetItemState(at, item);
    return at;
}

LRESULT ListViewWindow::SetItemText(int row, const LVITEMW* item) {
    QTreeWidgetItem* target = ItemAt(row);
    if (!item || !target || item->iSubItem < 0 ||
        item->iSubItem >= std::max(1, tree_->columnCount()))
        return FALSE;
    target->setText(item->iSubItem,
                    item->pszText ? QString::fromWCharArray(item->pszText) : QString());
    return TRUE;
}

LRESULT ListViewWindow::SetItemState(int row, const LVITEMW* item) {
    if (!item)
        return FALSE;
    FlushPendingRows();
    std::vector<QTreeWidgetItem*> targets;
    if (row == -1)
        for (int i = 0; i < tree_->topLevelItemCount(); ++i)
            targets.push_back(tree_->topLevelItem(i));
    else if (QTreeWidgetItem* target = ItemAt(row))
        targets.push_back(target);
    else
        return FALSE;
    ++tree_->batch;
    // Item states never scroll the view (the widget would bring its current row into view).
    const int top = tree_->verticalScrollBar()->value();
    QItemSelectionModel* selection = tree_->selectionModel();
    for (QTreeWidgetItem* target : targets) {
        const QModelIndex index = tree_->indexFromItem(target);
        if (item->stateMask & LVIS_SELECTED) {
            const bool select = (item->state & LVIS_SELECTED) != 0;
            if (select != target->isSelected()) {
                const bool single = (style & LVS_SINGLESEL) != 0;
                selection->select(index, (select ? (single ? QItemSelectionModel::ClearAndSelect
                                                           : QItemSelectionModel::Select)
                                                 : QItemSelectionModel::Deselect) |
                                             QItemSelectionModel::Rows);
            }
        }
        if (item->stateMask & LVIS_FOCUSED) {
            const bool focus = (item->state & LVIS_FOCUSED) != 0;
            if (focus)
                selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            else if (tree_->currentItem() == target)
                selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
    }
    tree_->verticalScrollBar()->setValue(top);
    --tree_->batch;
    SyncStates();
    return TRUE;
}

LRESULT ListViewWindow::GetItemRect(int row, RECT* rect) {
    QTreeWidgetItem* item = ItemAt(row);
    if (!rect || !item)
        return FALSE;
    tree_->EnsureLayout();
    const LONG code = rect->left;
    QRect area = tree_->visualItemRect(item);
    if (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS) {
        const int left = -tree_->header()->offset();
        area.setLeft(left);
        area.setRight(left + std::max(tree_->header()->length(), 1) - 1);
    }
    const QPoint origin = tree_->viewport()->geometry().topLeft();
    area.translate(origin);
    *rect = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return TRUE;
}

LRESULT ListViewWindow::Scroll(int dx, int dy) {
    tree_->EnsureLayout();
    const int height = RowHeight();
    const int rows = static_cast<int>(std::lround(static_cast<double>(dy) / height));
    QScrollBar* vertical = tree_->verticalScrollBar();
    vertical->setValue(vertical->value() + rows);
    QScrollBar* horizontal = tree_->horizontalScrollBar();
    horizontal->setValue(horizontal->value() + dx);
    return TRUE;
}

LRESULT ListViewWindow::GetNextItem(int start, UINT flags) {
    FlushPendingRows();
    const int count = ItemCount();
    if (flags & LVNI_FOCUSED) {
        QTreeWidgetItem* current = tree_->currentItem();
        const int row = current ? RowOf(current) : -1;
        return row > start && (!(flags & LVNI_SELECTED) || current->isSelected()) ? row : -1;
    }
    for (int row = start + 1; row < count; ++row)
        if (!(flags & LVNI_SELECTED) || ItemAt(row)->isSelected())
            return row;
    return -1;
}

void ListViewWindow::ApplyExtendedStyle(DWORD extended) {
    extendedStyle_ = extended;
    tree_->header()->setSectionsMovable((extended & LVS_EX_HEADERDRAGDROP) != 0);
}

void ListViewWindow::DeleteAll() {
    ++quiet_;
    for (QTreeWidgetItem* row : pending_)
        delete row;
    pending_.clear();
    tree_->clear();
    known_.clear();
    --quiet_;
}

LRESULT ListViewWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const int row = static_cast<int>(static_cast<LONG_PTR>(wParam));
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    switch (message) {
    case LVM_INSERTCOLUMNW:
        return InsertColumn(row, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        if (row < 0 || row >= tree_->columnCount())
            return FALSE;
        return FALSE; // columns are only ever added
    case LVM_SETCOLUMNWIDTH:
        if (row < 0 || row >= tree_->columnCount())
            return FALSE;
        tree_->header()->resizeSection(row, units_->DevicePixels(static_cast<int>(lParam)));
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        if (row < 0 || row >= tree_->columnCount())
            return 0;
        return tree_->header()->sectionSize(row) * 6 / std::max(1, units_->BaseX());
    case LVM_INSERTITEMW:
        return InsertItem(item);
    case LVM_SETITEMTEXTW:
        return SetItemText(row, item);
    case LVM_GETITEMTEXTW: {
        QTreeWidgetItem* target = ItemAt(row);
        if (!item || !target || !item->pszText || item->cchTextMax <= 0)
            return 0;
        return CopyText(FromQString(target->text(item->iSubItem)), item->pszText,
                        static_cast<WPARAM>(item->cchTextMax));
    }
    case LVM_SETITEMW:
        if (!item)
            return FALSE;
        if (item->mask & LVIF_TEXT)
            SetItemText(item->iItem, item);
        if ((item->mask & LVIF_PARAM) && ItemAt(item->iItem))
            ItemAt(item->iItem)
                ->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(item->lParam));
        if (item->mask & LVIF_STATE)
            SetItemState(item->iItem, item);
        return ItemAt(item->iItem) ? TRUE : FALSE;
    case LVM_GETITEMW: {
        QTreeWidgetItem* target = item ? ItemAt(item->iItem) : nullptr;
        if (!target)
            return FALSE;
        if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0)
            CopyText(FromQString(target->text(item->iSubItem)), item->pszText,
                     static_cast<WPARAM>(item->cchTextMax));
        if (item->mask & LVIF_STATE)
            item->state = CurrentState(target) & item->stateMask;
        if (item->mask & LVIF_PARAM)
            item->lParam = static_cast<LPARAM>(target->data(0, Qt::UserRole).value<qlonglong>());
        return TRUE;
    }
    case LVM_DELETEALLITEMS:
        DeleteAll();
        return TRUE;
    case LVM_DELETEITEM: {
        FlushPendingRows();
        QTreeWidgetItem* target = ItemAt(row);
        if (!target)
            return FALSE;
        ++quiet_;
        known_.erase(target);
        delete tree_->takeTopLevelItem(row);
        --quiet_;
        return TRUE;
    }
    case LVM_GETITEMCOUNT:
        return ItemCount();
    case LVM_SETITEMSTATE:
        return SetItemState(row, item);
    case LVM_GETITEMSTATE: {
        FlushPendingRows();
        QTreeWidgetItem* target = ItemAt(row);
        return target ? (CurrentState(target) & static_cast<UINT>(lParam)) : 0;
    }
    case LVM_GETSELECTEDCOUNT:
        FlushPendingRows();
        return tree_->selectionModel()->selectedRows().size();
    case LVM_GETNEXTITEM:
        return GetNextItem(row, static_cast<UINT>(lParam));
    case LVM_GETITEMRECT:
        return GetItemRect(row, reinterpret_cast<RECT*>(lParam));
    case LVM_GETCOUNTPERPAGE:
        tree_->EnsureLayout();
        return std::max(0, tree_->viewport()->height() / RowHeight());
    case LVM_GETTOPINDEX:
        tree_->EnsureLayout();
        return tree_->verticalScrollBar()->value();
    case LVM_SCROLL:
        return Scroll(static_cast<int>(static_cast<LONG_PTR>(wParam)), static_cast<int>(lParam));
    case LVM_ENSUREVISIBLE:
        if (!ItemAt(row))
            return FALSE;
        tree_->EnsureLayout();
        tree_->scrollToItem(ItemAt(row));
        return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD previous = extendedStyle_;
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        ApplyExtendedStyle((extendedStyle_ & ~mask) | (static_cast<DWORD>(lParam) & mask));
        return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return extendedStyle_;
    default:
        return HWND__::ClassProc(message, wParam, lParam);
    }
}

} // namespace win
