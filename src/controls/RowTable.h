#pragma once
// A list of whole rows over a long model: a table without grid, row numbers or
// in-cell editing, one row selected at a time. A tree view lays out every row of its
// model before it shows one, which a million rows make slow; a table lays out only what
// it shows. Home and End go to the first and the last row, as they do in a list.

#include <QHeaderView>
#include <QTableView>

class RowTable : public QTableView {
 public:
  explicit RowTable(QWidget* parent = nullptr);
  // The column header, by the name the list views give it.
  QHeaderView* header() const { return horizontalHeader(); }

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};
