/*
 * Implements a report-style list control over a QTreeView: window messages enter at ClassProc and
 * become changes of a table model, the tree's selection and the column widths, while user actions
 * leave as notifications to the parent. Appended rows, and the emptying of an owner-data list,
 * wait in the model until a flush, so code that needs indexes, selection or positions flushes
 * first. SyncStates compares the view's selection and focus with known_, the states last told, and
 * sends one notification per changed row. Two counters hold it back: batch gathers several view
 * signals into one comparison, and quiet_ silences the list's own inserts and removals.
 */
#include "platform/win/listview.h"

#include "platform/win/desktop.h"
#include "platform/win/window_preferences.h"

#include <QAbstractTableModel>
#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace win {

// The rows: their texts and parameters, or, for an owner-data list, only their number. Rows
// appended in a run wait until the view needs them and then reach it together.
class ListViewWindow::Model : public QAbstractTableModel {
public:
    // A row may hold fewer texts than there are columns: Text answers an empty string for the
    // missing ones, and SetText lengthens the row when a later column is written.
    struct Row {
        std::vector<QString> texts;
        qlonglong param = 0;
    };

    explicit Model(const ListViewWindow* window) : window_(window) {}

    // Answers the rows the view has been told of, not Total(): a Qt model may change its count
    // only between the begin and end calls, so pending rows stay out of this number until Flush
    // announces them.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : shown_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(headers_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return QVariant();
        return window_->CellText(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 ||
            section >= static_cast<int>(headers_.size()))
            return QVariant();
        const auto at = static_cast<std::size_t>(section);
        if (role == Qt::DisplayRole)
            return headers_[at].text;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(headers_[at].alignment | Qt::AlignVCenter);
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    // The number of rows as the dialog sees it, pending ones included. It can differ from shown_
    // until the next Flush.
    int Total() const { return owned_ ? count_ : static_cast<int>(rows_.size()); }
    bool HasPending() const { return rowsGone_ || shown_ < Total(); }
    // Brings the view up to Total() rows. With 5 rows shown, an owner-data list cleared and
    // refilled to 5 only has its rows shown anew; refilled to 7, it is reset to none and then gets
    // rows 0 to 6 in one insertion. Without a clear, only the rows from shown_ on are announced.
    void Flush() {
        if (rowsGone_) {
            // Lowered before the view is told anything, because the view's reactions can come back
            // into Flush and must not handle the same clear twice.
            rowsGone_ = false;
            if (count_ == shown_) {
                window_->ShowRowsAnew();
                return;
            }
            beginResetModel();
            shown_ = 0;
            endResetModel();
        }
        if (!HasPending())
            return;
        beginInsertRows(QModelIndex(), shown_, Total() - 1);
        shown_ = Total();
        endInsertRows();
    }
    // Sends no signal: the row counts in Total() at once, but the view has no index for it until
    // Flush.
    void Append(Row row) { rows_.push_back(std::move(row)); }
    // The flush comes first so that shown_ equals the number of rows. Only then is the position
    // also the view's position, and raising shown_ by one keeps the two equal.
    void Insert(int at, Row row) {
        Flush();
        beginInsertRows(QModelIndex(), at, at);
        rows_.insert(rows_.begin() + at, std::move(row));
        ++shown_;
        endInsertRows();
    }
    void Remove(int row) {
        // Pending changes are settled first, so the row number means the same to the model and to
        // the view.
        Flush();
        beginRemoveRows(QModelIndex(), row, row);
        if (!owned_)
            rows_.erase(rows_.begin() + row);
        else
            --count_;
        --shown_;
        endRemoveRows();
    }
    // An owner-data list's rows go at once; the view learns of it when it next needs its rows.
    // Refilled with as many rows by then, as a refill mostly is, the view keeps its rows and
    // shows them anew as after a reset, without laying out every row again (see ShowRowsAnew).
    void Clear() {
        // shown_ keeps its old value here on purpose: Flush compares it with the new count to tell
        // a refill of the same size from a real change.
        if (owned_ && shown_ > 0) {
            rowsGone_ = true;
            count_ = 0;
            return;
        }
        rowsGone_ = false;
        beginResetModel();
        rows_.clear();
        count_ = 0;
        shown_ = 0;
        endResetModel();
    }
    // An owner-data list's number of rows; rows below the new number keep their states.
    void SetCount(int count) {
        owned_ = true;
        // After a clear only the number is noted. The view still has the old rows, and Flush
        // decides between showing them anew and a reset.
        if (rowsGone_) {
            count_ = count;
            return;
        }
        // An equal count falls through both branches, so the view hears nothing and its rows keep
        // their states.
        if (count > shown_) {
            beginInsertRows(QModelIndex(), shown_, count - 1);
            count_ = shown_ = count;
            endInsertRows();
        } else if (count < shown_) {
            beginRemoveRows(QModelIndex(), count, shown_ - 1);
            count_ = shown_ = count;
            endRemoveRows();
        }
    }
    // Rows long enough to have a text at this place get an empty one there, which moves their
    // later texts along with their columns. With texts a, b, a column put in at 1 gives a, empty,
    // b; one put in at 2 leaves the row as it is, since a missing text reads as empty.
    void InsertColumn(int at, const QString& text, Qt::Alignment alignment) {
        beginInsertColumns(QModelIndex(), at, at);
        headers_.insert(headers_.begin() + at, Header{text, alignment});
        for (Row& row : rows_)
            if (static_cast<int>(row.texts.size()) > at)
                row.texts.insert(row.texts.begin() + at, QString());
        endInsertColumns();
    }
    void SetHeaderText(int column, const QString& text) {
        headers_[static_cast<std::size_t>(column)].text = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    // The row must exist in rows_, which is empty for an owner-data list; CellText checks both
    // before it calls. The column may be out of range and then gives an empty string.
    QString Text(int row, int column) const {
        const std::vector<QString>& texts = rows_[static_cast<std::size_t>(row)].texts;
        return column >= 0 && column < static_cast<int>(texts.size())
                   ? texts[static_cast<std::size_t>(column)]
                   : QString();
    }
    void SetText(int row, int column, QString text) {
        std::vector<QString>& texts = rows_[static_cast<std::size_t>(row)].texts;
        if (static_cast<int>(texts.size()) <= column)
            texts.resize(static_cast<std::size_t>(column) + 1);
        texts[static_cast<std::size_t>(column)] = std::move(text);
        // The view has no index for a pending row, and it will read the new text when the row is
        // announced.
        if (row < shown_)
            emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
    }
    qlonglong Param(int row) const {
        return owned_ ? 0 : rows_[static_cast<std::size_t>(row)].param;
    }
    void SetParam(int row, qlonglong param) {
        if (!owned_)
            rows_[static_cast<std::size_t>(row)].param = param;
    }

private:
    struct Header {
        QString text;
        Qt::Alignment alignment;
    };
    const ListViewWindow* window_;
    std::vector<Header> headers_;
    std::vector<Row> rows_;
    bool owned_ = false; // owner data: count_ rows, texts from the dialog
    // Used for owner data only. It stays 0 in a list that keeps its rows, whose number is the size
    // of rows_.
    int count_ = 0;
    int shown_ = 0;         // rows the view knows of
    bool rowsGone_ = false; // the owner-data rows went since the view last knew of them
};

// The widget: report view, rows of one height, user actions batched into one state change.
class ListViewWindow::Widget_ : public QTreeView {
public:
    Widget_(ListViewWindow* window, QWidget* parent) : QTreeView(parent), window_(window) {}

