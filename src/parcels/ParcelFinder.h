#pragma once
// The parcel finders: look a parcel up when its S-B-L key is not at hand and copy it
// into the window being filled in (see PickTarget.h). Three windows share this class
// and differ only in their search boxes, query, columns and pick source:
//   adloc  - parcels (SBL) by a fragment of their location, flagged keys coloured;
//   sblloc - parcels (SBL) by a partial key typed into five key boxes;
//   rpsloc - tax-roll parcels (RPS of rps.mdb) by location and owner text.
//
// A finder opens collapsed with an empty list; a search with matches expands it, one
// without collapses it again. It stays open over any number of searches until a pick
// (double-click on a row) or Cancel closes it.

#include "platform/db/recordset.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QTreeView;
class TulnXPButton;

class ParcelFinder : public QDialog {
  Q_OBJECT

 public:
  enum class Kind { Location, Key, TaxRoll };
  struct Config;  // what tells the three apart (caption, sizes, columns, messages)

  explicit ParcelFinder(Kind kind);
  ~ParcelFinder() override;
  Kind kind() const { return m_kind; }

  // ---- window-level values ------------------------------------------------------
  QString finderConnection;  // connection text of the finder's own data control
  db::Query finderQuery;     // the last query (values bound, never pasted in)
  int matchCount = 0;        // rows found by the last search
  QString selectedKey;       // key of the row last clicked

  // ---- commands -------------------------------------------------------------------
  void search();          // iLook: does nothing while every search box is blank
  void cancel();          // ICancel: closes, writes nothing
  void pickRow(int row);  // a double-click on the list row (0-based); no row: nothing

  // ---- controls -------------------------------------------------------------------
  QLineEdit* Text1 = nullptr;          // location text (adloc, rpsloc)
  QLineEdit* Text2 = nullptr;          // contact text (rpsloc)
  QLineEdit* keyBox(int index) const;  // sblloc's "Text1(2)".."Text1(6)"; nullptr elsewhere
  TulnXPButton* iLook = nullptr;
  TulnXPButton* ICancel = nullptr;
  QTreeView* ListView1 = nullptr;
  QLabel* Label5 = nullptr;  // match count

  // ---- the list, as shown ---------------------------------------------------------
  int rowCount() const;
  QString cellText(int row, int column) const;  // column 0 is the hidden key
  QColor keyColour(int row) const;              // invalid when the key is not coloured

  bool isExpanded() const { return m_expanded; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class Model;

  bool BuildFinderQuery();  // false when there is nothing to search for
  void RunFinderQuery();
  void SetupListColumns();
  void setExpanded(bool expanded);
  void closeWaitWindow();
  void writePick(const QString& key, const QString& owner, const QString& mailing, const QString& location);

  const Kind m_kind;
  const Config& m_config;
  db::Recordset data2;                           // the finder's own data control, not shared with the parcel service
  std::shared_ptr<db::Connection> m_connection;  // opened at the first search
  Model* m_model = nullptr;
  QLineEdit* m_keyBoxes[7] = {};
  bool m_expanded = false;
};
