/*
 * Searches the parcels or the tax roll for typed text, lists the matches and hands the chosen one
 * to the form that is active. search() lets BuildFinderQuery turn the boxes into finderQuery, then
 * RunFinderQuery opens data2 with it; the model reads data2 as rows are drawn, and a double click
 * goes through pickRow to writePick. A row of kConfigs sets the columns, sizes and messages of
 * each kind. The model shares data2 with the finder, so data2 is reopened or closed only between
 * beginReload and endReload.
 */
#include "parcels/ParcelFinder.h"

#include "controls/TulnXPButton.h"
#include "parcels/PickTarget.h"
#include "parcels/mdb.h"
#include "parcels/rps.h"
#include "platform/db/textindex.h"
#include "platform/db/values.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <array>
#include <vector>

namespace {

// At 96 dots per inch a pixel is 15 twips (1440 / 96). The division drops the rest: 2500 twips
// become 166 pixels.
constexpr int px(int twips) { return twips / 15; }
// The window heights are outer heights; this much of them is title bar and border.
constexpr int kFrameTwips = 450;

enum Flag : quint8 { kNoFlag, kOther, kFailed, kComplaint, kViolation };

// No flag gives an invalid QColor, which data() tests for so that the row keeps the view's own
// text colour.
QColor flagColour(quint8 flag) {
  switch (flag) {
    case kOther: return QColor(0, 255, 0);
    case kFailed: return QColor(255, 255, 0);
    case kComplaint: return QColor(255, 0, 255);
    case kViolation: return QColor(255, 0, 0);
    default: return QColor();
  }
}

// A flag field as a number; Null (and anything that is not a number) is not set.
double flagValue(const QVariant& v) { return v.isNull() ? 0 : v.toDouble(); }

// Tested in this order, so a later match overrides an earlier one.
quint8 parcelFlag(const QVariant& other, const QVariant& failed, const QVariant& viol) {
  quint8 flag = kNoFlag;
  if (flagValue(other) != 0) flag = kOther;
  // FAILED carries two states. With OTHER 1, FAILED 2 and VIOL 0 the flag goes from kOther to
  // kComplaint and stays there; a FAILED of 3 would leave kOther standing.
  if (flagValue(failed) == 1) flag = kFailed;
  if (flagValue(failed) == 2) flag = kComplaint;
  if (flagValue(viol) != 0) flag = kViolation;
  return flag;
}

// By column position, for every kind: a finder with three columns takes the first three. The first
// two read the same because one is the stored key, hidden once matches show, and the other its
// display form.
const QString kCaptions[] = {QStringLiteral(" S-B-L "), QStringLiteral(" S-B-L "), QStringLiteral(" Location "),
                             QStringLiteral(" Association "), QStringLiteral(" Permit ")};

const char* const kHint =
    "Search with a general word: for example only the first word of the street's name instead of the "
    "full name, so that addresses typed differently are found as well.";

// A label higher than 20 pixels wraps its text; the 16-pixel captions stay on one line.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, h);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setWordWrap(h > 20);
  return l;
}

// A maxLength of 0 or less leaves Qt's own limit in place.
QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength, int x, int y, int w) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  if (maxLength > 0) e->setMaxLength(maxLength);
  e->setGeometry(x, y, w, 21);
  return e;
}

}  // namespace

// What tells the three finders apart.
struct ParcelFinder::Config {
  const char* name;
  const char* caption;
  int width;                            // client width in pixels
  int collapsedHeight, expandedHeight;  // window heights in twips
  int columnCount;
  std::array<int, 5> columnWidths;  // twips
  // The field shown in each column; column 0 is the stored key, nullptr its display form.
  std::array<const char*, 5> fields;
  // When false, flag() answers kNoFlag before it reads OTHER, FAILED or VIOL.
  bool flagColours;
  bool greyList;
  const char* noMatchMessage;  // nullptr: none
};

