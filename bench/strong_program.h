// The strong program the case list is also measured against: what a competent Qt developer
// writes over the sqlite3 C API. A QAbstractTableModel holds the case ids in date order from
// one statement; a row's texts are read when the view first shows the row, by one prepared
// statement (the case's columns and its payment sums), and kept until the next refill; a
// QTableView of the plain list's size shows them.
#pragma once

#include "bench/case_database.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include <memory>
#include <unordered_map>
#include <vector>

namespace bench {

class StrongModel : public QAbstractTableModel {
public:
    explicit StrongModel(sqlite3* db);
    // The ids anew from the one statement; the rows' texts are read again as they are shown.
    void Refill();
    // The ids of another statement (a find by LIKE, an order by SQL), its ?1 bound to text when
    // given, in the order it gives them.
    void Query(const char* sql, const char* text = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // How many rows' texts were read since the last refill.
    std::size_t RowsRead() const { return texts_.size(); }

private:
    sqlite3* db_;
    std::vector<int> ids_;
    mutable ReferenceCaseReader reader_;
    mutable std::unordered_map<int, QStringList> texts_; // by row
};

class StrongList {
public:
    // A shown list over the file's cases, filled and drawn.
    StrongList(sqlite3* db, int width = 480, int height = 640);
    // Refills the model until the view is drawn.
    void Refill();
    // Shows the ids of the statement until the view is drawn; answers how many rows it shows.
    int Show(const char* sql, const char* text = nullptr);
    QTableView& View() { return view_; }
    StrongModel& Model() { return model_; }

private:
    StrongModel model_;
    QTableView view_;
};

} // namespace bench