    // Makes positions and scroll values true before they are read: pending rows reach the view,
    // the layout Qt put off is done, and then the scroll bars get their ranges. Reading earlier
    // would answer for the old rows.
    void EnsureLayout() {
        window_->FlushPendingRows();
        executeDelayedItemsLayout();
        updateGeometries();
    }
    void Relayout() { updateGeometries(); }

    // Above zero while a handler or SetItemState changes the view. The selection signals then skip
    // SyncStates, and whoever raised the counter calls it once after lowering it, so a click that
    // moves both selection and focus is told as one change for each row.
    int batch = 0;

protected:
    // Events are where the view next needs its rows, so pending ones are handed over before the
    // tree acts on an event. viewportEvent does the same for the events of the row area.
    bool event(QEvent* event) override {
        window_->FlushPendingRows();
        return QTreeView::event(event);
    }
    // The tree puts its header above the rows; a shown find field takes a line below them.
    // The margin's change lays the view out again at once, which lands here again and settles
    // on the same margins.
    void updateGeometries() override {
        QTreeView::updateGeometries();
        QLineEdit* find = window_->FindField();
        // With the field hidden the margins stay as the tree has just set them, which gives its
        // line back to the rows.
        if (!find || find->isHidden())
            return;
        // The margins are written only when the bottom one differs. This ends the recursion, since
        // setting them brings another call of this method.
        const int height = find->sizeHint().height();
        QMargins margins = viewportMargins();
        if (margins.bottom() != height) {
            margins.setBottom(height);
            setViewportMargins(margins);
        }
        PlaceFindField();
    }
    // The field is the list's sibling (see ShowFindField), laid over the line kept for it.
    void PlaceFindField() {
        QLineEdit* find = window_->FindField();
        if (!find || find->isHidden())
            return;
        const QRect rows = viewport()->geometry();
        // The viewport's rectangle is in the list's coordinates and the field's place in those of
        // their common parent, hence the mapping. QRect's bottom is the last row of pixels inside,
        // so the line starts one below it.
        const QPoint at = mapTo(find->parentWidget(), QPoint(rows.left(), rows.bottom() + 1));
        find->setGeometry(at.x(), at.y(), rows.width(), viewportMargins().bottom());
    }
    void moveEvent(QMoveEvent* event) override {
        QTreeView::moveEvent(event);
        PlaceFindField();
    }
    // A list without rows may say why, in the middle of its empty space.
    void paintEvent(QPaintEvent* event) override {
        // The hint goes out before the tree paints, so an owner-data dialog can fetch the whole
        // range before it is asked for the cells one by one.
        window_->HintRowsPainted(event->rect());
        QTreeView::paintEvent(event);
        const QString empty = window_->EmptyTextShown();
        if (empty.isEmpty())
            return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, empty);
    }
    bool viewportEvent(QEvent* event) override {
        window_->FlushPendingRows();
        return QTreeView::viewportEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        ++batch;
        if (!indexAt(event->position().toPoint()).isValid() && event->button() == Qt::LeftButton)
            clearSelection(); // a tap beside the rows
        else
            QTreeView::mousePressEvent(event);
        --batch;
        window_->SyncStates();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        ++batch;
        QTreeView::mouseReleaseEvent(event);
        --batch;
        window_->SyncStates();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        ++batch;
        QTreeView::mouseMoveEvent(event);
        --batch;
        window_->SyncStates();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // The row is taken before the press is handled, as the notifications sent by SyncStates
        // may let the dialog change its rows. Activate copes with a row that has gone by then and
        // reports no state for it.
        const QModelIndex index = indexAt(event->position().toPoint());
        ++batch;
        QTreeView::mousePressEvent(event); // a double tap selects like a tap
        --batch;
        window_->SyncStates();
        if (index.isValid() && event->button() == Qt::LeftButton)
            window_->Activate(index.row());
    }
    // A list that gets the focus gives it to no row (Qt would mark the first, and the first
    // Down would then select the second): the first arrow key selects the first row.
    void focusInEvent(QFocusEvent* event) override {
        // Remembers whether a row was current before Qt handles the focus, so that only a current
        // row Qt chose itself is taken away again. NoUpdate leaves the selection as it is.
        const bool hadCurrent = currentIndex().isValid();
        ++batch;
        QTreeView::focusInEvent(event);
        if (!hadCurrent && currentIndex().isValid())
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        --batch;
        window_->SyncStates();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            const QModelIndex current = currentIndex();
            // A row that is current but not selected is not activated. The key is accepted either
            // way, so it does not travel on to the parent widget.
            if (current.isValid() && selectionModel()->isSelected(current.siblingAtColumn(0)))
                window_->Activate(current.row());
            event->accept();
            return;
        }
        if (ListKeyPressesButton(this, event)) {
            event->accept();
            return;
        }
        // Ctrl+1 to Ctrl+9: a tap on the header of the column shown in that place.
        if (event->modifiers() == Qt::ControlModifier && event->key() >= Qt::Key_1 &&
            event->key() <= Qt::Key_9 && header()->sectionsClickable() && !isHeaderHidden()) {
            // The digit counts columns as they stand on screen, which can differ from the model's
            // order once they have been dragged. Ctrl+2 is place 1, and logicalIndex turns that
            // into the column number the dialog knows. A digit beyond the last column is
            // swallowed.
            const int place = event->key() - Qt::Key_1;
            event->accept();
            if (place < header()->count())
                window_->ColumnClicked(header()->logicalIndex(place));
            return;
        }
        ++batch;
        QTreeView::keyPressEvent(event);
        --batch;
        window_->SyncStates();
    }

    // Typing finds the row whose text begins with what was typed; an owner-data list would
    // have to ask its dialog for the text of every row to find one, so it finds none.
    void keyboardSearch(const QString& search) override {
        if (!window_->OwnerData())
            QTreeView::keyboardSearch(search);
    }