// The constructor indexes this array with int(kind), so the rows must stand in the order of the
// Kind values. Columns past columnCount are padded with width 0 and nullptr.
static const ParcelFinder::Config kConfigs[] = {
    {"adloc",
     "    Address Locator",
     540,
     1950,
     5775,
     5,
     {100, 1560, 2500, 2000, 1000},
     {"SBLF", nullptr, "LOCN1", "ASSOC", "PERMIT"},
     true,
     true,
     nullptr},
    {"sblloc",
     "    S-B-L Locator",
     540,
     2175,
     5460,
     3,
     {100, 1800, 2900, 0, 0},
     {"SBLF", nullptr, "LOCN1", nullptr, nullptr},
     false,
     false,
     "No matching SBL found."},
    {"rpsloc",
     "    Tax Parcel Locator",
     540,
     2250,
     5850,
     4,
     {100, 1560, 2500, 2000, 0},
     {"RSBLF", "RSSBL", "RLOCN1", "RCONTACT", nullptr},
     false,
     true,
     "No matches found."},
};

// The match list over the finder's row set: a row's texts are read when the row is
// drawn, so a search with tens of thousands of matches shows at once.
class ParcelFinder::Model : public QAbstractTableModel {
 public:
  // Both references are kept, not copied: the configuration is static, and the row set is the
  // finder's data2, which must not be read through this model once it is gone.
  Model(const Config& config, db::Recordset& rows, QObject* parent)
      : QAbstractTableModel(parent), m_config(config), m_rows(rows) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(m_captions.size());
  }

  // The row set is (re)opened between these two.
  void beginReload() { beginResetModel(); }
  // Takes the row count and the field positions once per opening, so that drawing a cell needs no
  // lookup by name. After a failed search the set is closed, the count is 0 and no row is read.
  void endReload() {
    m_count = m_rows.isOpen() ? m_rows.recordCount() : 0;
    // A null string means that the key of this row has not been read yet; key() fills it on
    // demand.
    m_keys.assign(size_t(m_count), QString());
    // A column configured as nullptr gets -1, and text() then builds its content from the key.
    for (size_t i = 0; i < m_field.size(); ++i)
      m_field[i] = m_config.fields[i] ? m_rows.fieldIndex(QLatin1String(m_config.fields[i])) : -1;
    for (size_t i = 0; i < m_flagField.size(); ++i)
      m_flagField[i] = m_rows.fieldIndex(QLatin1String(std::array{"OTHER", "FAILED", "VIOL"}[i]));
    endResetModel();
  }
  // A new column layout empties the list.
  void setColumns(const QStringList& captions) {
    // The count goes to 0 with the new captions, so the view asks for no row of data2 until the
    // next endReload.
    beginResetModel();
    m_captions = captions;
    m_count = 0;
    m_keys.clear();
    endResetModel();
  }

  // The key as the row showed it: a row deleted by someone else after it was drawn still
  // picks the key the user saw.
  QString key(int row) const {
    if (row < 0 || row >= m_count) return QString();
    // Tested with isNull, so a key that was read as empty but not null is kept. If the row cannot
    // be reached the entry stays null, and the next call tries again.
    QString& k = m_keys[size_t(row)];
    if (k.isNull() && moveTo(row)) k = m_rows.text(m_field[0]);
    return k;
  }

  // Column 0 comes from the kept keys; the others are read from the row set at each drawing. A
  // Null field shows as "--", while a row that can no longer be reached shows empty cells.
  QString text(int row, int column) const {
    if (column == 0) return key(row);
    if (column >= int(m_captions.size()) || !moveTo(row)) return QString();
    if (m_field[size_t(column)] < 0) return mdb::mysbl2SBL(key(row));
    const QVariant v = m_rows.value(m_field[size_t(column)]);
    return v.isNull() ? QStringLiteral("--") : v.toString();
  }

  quint8 flag(int row) const {
    if (!m_config.flagColours || !moveTo(row)) return kNoFlag;
    return parcelFlag(m_rows.value(m_flagField[0]), m_rows.value(m_flagField[1]), m_rows.value(m_flagField[2]));
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    switch (role) {
      case Qt::DisplayRole: return text(index.row(), index.column());
      case Qt::ForegroundRole:
        // The colour and the bold type go on column 1, the visible form of the key, since column 0
        // is hidden when matches are listed.
        if (index.column() == 1) {
          const QColor c = flagColour(flag(index.row()));
          if (c.isValid()) return c;
        }
        break;
      case Qt::FontRole:
        if (index.column() == 1 && flag(index.row()) != kNoFlag) {
          // Only the weight is set here; Qt's delegate takes the other font properties from the
          // view.
          QFont f;
          f.setBold(true);
          return f;
        }
        break;
      default: break;
    }
    return {};
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_captions.size())
      return m_captions[section];
    return {};
  }

 private:
  // Model rows count from 0 and record positions from 1, so row 0 is position 1. The move changes
  // the current record of the shared set, so a caller has to read its fields straight after it,
  // before another row is asked for.
  bool moveTo(int row) const { return row >= 0 && row < m_count && m_rows.setAbsolutePosition(row + 1); }

  const Config& m_config;
  db::Recordset& m_rows;
  int m_count = 0;
  QStringList m_captions;
  std::array<int, 5> m_field{};
  std::array<int, 3> m_flagField{};
  // Mutable because key() is const and fills it while the view draws.
  mutable std::vector<QString> m_keys;
};

