// The plain program the case list is measured against: SQLite's one query computing every
// case's row texts and payment sums, put into a plain Qt tree widget of five columns.
#pragma once

#include "bench/case_database.h"

#include <QStringList>
#include <QTreeWidget>

#include <memory>

namespace bench {

// The five texts the case list shows for the case.
QStringList PlainRowTexts(const ReferenceCase& row);

class PlainList {
public:
    // A shown, empty list of the given size.
    explicit PlainList(int width = 480, int height = 640);
    // Fills the list from the one query until it is drawn.
    void Fill(sqlite3* db);
    QTreeWidget& Tree() { return *tree_; }

private:
    std::unique_ptr<QTreeWidget> tree_;
};

} // namespace bench