private:
    ListViewWindow* window_;
};

// The find field: what the user types reaches the dialog; Escape empties and hides it and
// gives the rows the focus, as do Return and Down without emptying it (the first row is chosen
// when none is).
class ListViewWindow::FindLine : public QLineEdit {
public:
    FindLine(ListViewWindow* window, QWidget* parent) : QLineEdit(parent), window_(window) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && event->key() == Qt::Key_Escape) {
            event->accept();
            clear(); // told as a change when there was text
            // Clearing the text notifies the dialog, which may destroy the list in answer, so the
            // list is checked before it is used again.
            if (IsLive(window_))
                window_->ShowFindField(false, nullptr);
            return;
        }
        if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                      event->key() == Qt::Key_Down)) {
            event->accept();
            window_->Tree()->setFocus(Qt::TabFocusReason);
            // Choosing the first row goes through SetItemState, so the dialog is notified just as
            // when it sets the state itself. With a row already selected, only the focus moves.
            if (window_->ItemCount() > 0 &&
                window_->Tree()->selectionModel()->selectedRows().isEmpty()) {
                LVITEMW item{};
                item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
                window_->SetItemState(0, &item);
            }
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    ListViewWindow* window_;
};

// Column alignment without a per-item cost, and one row height for all rows.
class ListViewWindow::Delegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the list's alignments, not a copy: columns inserted later take effect
    // without telling the delegate, and the vector must outlive it.
    Delegate(const std::vector<Qt::Alignment>* alignments, QObject* parent)
        : QStyledItemDelegate(parent), alignments_(alignments) {}

    int rowHeight = 16;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto column = static_cast<std::size_t>(index.column());
        // A column without an entry yet is drawn left-aligned, so the lookup stays in range
        // whatever the view draws while columns are being added.
        const Qt::Alignment horizontal =
            column < alignments_->size() ? (*alignments_)[column] : Qt::AlignLeft;
        option->displayAlignment = horizontal | Qt::AlignVCenter;
    }
    // The columns have the widths they were given, so only the height counts; the text is not
    // asked for (an owner-data list would ask its dialog for every row laid out).
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), rowHeight);
    }

private:
    const std::vector<Qt::Alignment>* alignments_;
};

// Makes the tree from the template item's place and styles. Model, delegate and tree share one
// lifetime: the tree is the Qt parent of the other two and deletes them with itself. Window styles
// become Qt settings once, here.
ListViewWindow::ListViewWindow(const DialogItem& item, ControlHost* dialog)
    : HWND__(WC_LISTVIEWW, dialog->Handle(), item.id, item.style, item.exStyle),
      model_(new Model(this)), tree_(new Widget_(this, dialog->Widget())),
      delegate_(new Delegate(&alignments_, tree_)), units_(&dialog->Units()),
      widths_(new ColumnWidths(tree_, units_)) {
    model_->setParent(tree_);
    tree_->setModel(model_);
    tree_->setGeometry(dialog->Units().Rect(item.x, item.y, item.cx, item.cy));
    tree_->setFont(dialog->Font());
    tree_->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setIndentation(0);
    // Lets Qt take one row's height for all rows instead of measuring each. This holds because the
    // delegate answers the same height for every index.
    tree_->setUniformRowHeights(true);
    tree_->setAllColumnsShowFocus(true);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setSelectionMode((item.style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                         : QAbstractItemView::ExtendedSelection);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Vertical scrolling by item makes the scroll bar's value the number of the top row.
    // LVM_GETTOPINDEX and Scroll rely on this; by pixel, both would be wrong. Horizontally the
    // value is in pixels.
    tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree_->setSortingEnabled(false);
    tree_->setTextElideMode(Qt::ElideRight);
    tree_->setHeaderHidden((item.style & LVS_NOCOLUMNHEADER) != 0);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionsClickable(!(item.style & LVS_NOSORTHEADER));
    tree_->header()->setSectionsMovable(false);
    tree_->header()->setFont(dialog->Font());
    if (!(item.style & WS_BORDER))
        tree_->setFrameShape(QFrame::NoFrame);
    // The font's height plus 4 pixels. FollowFont uses the same sum, and the two must agree or
    // rows would change height at a zoom that changes nothing.
    delegate_->rowHeight = QFontMetrics(dialog->Font()).height() + 4;
    tree_->setItemDelegate(delegate_);
    if (item.style & WS_DISABLED)
        tree_->setEnabled(false);
    if (!(item.style & WS_VISIBLE))
        tree_->hide();

    // Widths are kept under the parent's caption and this control's id, the same pair InsertColumn
    // looks them up by. The parent is checked because the call comes later, from the user's drag.
    widths_->OnUserResize([this] {
        if (IsLive(parent))
            KeepColumnWidths(ToQString(parent->Text()), id, widths_->Minimums());
    });
    // Catches selection changes made outside a batch. Inside one, the code that raised the counter
    // does the comparison itself.
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, tree_,
                     [this] {
                         if (tree_->batch == 0)
                             SyncStates();
                     });
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, tree_, [this] {
        if (tree_->batch == 0)
            SyncStates();
    });
    QObject::connect(tree_->header(), &QHeaderView::sectionClicked, tree_,
                     [this](int column) { ColumnClicked(column); });
    AttachTo(tree_);
}

