#pragma once
// The tax-roll viewer: every row of table RPS, one line each. It only reads.

#include "common/DefaultInstance.h"

#include <QDialog>
#include <QString>
#include <array>
#include <vector>

class QLabel;
class QTreeView;
class TaxRollListModel;

class viewRPS : public QDialog, public DefaultInstance<viewRPS> {
  Q_OBJECT

 public:
  viewRPS();
  ~viewRPS() override;

  // Reads table RPS afresh (the data folder's rps.mdb); false when it cannot be read.
  bool resetRPS();

  QTreeView* list() const { return m_list; }
  QLabel* recordsLabel() const { return m_records; }
  QLabel* entriesLabel() const { return m_entries; }

 private:
  void fill();
  std::vector<std::array<QString, 5>> m_read;  // the rows resetRPS read, for fill()

  QTreeView* m_list;
  TaxRollListModel* m_model;
  QLabel* m_records;
  QLabel* m_entries;
};