ParcelFinder::ParcelFinder(Kind kind) : m_kind(kind), m_config(kConfigs[int(kind)]) {
  setObjectName(QString::fromLatin1(m_config.name));
  setWindowTitle(QString::fromLatin1(m_config.caption));
  // CustomizeWindowHint switches off the default title bar buttons, so the title and the close
  // button named here are what remains.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  const int w = m_config.width;
  int listTop = 0;
  QString hint = QString::fromLatin1(kHint);
  // Each case places its own boxes and sets listTop, from which the match caption, the count and
  // the list are placed further down.
  switch (kind) {
    case Kind::Location:
      label(this, QStringLiteral("Look for:"), 10, 13, 60, 16);
      Text1 = lineEdit(this, QStringLiteral("Text1"), 26, 70, 10, 250);
      label(this, hint, 10, 40, w - 20, 32);
      listTop = 100;
      break;
    case Kind::TaxRoll:
      label(this, QStringLiteral("Location:"), 10, 13, 60, 16);
      Text1 = lineEdit(this, QStringLiteral("Text1"), 26, 70, 10, 250);
      label(this, QStringLiteral("Contact:"), 10, 39, 60, 16);
      Text2 = lineEdit(this, QStringLiteral("Text2"), 30, 70, 36, 250);
      label(this, hint, 10, 64, w - 20, 32);
      listTop = 120;
      break;
    case Kind::Key: {
      label(this, QStringLiteral("Section   Block       Lot"), 10, 4, 170, 16);
      label(this, QStringLiteral("s1       s2"), 188, 4, 80, 16);
      static const struct {
        int maxLength, width;
        const char* tip;
      } boxes[] = {{6, 60, " Section"}, {6, 52, " Block"}, {4, 44, " Lot"}, {4, 40, " Sublot 1"}, {4, 40, " Sublot 2"}};
      int x = 10;
      // The index runs from 2 to 6 in the object names and in keyBox() alike. Each box starts 4
      // pixels after the one before: 10, then 10 + 60 + 4 = 74, then 74 + 52 + 4 = 130.
      for (int i = 2; i <= 6; ++i) {
        const auto& b = boxes[i - 2];
        m_keyBoxes[i] = lineEdit(this, QStringLiteral("Text1(%1)").arg(i), b.maxLength, x, 22, b.width);
        m_keyBoxes[i]->setToolTip(QString::fromLatin1(b.tip));
        x += b.width + 4;
      }
      QLabel* h = label(this,
                        QStringLiteral("Enter SBL to locate. The locator will accept partial searches. For example, an "
                                       "entry of 1 and 1 for Section and Block will list all parcels beginning with "
                                       "the number 1 on the Section and Block. The locator will then be able to give "
                                       "you choices with similar occurences."),
                        292, 4, w - 302, 88);
      QFont small = h->font();
      small.setPointSizeF(small.pointSizeF() * 0.85);
      h->setFont(small);
      listTop = 116;
      break;
    }
  }

  iLook = new TulnXPButton(QStringLiteral("iLook"), QStringLiteral("Search"), this);
  iLook->setToolTipText(QStringLiteral(" Find Specific SBL  "));
  ICancel = new TulnXPButton(QStringLiteral("ICancel"), QStringLiteral("Cancel"), this);
  ICancel->setToolTipText(QStringLiteral(" Cancel"));
  if (kind == Kind::Key) {
    iLook->setGeometry(10, 52, 84, 26);
    ICancel->setGeometry(102, 52, 84, 26);
  } else {
    iLook->setGeometry(w - 190, 9, 84, 26);
    ICancel->setGeometry(w - 96, 9, 84, 26);
  }
  iLook->setDefault(true);
  connect(iLook, &TulnXPButton::Click, this, &ParcelFinder::search);
  connect(ICancel, &TulnXPButton::Click, this, &ParcelFinder::cancel);

  label(this, QStringLiteral("Possible matches:"), 10, listTop - 21, 110, 16);
  Label5 = label(this, QString(), 120, listTop - 21, 80, 16);
  Label5->setObjectName(QStringLiteral("Label5"));

  ListView1 = new QTreeView(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setItemsExpandable(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->setSectionsMovable(false);
  // Sized for the expanded window and never resized. For the address finder that is px(5775 - 450)
  // = 355, less 100 for listTop and 10 for the margin: 245 pixels.
  ListView1->setGeometry(10, listTop, w - 20, px(m_config.expandedHeight - kFrameTwips) - listTop - 10);
  m_model = new Model(m_config, data2, this);
  ListView1->setModel(m_model);
  // Follows the keyboard as well as the mouse. An invalid current row leaves selectedKey at the
  // last key chosen.
  connect(ListView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) selectedKey = m_model->key(current.row());
          });
  connect(ListView1, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { pickRow(index.row()); });

  // Opening: the finder's own connection and its default source; nothing is queried yet.
  const QString database = kind == Kind::TaxRoll ? QDir(dataFolder).filePath(QStringLiteral("rps.mdb")) : parcelDbPath;
  finderConnection = QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=") + database + u';';
  // Until BuildFinderQuery replaces it, this query would list the whole table in key order.
  finderQuery = {kind == Kind::TaxRoll ? QStringLiteral("SELECT * FROM RPS ORDER BY RSBLF")
                                       : QStringLiteral("SELECT * FROM SBL ORDER BY SBLF"),
                 {}};
  // Needs the list and its model, so it comes after both are made.
  SetupListColumns();
  setExpanded(false);
}