// The tree must already have its new font. The height is set before the rows are laid out, since
// the layout asks the delegate for it, and the column widths follow last.
void ListViewWindow::FollowFont() {
    delegate_->rowHeight = QFontMetrics(tree_->font()).height() + 4;
    tree_->doItemsLayout();
    widths_->Lay();
}

QWidget* ListViewWindow::Widget() const {
    return tree_;
}

QTreeView* ListViewWindow::Tree() const {
    return tree_;
}

QLineEdit* ListViewWindow::FindField() const {
    return find_;
}

int ListViewWindow::RowHeight() const {
    return delegate_->rowHeight;
}

void ListViewWindow::FlushPendingRows() const {
    model_->Flush();
}

// What a reset of its rows does to the view, but laying them out: no selection and no current
// row (without a signal, as a reset clears them), the rows where they were, every row drawn
// anew, and a screen reader told the rows were reset.
void ListViewWindow::ShowRowsAnew() const {
    // The dialog hears nothing of the states lost here. They were already dropped from known_ when
    // DeleteAll ran, so the next SyncStates finds both sides empty.
    tree_->selectionModel()->reset();
    tree_->viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(tree_, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
}

// Answers from the model, or asks the dialog by LVN_GETDISPINFOW for an owner-data list. A row out
// of range, or a list no longer alive, gives an empty string without asking.
QString ListViewWindow::CellText(int row, int column) const {
    if (!IsRow(row))
        return QString();
    if (!OwnerData())
        return model_->Text(row, column);
    if (!alive)
        return QString();
    // The dialog may write into this buffer or point pszText at a string of its own, so the answer
    // is read through pszText. The buffer starts zeroed, which makes a dialog that does nothing
    // answer an empty text, and the text is copied before the buffer goes.
    WCHAR buffer[1024] = {};
    NMLVDISPINFOW info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    info.item.pszText = buffer;
    info.item.cchTextMax = static_cast<int>(std::size(buffer));
    const_cast<ListViewWindow*>(this)->NotifyParent(&info.hdr, LVN_GETDISPINFOW);
    return info.item.pszText ? QString::fromWCharArray(info.item.pszText) : QString();
}

// Tells the dialog which rows a repaint covers. With three rows of 20 pixels and an area from 0 to
// 99, the top edge finds row 0 and the bottom edge finds none, so the range ends at the last row,
// 2.
void ListViewWindow::HintRowsPainted(const QRect& area) {
    if (!OwnerData() || !alive || ItemCount() == 0 || area.isEmpty())
        return;
    // The leftmost column on screen may begin left of the viewport when scrolled sideways. The
    // position is then raised to 0, so that indexAt is asked about a point inside it.
    const int x =
        std::max(0, tree_->header()->sectionViewportPosition(tree_->header()->logicalIndexAt(0)));
    const int first = tree_->indexAt(QPoint(x, area.top())).row();
    if (first < 0)
        return; // only the space below the last row
    int last = tree_->indexAt(QPoint(x, area.bottom())).row();
    if (last < 0)
        last = ItemCount() - 1;
    NMLVCACHEHINT hint{};
    hint.iFrom = first;
    hint.iTo = last;
    NotifyParent(&hint.hdr, LVN_ODCACHEHINT);
}

QRect ListViewWindow::RowRect(int row) const {
    // From the first to the last column on screen, as a row of the device's list.
    const int offset = tree_->header()->offset();
    // The header looks sections up by position on screen, so the start of its content is at minus
    // the offset. Scrolled by 30 with a length of 200, the two lookups are at -30 and 169. Going
    // by position and not by column 0 keeps this right when columns have been dragged.
    const int first = tree_->header()->logicalIndexAt(-offset);
    const int last = tree_->header()->logicalIndexAt(tree_->header()->length() - offset - 1);
    return tree_->visualRect(model_->index(row, first)) |
           tree_->visualRect(model_->index(row, last));
}

int ListViewWindow::ItemCount() const {
    return model_->Total();
}

bool ListViewWindow::IsRow(int row) const {
    return row >= 0 && row < ItemCount();
}

// Reads the states from the view itself, not from known_. A pending row has no index yet and would
// read as 0, so flush before asking.
UINT ListViewWindow::CurrentState(int row) const {
    UINT state = 0;
    const QModelIndex index = model_->index(row, 0);
    if (index.isValid() && tree_->selectionModel()->isSelected(index))
        state |= LVIS_SELECTED;
    const QModelIndex current = tree_->currentIndex();
    if (current.isValid() && current.row() == row)
        state |= LVIS_FOCUSED;
    return state;
}

// Moves the told states along with their rows, by 1 after an insertion and by -1 after a removal.
// States at 2 and 5 with a row inserted at 3 become 2 and 6. A new map is built so that a shifted
// row cannot overwrite one not yet moved.
void ListViewWindow::ShiftKnown(int from, int by) {
    std::map<int, UINT> shifted;
    for (const auto& [row, state] : known_)
        shifted[row >= from ? row + by : row] = state;
    known_ = std::move(shifted);
}

// Tells the dialog what changed since the last call, one LVN_ITEMCHANGED for each row. It does
// nothing while quiet_ is up; a focus the view moves meanwhile is found as a difference by the
// next call.
void ListViewWindow::SyncStates() {
    if (quiet_ || !alive)
        return;
    // Must come before the selection is read: a flush after a clear drops the old selection, which
    // would otherwise be told for rows that are gone.
    FlushPendingRows();
    std::map<int, UINT> now;
    for (const QModelIndex& index : tree_->selectionModel()->selectedRows())
        now[index.row()] |= LVIS_SELECTED;
    const QModelIndex current = tree_->currentIndex();
    if (current.isValid())
        now[current.row()] |= LVIS_FOCUSED;

    struct Change {
        int row;
        UINT oldState;
        UINT newState;
    };
    std::vector<Change> changes;
    // Rows told before are compared with what holds now, a missing one counting as 0. The loop
    // after it adds the rows that had no state before.
    for (const auto& [row, oldState] : known_) {
        const auto found = now.find(row);
        const UINT newState = found == now.end() ? 0 : found->second;
        if (newState != oldState)
            changes.push_back({row, oldState, newState});
    }
    for (const auto& [row, newState] : now)
        if (!known_.count(row))
            changes.push_back({row, 0, newState});
    // Stored before anything is sent, so that a dialog changing the selection in its handler
    // starts a comparison against the new states and no change is told twice.
    known_ = std::move(now);
    // Rows that gain nothing come first, then the others, each group by row number. When selection
    // and focus move from row 5 to row 2, the dialog hears that 5 lost them before it hears that 2
    // has them, although 2 is the lower row.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        const bool aLoss = (a.newState & ~a.oldState) == 0;
        const bool bLoss = (b.newState & ~b.oldState) == 0;
        if (aLoss != bLoss)
            return aLoss;
        return a.row < b.row;
    });
    for (const Change& change : changes) {
        // Each notification runs the dialog's code, which may destroy this list, so this is
        // checked before every one.
        if (!IsLive(this))
            return;
        NMLISTVIEW notice{};
        notice.iItem = change.row;
        notice.iSubItem = 0;
        notice.uNewState = change.newState;
        notice.uOldState = change.oldState;
        notice.uChanged = LVIF_STATE;
        // An earlier handler may have removed rows. The change is still told, but the parameter is
        // read only while the row exists.
        if (IsRow(change.row))
            notice.lParam = static_cast<LPARAM>(model_->Param(change.row));
        NotifyParent(&notice.hdr, LVN_ITEMCHANGED);
    }
}

