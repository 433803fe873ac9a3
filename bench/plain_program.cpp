/*
 * Shows an empty tree widget on construction, then on each Fill replaces its rows with those
 * ForEachReferenceCase hands over, turned into texts by PlainRowTexts, and returns only once they
 * are drawn.
 */
#include "bench/plain_program.h"

#include <QApplication>

namespace bench {

QStringList PlainRowTexts(const ReferenceCase& row) {
    return {QString::fromStdWString(row.date), QString::fromStdWString(row.ClientText()),
            QString::fromStdWString(row.act), row.inWork ? "in work" : "",
            QString::fromStdWString(row.PaymentText())};
}

PlainList::PlainList(int width, int height) : tree_(std::make_unique<QTreeWidget>()) {
    tree_->setColumnCount(5);
    tree_->setHeaderLabels({"Date", "Client", "Case", "Status", "Pay"});
    tree_->setRootIsDecorated(false);
    tree_->setUniformRowHeights(true);
    tree_->resize(width, height);
    tree_->show();
    QApplication::processEvents();
}

void PlainList::Fill(sqlite3* db) {
    tree_->clear();
    QList<QTreeWidgetItem*> items;
    ForEachReferenceCase(db, [&](const ReferenceCase& row) {
        items.append(new QTreeWidgetItem(PlainRowTexts(row)));
    });
    // Added in one call, so the tree takes the rows as a single insertion and then owns the items.
    tree_->addTopLevelItems(items);
    QApplication::processEvents();
    tree_->viewport()->repaint(); // drawn now, whether or not the loop drew it already
}

} // namespace bench