// The list reads from data2, which goes before the window's children do.
ParcelFinder::~ParcelFinder() { delete ListView1; }

// Takes the same numbers as the box names, 2 for the section to 6 for the second sublot; others
// give nullptr.
QLineEdit* ParcelFinder::keyBox(int index) const { return index >= 2 && index <= 6 ? m_keyBoxes[index] : nullptr; }

// Loads the shared layout arrays, which count from 1, out of the configuration, which counts from
// 0, and then applies them to this list.
void ParcelFinder::SetupListColumns() {
  lookupListColumnCount = m_config.columnCount;
  for (int i = 1; i <= m_config.columnCount; ++i) {
    lookupListColumnCaptions[i] = kCaptions[i - 1];
    lookupListColumnWidths[i] = m_config.columnWidths[size_t(i - 1)];
  }
  // The list keeps its own copy: another list may load the shared layout while this
  // finder stays open.
  QStringList captions;
  for (int i = 1; i <= lookupListColumnCount; ++i) captions << lookupListColumnCaptions[i];
  m_model->setColumns(captions);
  // The header has no sections before setColumns gives the model its columns, and a width set
  // earlier would be lost. Column 0 is shown again here because a search with matches hides it.
  for (int i = 1; i <= lookupListColumnCount; ++i) {
    ListView1->setColumnHidden(i - 1, false);
    ListView1->setColumnWidth(i - 1, px(lookupListColumnWidths[i]));
  }
}

// The list is not hidden when collapsed; the window simply ends above it. For the address finder
// (1950 - 450) / 15 = 100, exactly the list's top, and expanded it is 355. A change to listTop
// therefore needs a matching collapsedHeight.
void ParcelFinder::setExpanded(bool expanded) {
  m_expanded = expanded;
  const int height = expanded ? m_config.expandedHeight : m_config.collapsedHeight;
  setFixedSize(m_config.width, px(height - kFrameTwips));
}