void ListViewWindow::Activate(int row) {
    if (row < 0)
        return;
    NMITEMACTIVATE notice{};
    notice.iItem = row;
    notice.iSubItem = 0;
    // Activation changes no state, so the old and new states are the same. A row that no longer
    // exists is reported with 0.
    notice.uNewState = IsRow(row) ? CurrentState(row) : 0;
    notice.uOldState = notice.uNewState;
    NotifyParent(&notice.hdr, LVN_ITEMACTIVATE);
}

LRESULT ListViewWindow::InsertColumn(int index, const LVCOLUMNW* column) {
    if (!column || index < 0)
        return -1;
    FlushPendingRows();
    // An index past the end appends: with two columns, index 9 becomes 2. The place actually used
    // is the answer.
    const int at = std::min(index, model_->columnCount());
    Qt::Alignment alignment = Qt::AlignLeft;
    if ((column->mask & LVCF_FMT) && at > 0) { // the first column is always left-aligned
        if ((column->fmt & 0x3) == LVCFMT_RIGHT)
            alignment = Qt::AlignRight;
        else if ((column->fmt & 0x3) == LVCFMT_CENTER)
            alignment = Qt::AlignHCenter;
    }
    // Goes in before the model announces the column, so that whatever the view draws in response
    // finds the right alignment at each index. The widths come after, once the header has the
    // section.
    alignments_.insert(alignments_.begin() + at, alignment);
    model_->InsertColumn(at, (column->mask & LVCF_TEXT) ? ToQString(column->pszText) : QString(),
                         alignment);
    widths_->Insert(at, (column->mask & LVCF_WIDTH) ? column->cx : 50);
    // The widths the user left last time, once the list has its columns of then.
    const std::vector<double> kept = KeptColumnWidths(ToQString(parent->Text()), id);
    if (kept.size() == widths_->Minimums().size())
        widths_->Restore(kept);
    return at;
}

LRESULT ListViewWindow::InsertItem(const LVITEMW* item) {
    if (!item || item->iSubItem != 0 || OwnerData())
        return -1;
    // A negative or too large index means the end, and pending rows count. The answer is the place
    // the row really got.
    const int count = ItemCount();
    const int at = item->iItem < 0 || item->iItem > count ? count : item->iItem;
    Model::Row row;
    if ((item->mask & LVIF_TEXT) && item->pszText)
        row.texts.push_back(QString::fromWCharArray(item->pszText));
    if (item->mask & LVIF_PARAM)
        row.param = item->lParam;
    // A row that brings a state cannot wait, since a state needs an index in the view, so it takes
    // the path below even at the end.
    if (at == count && !(item->mask & LVIF_STATE)) {
        // Rows added at the end in a run reach the view together.
        if (!model_->HasPending())
            QTimer::singleShot(0, tree_, [this] { FlushPendingRows(); });
        // The timer is started only by the first row of a run. Appending 500 rows in one go thus
        // sets one timer and gives the view one insertion, unless something flushes them sooner.
        model_->Append(std::move(row));
        return at;
    }
    FlushPendingRows();
    // The insertion may stir the view's selection signals while known_ still has the old row
    // numbers. quiet_ keeps SyncStates out until ShiftKnown has moved them.
    ++quiet_;
    model_->Insert(at, std::move(row));
    ShiftKnown(at, 1);
    --quiet_;
    if (item->mask & LVIF_STATE)
        SetItemState(at, item);
    return at;
}

