/*
 * Shows a list of case ids in a Qt table view, reading a row's texts only when the view asks for
 * that row. StrongList drives StrongModel: each refill or new statement resets the model, lets the
 * event loop run and then forces a repaint, so a caller can time the work through to the drawing.
 * The model holds the ids by row and keeps the texts already read beside them.
 */
#include "bench/strong_program.h"

#include "bench/plain_program.h"

#include <QApplication>
#include <QHeaderView>

#include <sqlite3.h>

namespace bench {

StrongModel::StrongModel(sqlite3* db) : db_(db), reader_(db) {
    Refill();
}

void StrongModel::Refill() {
    Query("select id_client from Client order by date_case");
}

void StrongModel::Query(const char* sql, const char* text) {
    beginResetModel();
    ids_.clear();
    // The texts are kept by row number, not by case id, so any left from the earlier order would
    // show under the wrong cases.
    texts_.clear();
    sqlite3_stmt* statement = Prepare(db_, sql);
    if (text)
        sqlite3_bind_text(statement, 1, text, -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW)
        ids_.push_back(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    endResetModel();
}

int StrongModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

int StrongModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant StrongModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    // Five cells of one row cost one read: the first cell asked for stores the row's texts and the
    // other four find them.
    auto found = texts_.find(index.row());
    if (found == texts_.end())
        found = texts_.emplace(index.row(), PlainRowTexts(reader_.Read(ids_[index.row()]))).first;
    // value() gives an empty string for a column the list lacks.
    return found->second.value(index.column());
}

QVariant StrongModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* const kHeaders[] = {"Date", "Client", "Case", "Status", "Pay"};
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 4)
        return {};
    return QString::fromLatin1(kHeaders[section]);
}

StrongList::StrongList(sqlite3* db, int width, int height) : model_(db) {
    view_.setModel(&model_);
    view_.setSelectionBehavior(QAbstractItemView::SelectRows);
    view_.setSelectionMode(QAbstractItemView::SingleSelection);
    view_.verticalHeader()->hide();
    // Rows of one height, as the list view's: the view asks for no row beyond those it shows.
    view_.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_.resize(width, height);
    view_.show();
    QApplication::processEvents();
}

void StrongList::Refill() {
    model_.Refill();
    QApplication::processEvents();
    view_.viewport()->repaint(); // drawn now, whether or not the loop drew it already
}

int StrongList::Show(const char* sql, const char* text) {
    model_.Query(sql, text);
    QApplication::processEvents();
    view_.viewport()->repaint();
    return model_.rowCount();
}

} // namespace bench