void ParcelFinder::showEvent(QShowEvent* event) {
  // Each opening starts collapsed. A modeless locator keeps its matches when the user
  // switches to another window and back, so that the pick can follow.
  setExpanded(false);
  ListView1->setVisible(true);
  if (m_config.greyList) {
    QPalette p = ListView1->palette();
    p.setColor(QPalette::Base, QColor(214, 214, 214));
    ListView1->setPalette(p);
  }
  QDialog::showEvent(event);
}

// Returns false when the boxes are blank and leaves finderQuery as it was. The typed text goes in
// as bound parameters, never into the SQL itself.
bool ParcelFinder::BuildFinderQuery() {
  const QString like = QString::fromLatin1(db::kLikeEscape);
  auto contains = [](const QString& text) { return db::likePattern(text, db::LikeMatch::Contains); };
  // A parcel's column holding the text: its keys from the data layer's find.
  auto parcelsWhere = [&](const QString& column, const QString& text) -> db::Query {
    const std::vector<db::ContainsTest> tests{{{column}, text}};
    QVariantList params;
    // containsCondition fills params while the SQL text is built. Braces evaluate from left to
    // right, so the copy of params in second place already holds the values; with the order
    // changed it would be empty.
    db::Query query{QStringLiteral("SELECT * FROM SBL WHERE ") + db::containsCondition(tests, &params) +
                        QStringLiteral(" ORDER BY SBLF"),
                    params};
    query.keys = db::containsQueryKeys(QStringLiteral("SBL"), tests, QStringLiteral("SBLF"));
    return query;
  };
  switch (m_kind) {
    case Kind::Location: {
      const QString text = Text1->text().trimmed();
      if (text.isEmpty()) return false;
      finderQuery = parcelsWhere(QStringLiteral("LOCN1"), text);
      return true;
    }
    case Kind::Key: {
      bool any = false;
      // One filled box is enough for a search; five blank ones, or boxes with spaces alone, build
      // no query.
      for (int i = 2; i <= 6; ++i) any = any || !m_keyBoxes[i]->text().trimmed().isEmpty();
      if (!any) return false;
      // Along the key's index: parts of keys are in too many keys for the text index.
      finderQuery = {QStringLiteral("SELECT * FROM SBL WHERE SBLF LIKE ?") + like + QStringLiteral(" ORDER BY SBLF"),
                     {contains(mdb::TrimSBL(mdb::MakeSBL(this)))}};
      return true;
    }
    case Kind::TaxRoll: {
      const QString location = Text1->text().trimmed(), contact = Text2->text().trimmed();
      // Each filled box adds one condition and one parameter. The question marks are matched by
      // position, so both lists must grow in the same order; with two boxes filled the conditions
      // are joined by AND, with one it stands alone.
      QStringList where;
      QVariantList params;
      if (!location.isEmpty()) {
        where << QStringLiteral("RLOCN1 LIKE ?") + like;
        params << contains(location);
      }
      if (!contact.isEmpty()) {
        where << QStringLiteral("RASSOC LIKE ?") + like;
        params << contains(contact);
      }
      if (where.isEmpty()) return false;
      finderQuery = {QStringLiteral("SELECT * FROM RPS WHERE ") + where.join(QStringLiteral(" AND ")) +
                         QStringLiteral(" ORDER BY RSBLF"),
                     params};
      return true;
    }
  }
  return false;
}

// With blank boxes nothing runs, and the earlier matches stay listed.
void ParcelFinder::search() {
  if (BuildFinderQuery()) RunFinderQuery();
}