LRESULT ListViewWindow::SetItemText(int row, const LVITEMW* item) {
    // Column 0 is accepted even before the list has any column, hence the 1; other columns must
    // exist.
    if (!item || OwnerData() || !IsRow(row) || item->iSubItem < 0 ||
        item->iSubItem >= std::max(1, model_->columnCount()))
        return FALSE;
    model_->SetText(row, item->iSubItem,
                    item->pszText ? QString::fromWCharArray(item->pszText) : QString());
    return TRUE;
}

// Changes one row in the view, and only the bits named in stateMask. It tells the dialog nothing
// and expects the caller to have flushed, raised batch and checked the row.
void ListViewWindow::SetRowState(int row, const LVITEMW* item) {
    QItemSelectionModel* selection = tree_->selectionModel();
    const QModelIndex index = model_->index(row, 0);
    if (item->stateMask & LVIS_SELECTED) {
        const bool select = (item->state & LVIS_SELECTED) != 0;
        if (select != selection->isSelected(index)) {
            // In a single-selection list choosing a row clears the others first. The Rows flag
            // covers every column, which is needed because selectedRows leaves out rows that are
            // only partly selected.
            const bool single = (style & LVS_SINGLESEL) != 0;
            selection->select(index, (select ? (single ? QItemSelectionModel::ClearAndSelect
                                                       : QItemSelectionModel::Select)
                                             : QItemSelectionModel::Deselect) |
                                         QItemSelectionModel::Rows);
        }
    }
    if (item->stateMask & LVIS_FOCUSED) {
        const bool focus = (item->state & LVIS_FOCUSED) != 0;
        // NoUpdate moves the focus without touching the selection. Focus is taken away only from
        // the row that has it, so clearing the bit on another row changes nothing.
        if (focus)
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else if (tree_->currentIndex().isValid() && tree_->currentIndex().row() == row)
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

// Sets states for one row, or for every row with -1, and tells the dialog once at the end. Nothing
// of the list is touched after SyncStates, whose handlers may destroy it.
LRESULT ListViewWindow::SetItemState(int row, const LVITEMW* item) {
    if (!item)
        return FALSE;
    FlushPendingRows();
    if (row != -1 && !IsRow(row))
        return FALSE;
    ++tree_->batch;
    // Item states never scroll the view (the widget would bring its current row into view).
    const int top = tree_->verticalScrollBar()->value();
    const int count = ItemCount();
    if (row != -1) {
        SetRowState(row, item);
    } else if (count > 0) {
        // Every row, as if each were set in turn: one selected row of a single-selection list
        // ends on the last, and the focus ends there too.
        QItemSelectionModel* selection = tree_->selectionModel();
        if (item->stateMask & LVIS_SELECTED) {
            if (!(item->state & LVIS_SELECTED))
                selection->clearSelection();
            else if (style & LVS_SINGLESEL)
                SetRowState(count - 1, item);
            else
                selection->select(QItemSelection(model_->index(0, 0), model_->index(count - 1, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        if (item->stateMask & LVIS_FOCUSED)
            selection->setCurrentIndex((item->state & LVIS_FOCUSED) ? model_->index(count - 1, 0)
                                                                    : QModelIndex(),
                                       QItemSelectionModel::NoUpdate);
    }
    tree_->verticalScrollBar()->setValue(top);
    --tree_->batch;
    SyncStates();
    return TRUE;
}

// On entry rect->left holds the code for the part wanted, and it is overwritten with the answer,
// so it is read first. The result is in the coordinates of the whole list, header included, not of
// the row area.
LRESULT ListViewWindow::GetItemRect(int row, RECT* rect) {
    if (!rect || !IsRow(row))
        return FALSE;
    tree_->EnsureLayout();
    const LONG code = rect->left;
    QRect area = RowRect(row);
    if (code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS) {
        // These two codes cover the full header length, reaching left of the viewport when
        // scrolled. QRect's right edge is inclusive, so a length of 200 from 0 sets 199, and the
        // RECT, whose right edge is exclusive, ends at 200.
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
    // dy is in pixels but the bar counts rows, so it is rounded to the nearest row: with rows of
    // 20 pixels, 50 moves 3 rows and 9 moves none. The scroll bars themselves hold the values
    // within their range.
    const int rows = static_cast<int>(std::lround(static_cast<double>(dy) / height));
    QScrollBar* vertical = tree_->verticalScrollBar();
    vertical->setValue(vertical->value() + rows);
    QScrollBar* horizontal = tree_->horizontalScrollBar();
    horizontal->setValue(horizontal->value() + dx);
    return TRUE;
}

// Searches strictly after start, so -1 begins at the first row, and answers -1 when there is none.
// At most one row has the focus, so that search is a single comparison.
LRESULT ListViewWindow::GetNextItem(int start, UINT flags) {
    FlushPendingRows();
    const int count = ItemCount();
    if (flags & LVNI_FOCUSED) {
        const QModelIndex current = tree_->currentIndex();
        const int row = current.isValid() ? current.row() : -1;
        return row > start && (!(flags & LVNI_SELECTED) || (CurrentState(row) & LVIS_SELECTED))
                   ? row
                   : -1;
    }
    // selectedRows comes in no promised order, so the smallest row after start is picked. With 7
    // and 3 selected, start -1 gives 3, start 3 gives 7 and start 7 gives -1.
    if (flags & LVNI_SELECTED) {
        int next = -1;
        for (const QModelIndex& index : tree_->selectionModel()->selectedRows())
            if (index.row() > start && (next == -1 || index.row() < next))
                next = index.row();
        return next;
    }
    return start + 1 < count ? start + 1 : -1;
}

// All the bits are stored for reading back, but only LVS_EX_HEADERDRAGDROP changes the widget
// here.
void ListViewWindow::ApplyExtendedStyle(DWORD extended) {
    extendedStyle_ = extended;
    tree_->header()->setSectionsMovable((extended & LVS_EX_HEADERDRAGDROP) != 0);
}

// The dialog gets no state notifications for the rows that go. known_ is emptied with them, or the
// next SyncStates would report losses for rows that no longer exist.
void ListViewWindow::DeleteAll() {
    ++quiet_;
    model_->Clear();
    known_.clear();
    --quiet_;
}

// The caller has flushed and checked the row. Its own state is dropped before the later ones move
// down: with states at 3 and 5, deleting row 3 leaves one at 4. Selection or focus the view gives
// a neighbour meanwhile is told by the next SyncStates.
void ListViewWindow::DeleteItem(int row) {
    ++quiet_;
    known_.erase(row);
    ShiftKnown(row + 1, -1);
    model_->Remove(row);
    --quiet_;
}

void ListViewWindow::SetItemCount(int count) {
    ++quiet_;
    // States of rows at or past the new number are forgotten without a notification. With states
    // at 1 and 8 and a new count of 5, only the one at 1 stays.
    known_.erase(known_.lower_bound(count), known_.end());
    model_->SetCount(count);
    --quiet_;
}

LRESULT ListViewWindow::SetColumn(int column, const LVCOLUMNW* info) {
    if (!info || column < 0 || column >= model_->columnCount())
        return FALSE;
    if (info->mask & LVCF_WIDTH)
        widths_->Set(column, info->cx);
    if (info->mask & LVCF_TEXT)
        model_->SetHeaderText(column, ToQString(info->pszText));
    // Only the sort arrow is taken from the format; the alignment stays as it was at insertion.
    // Removing the arrow counts only for the column that has it, so a dialog may mark the new
    // column first and unmark the old one afterwards without losing the mark.
    if (info->mask & LVCF_FMT) {
        if (info->fmt & (HDF_SORTUP | HDF_SORTDOWN)) {
            sortColumn_ = column;
            sortDown_ = (info->fmt & HDF_SORTDOWN) != 0;
        } else if (sortColumn_ == column) {
            sortColumn_ = -1;
        }
        ShowSortArrow();
    }
    return TRUE;
}

LRESULT ListViewWindow::GetColumn(int column, LVCOLUMNW* info) const {
    if (!info || column < 0 || column >= model_->columnCount())
        return FALSE;
    if (info->mask & LVCF_FMT) {
        const Qt::Alignment alignment = alignments_[static_cast<std::size_t>(column)];
        info->fmt = alignment == Qt::AlignRight     ? LVCFMT_RIGHT
                    : alignment == Qt::AlignHCenter ? LVCFMT_CENTER
                                                    : LVCFMT_LEFT;
        // The arrow is reported with the alignment, so a format that is read, changed and set
        // again carries the present arrow along.
        if (column == sortColumn_)
            info->fmt |= sortDown_ ? HDF_SORTDOWN : HDF_SORTUP;
    }
    if (info->mask & LVCF_WIDTH)
        info->cx = widths_->Get(column);
    if ((info->mask & LVCF_TEXT) && info->pszText && info->cchTextMax > 0)
        CopyText(
            FromQString(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString()),
            info->pszText, static_cast<WPARAM>(info->cchTextMax));
    return TRUE;
}

// Shows what sortColumn_ and sortDown_ say, where -1 means no arrow. It does not sort anything:
// the order of the rows is the dialog's business.
void ListViewWindow::ShowSortArrow() {
    QHeaderView* header = tree_->header();
    if (sortColumn_ >= 0)
        header->setSortIndicator(sortColumn_, sortDown_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    header->setSortIndicatorShown(sortColumn_ >= 0);
    widths_->Lay(); // a header text with its arrow still reads in full
}

// Reached from a click on the header and from Ctrl with a digit. The column goes in iSubItem and
// iItem is -1, as no row is meant.
void ListViewWindow::ColumnClicked(int column) {
    ShowSortArrow(); // the header turns its arrow by itself; the dialog says where it goes
    NMLISTVIEW notice{};
    notice.iItem = -1;
    notice.iSubItem = column;
    NotifyParent(&notice.hdr, LVN_COLUMNCLICK);
}

// Shows or hides the find field, which is made at the first showing and then kept. Showing it
// again focuses it and selects its text; a null name keeps the name it had.
LRESULT ListViewWindow::ShowFindField(bool show, LPCWSTR name) {
    if (!show) {
        if (!find_ || find_->isHidden())
            return TRUE;
        // Read before hiding, since a hidden widget loses the focus. The rows get the focus only
        // if the field had it, so hiding it from elsewhere does not pull the user away.
        const bool hadFocus = find_->hasFocus();
        {
            // With its signals blocked, emptying the field here sends no LVN_FINDCHANGED. The
            // dialog that hides the field has to count the text as gone by itself.
            const QSignalBlocker quiet(find_);
            find_->clear();
        }
        find_->hide();
        tree_->Relayout();
        if (hadFocus)
            tree_->setFocus(Qt::OtherFocusReason);
        return TRUE;
    }
    if (!find_) {
        // Beside the list, not inside it: a reader walks a list's rows and cells, never the
        // widgets it holds, so a field inside it would be out of a reader's reach.
        find_ = new FindLine(this, tree_->parentWidget());
        find_->setFont(tree_->font());
        QWidget::setTabOrder(tree_, find_);
        // As a sibling the field would outlive the list, since Qt deletes only children with their
        // parent. This link removes it when the tree goes.
        QObject::connect(tree_, &QObject::destroyed, find_, &QObject::deleteLater);
        // Any change but the list's own emptying: typing, and text a reader puts in.
        QObject::connect(find_, &QLineEdit::textChanged, tree_, [this] { NotifyFindChanged(); });
    }
    if (name) {
        find_->setPlaceholderText(ToQString(name));
        find_->setAccessibleName(ToQString(name));
    }
    // Must precede Relayout, which keeps a line free only for a field that is not hidden.
    find_->show();
    find_->raise();
    tree_->Relayout();
    find_->setFocus(Qt::ShortcutFocusReason);
    find_->selectAll();
    return TRUE;
}

QString ListViewWindow::EmptyTextShown() const {
    return ItemCount() == 0 ? emptyText_ : QString();
}

LRESULT ListViewWindow::SetEmptyText(LPCWSTR text) {
    const QString empty = text ? ToQString(text) : QString();
    if (empty == emptyText_)
        return TRUE;
    emptyText_ = empty;
    // The text is drawn, not held in a widget, so a screen reader gets it as the list's
    // description. The description stays set while the list has rows, though the drawn text does
    // not show then.
    tree_->setAccessibleDescription(emptyText_);
    tree_->viewport()->update();
    return TRUE;
}

void ListViewWindow::NotifyFindChanged() {
    // A local copy whose characters the notice points at. The pointer holds only during the
    // notification, so a dialog that wants the text later must copy it.
    const std::wstring text = FromQString(find_->text());
    NMLVFINDCHANGEW notice{};
    notice.pszText = text.c_str();
    NotifyParent(&notice.hdr, LVN_FINDCHANGED);
}

LRESULT ListViewWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // wParam serves as a row or a column depending on the message. Going through LONG_PTR keeps
    // the sign, so -1, which stands for every row or the start of a search, arrives as -1.
    const int row = static_cast<int>(static_cast<LONG_PTR>(wParam));
    // Merely a cast at this point: lParam is an item only for some messages, and it is
    // dereferenced only in their cases.
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    const int columns = model_->columnCount();
    switch (message) {
    case LVM_INSERTCOLUMNW:
        return InsertColumn(row, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        return FALSE; // columns are only ever added
    case LVM_SETCOLUMNWIDTH:
        if (row < 0 || row >= columns)
            return FALSE;
        widths_->Set(row, static_cast<int>(lParam));
        return TRUE;
    case LVM_GETCOLUMNWIDTH:
        if (row < 0 || row >= columns)
            return 0;
        return widths_->Get(row);
    case LVM_SETCOLUMNW:
        return SetColumn(row, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNW:
        return GetColumn(row, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SHOWFINDFIELD:
        return ShowFindField(wParam != 0, reinterpret_cast<LPCWSTR>(lParam));
    case LVM_SETEMPTYTEXT:
        return SetEmptyText(reinterpret_cast<LPCWSTR>(lParam));
    case LVM_INSERTITEMW:
        return InsertItem(item);
    case LVM_SETITEMTEXTW:
        return SetItemText(row, item);
    case LVM_GETITEMTEXTW:
        if (!item || !IsRow(row) || !item->pszText || item->cchTextMax <= 0)
            return 0;
        return CopyText(FromQString(CellText(row, item->iSubItem)), item->pszText,
                        static_cast<WPARAM>(item->cchTextMax));
    case LVM_SETITEMW:
        if (!item)
            return FALSE;
        if (item->mask & LVIF_TEXT)
            SetItemText(item->iItem, item);
        if ((item->mask & LVIF_PARAM) && IsRow(item->iItem))
            model_->SetParam(item->iItem, item->lParam);
        if (item->mask & LVIF_STATE)
            SetItemState(item->iItem, item);
        return IsRow(item->iItem) ? TRUE : FALSE;
    case LVM_GETITEMW:
        if (!item || !IsRow(item->iItem))
            return FALSE;
        if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0)
            CopyText(FromQString(CellText(item->iItem, item->iSubItem)), item->pszText,
                     static_cast<WPARAM>(item->cchTextMax));
        // Only the bits asked for in stateMask are answered. The flush is needed here and not for
        // the text, because states come from the view, while texts of pending rows can be read
        // from the model.
        if (item->mask & LVIF_STATE) {
            FlushPendingRows();
            item->state = CurrentState(item->iItem) & item->stateMask;
        }
        if (item->mask & LVIF_PARAM)
            item->lParam = static_cast<LPARAM>(model_->Param(item->iItem));
        return TRUE;
    case LVM_DELETEALLITEMS:
        DeleteAll();
        return TRUE;
    case LVM_DELETEITEM:
        FlushPendingRows();
        if (!IsRow(row))
            return FALSE;
        DeleteItem(row);
        return TRUE;
    case LVM_SETITEMCOUNT:
        // A list that keeps its rows needs no room made in advance.
        if (OwnerData())
            SetItemCount(std::max(0, row));
        return TRUE;
    case LVM_GETITEMCOUNT:
        return ItemCount();
    case LVM_SETITEMSTATE:
        return SetItemState(row, item);
    case LVM_GETITEMSTATE:
        FlushPendingRows();
        return IsRow(row) ? (CurrentState(row) & static_cast<UINT>(lParam)) : 0;
    case LVM_GETSELECTEDCOUNT:
        FlushPendingRows();
        return tree_->selectionModel()->selectedRows().size();
    case LVM_GETNEXTITEM:
        return GetNextItem(row, static_cast<UINT>(lParam));
    case LVM_GETITEMRECT:
        return GetItemRect(row, reinterpret_cast<RECT*>(lParam));
    case LVM_GETCOUNTPERPAGE:
        tree_->EnsureLayout();
        // Counts only rows that fit whole: 95 pixels with rows of 20 give 4.
        return std::max(0, tree_->viewport()->height() / RowHeight());
    case LVM_GETTOPINDEX:
        tree_->EnsureLayout();
        return tree_->verticalScrollBar()->value();
    case LVM_SCROLL:
        return Scroll(static_cast<int>(static_cast<LONG_PTR>(wParam)), static_cast<int>(lParam));
    case LVM_ENSUREVISIBLE:
        if (!IsRow(row))
            return FALSE;
        tree_->EnsureLayout();
        tree_->scrollTo(model_->index(row, 0));
        return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD previous = extendedStyle_;
        // A mask of 0 means all bits are replaced; otherwise bits outside the mask keep their
        // value. From 0x30, mask 0x10 with value 0 leaves 0x20. The answer is the style before the
        // change.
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