// Runs finderQuery and ends in one of three states: failed, no match, or matches with the window
// expanded. The connection is opened at the first search and kept for later ones.
void ParcelFinder::RunFinderQuery() {
  db::Error error;
  // The view must drop its rows before data2 is touched, or it could draw rows of a set that is
  // being replaced.
  m_model->beginReload();
  if (!m_connection) m_connection = db::Connection::open(finderConnection, &error);
  const bool ok = m_connection && data2.open(m_connection, finderQuery);
  // A failure to open the file has already filled error; a failed query has its text in data2,
  // which is read before the connection and the set are let go.
  if (m_connection && !ok) {
    error = data2.lastError();
    m_connection.reset();  // the next search opens the file afresh
  }
  // Closed before endReload, which then counts 0 rows.
  if (!ok) data2.close();
  m_model->endReload();

  if (!ok) {
    // An empty list must not pass for "no parcel matches" when the search did not run.
    matchCount = 0;
    Label5->setText(QStringLiteral("0"));
    setExpanded(false);
    // The wait window goes first, so that it does not stay up behind a message waiting for its
    // answer.
    closeWaitWindow();
    MsgBox(QStringLiteral("The search could not be run:\r\n") + error.text, vb::vbOKOnly | vb::vbExclamation);
    return;
  }

  matchCount = data2.recordCount();
  if (matchCount < 1) {
    Label5->setText(QStringLiteral("0"));
    dialogAnswer = true;
    setExpanded(false);
    closeWaitWindow();
    // The address finder has no such message; there the count of 0 is the whole answer.
    if (m_config.noMatchMessage) MsgBox(QString::fromLatin1(m_config.noMatchMessage), vb::vbOKOnly);
    return;
  }
  Label5->setText(u' ' + QString::number(matchCount));
  setExpanded(true);
  closeWaitWindow();
  ListView1->setColumnHidden(0, true);  // the key column is for the pick, never seen
  ListView1->setVisible(true);
}

// Does nothing when no TaskFrm window is found.
void ParcelFinder::closeWaitWindow() {
  if (QWidget* wait = FindWindow(QStringLiteral("TaskFrm"))) wait->close();
}

int ParcelFinder::rowCount() const { return m_model->rowCount(); }
// Rows outside the list give an empty text.
QString ParcelFinder::cellText(int row, int column) const {
  return row >= 0 && row < rowCount() ? m_model->text(row, column) : QString();
}
// Invalid for a row without a flag, for a row outside the list, and in the finders that show no
// flag colours.
QColor ParcelFinder::keyColour(int row) const { return flagColour(m_model->flag(row)); }

// Looks the key up again for the owner, mailing address and location, since the list does not hold
// them all. A key that is not found is still picked, with these three empty; a parcel lookup that
// failed picks nothing.
void ParcelFinder::pickRow(int row) {
  if (row < 0 || row >= rowCount()) return;  // nothing to pick (e.g. after a failed search)
  QString key = m_model->key(row);
  QString owner, mailing, location;
  if (m_kind == Kind::TaxRoll) {
    rps* roll = rps::instance();
    if (roll->RPSSBLExists(key)) {
      owner = roll->box(4)->text();
      location = roll->box(5)->text();
      mailing = roll->box(6)->text();
    }
    // The texts have been copied out of the boxes by now, and roll is not used after this.
    rps::unload();
  } else {
    mdb* parcels = mdb::instance();
    if (parcels->SBLExists(key)) {
      owner = parcels->fieldText(QStringLiteral("ASSOC"));
      location = parcels->fieldText(QStringLiteral("LOCN1"));
      mailing = parcels->fieldText(QStringLiteral("MAILING"));  // "" in the 13-field layout
    } else if (parcels->lookupFailed()) {
      return;  // the finder stays open; picking again tries again
    }
  }
  // The target is filled before done() closes the finder and reports the pick as accepted.
  writePick(key, owner, mailing, location);
  done(Accepted);
}

void ParcelFinder::writePick(const QString& key, const QString& owner, const QString& mailing,
                             const QString& location) {
  // The target is looked up at the moment of the pick, so it follows activeFormCode as it stands
  // then, not as it was when the finder opened. Without a target nothing is written, yet pickRow
  // still closes the finder as accepted.
  PickTarget* target = pickTargetFor(activeFormCode);
  if (!target) return;
  // The key goes into the target's key boxes first, then the three texts follow.
  mdb::ExtractSBL(target->keyBoxWindow(), key);
  target->setPickedParcel(owner, mailing, location);
}

// Closes without calling writePick, so the target form keeps what it had.
void ParcelFinder::cancel() { done(Rejected); }
