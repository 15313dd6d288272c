/*
 * Shows the tax roll as a five-column list, read once while the window is built. The constructor
 * makes the widgets and then calls fill(), which has resetRPS() load the rows into m_read and
 * moves them on into the table model. Captions and widths travel through the shared
 * lookupListColumn values, which fill() overwrites. The list is then fitted to its addresses.
 */
#include "parcels/viewRPS.h"

#include "parcels/taxroll.h"
#include "controls/TulnXPButton.h"
#include "platform/db/connection.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <vector>

using namespace dialogkit;

// The viewer's lines; the columns are those of the shared list-column values.
class TaxRollListModel : public QAbstractTableModel {
 public:
  using Line = std::array<QString, 5>;

  // Drops the lines as well, so it has to run before setLines(). The reset calls make the attached
  // view forget its old rows and columns.
  void setColumns(const QStringList& captions) {
    beginResetModel();
    m_lines.clear();
    m_captions = captions;
    endResetModel();
  }
  void setLines(std::vector<Line> lines) {
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
  }

  // A valid parent is a row, and rows have no children here: answering 0 keeps the tree view a
  // flat list.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(m_captions.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // A Line holds exactly five texts while the captions may be of another number, so a column
    // beyond the fifth shows blank instead of reading past the array.
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= 5) return {};
    return m_lines[size_t(index.row())][size_t(index.column())];
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_captions.size())
      return m_captions[section];
    return {};
  }

 private:
  QStringList m_captions;
  std::vector<Line> m_lines;
};

namespace {
struct ColumnDef {
  const char* caption;
  int width;
};
constexpr ColumnDef kColumns[5] = {
    {" S-B-L ", 1700}, {" Name ", 2200}, {" Site ", 2400}, {" Contact ", 2400}, {" Address ", 3200}};
// The address column counts from 0, as the model does, not from 1 like the shared column values.
constexpr int kAddressColumn = 4, kMeasuredRows = 500, kCellPadding = 16;
}  // namespace

viewRPS::viewRPS() {
  setObjectName(QStringLiteral("viewRPS"));
  setWindowTitle(QStringLiteral(" View Tax Parcel Import File"));
  fixClientSize(this, 12480, 6300);

  auto* heading = label(this, "Label1", QStringLiteral("Tax Parcel Database Contents"), 120, 120, 6000, 315);
  QFont f = heading->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() + 2);
  heading->setFont(f);

  m_model = new TaxRollListModel();
  // The dialog becomes the model's owner and deletes it; setModel() alone would not pass ownership
  // to the view.
  m_model->setParent(this);
  m_list = new QTreeView(this);
  m_list->setObjectName(QStringLiteral("ListView1"));
  m_list->setRootIsDecorated(false);
  // Lets the view take one row's height for all of them, which matters with a long roll.
  m_list->setUniformRowHeights(true);
  m_list->setAlternatingRowColors(true);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setModel(m_model);
  // The columns keep their widths and the list scrolls sideways, rather than the last
  // column being squeezed into what is left.
  m_list->header()->setStretchLastSection(false);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  place(m_list, 120, 480, 12240, 5040);

  m_records = label(this, "Label2", QString(), 120, 5700, 3000, 255);
  m_entries = label(this, "Label3", QString(), 3240, 5700, 3000, 255);
  auto* cont = button(this, "iContinue", QStringLiteral("Continue"), 10500, 5640, 1860, 420);
  connect(cont, &TulnXPButton::Click, this, &QDialog::accept);

  // Comes last because fill() uses the list, the model and both labels, whose pointers have no
  // value until they are set above.
  fill();
}

viewRPS::~viewRPS() = default;

// Clears the old rows first, so a failure to open or query leaves m_read empty. A failure part way
// through gives false but keeps the rows read until then.
bool viewRPS::resetRPS() {
  m_read.clear();
  auto conn = db::Connection::open(QDir(dataFolder).filePath(QStringLiteral("rps.mdb")));
  if (!conn) return false;
  // Declared after conn, so the query is destroyed before the connection it runs on is closed and
  // removed.
  QSqlQuery q(conn->database());
  // Rows are passed once, in order, so the driver need not keep those already read.
  q.setForwardOnly(true);
  if (!q.exec(QStringLiteral("SELECT RSSBL, RASSOC, RLOCN1, RCONTACT, RADDR1 FROM RPS"))) return false;
  auto text = [&](int i) {
    const QVariant v = q.value(i);
    return v.isNull() ? QString() : v.toString();
  };
  while (q.next()) m_read.push_back({text(0), text(1), text(2), text(3), text(4)});
  // next() gives false both at the end of the rows and on an error; only lastError() tells the two
  // apart.
  return !q.lastError().isValid();
}

void viewRPS::fill() {
  // A step that fails is passed over; the window always opens.
  resetRPS();
  lookupListColumnCount = 5;
  // The shared values count from 1: caption 0, " S-B-L ", goes to index 1 and the address to index
  // 5.
  for (int i = 0; i < 5; ++i) {
    lookupListColumnCaptions[i + 1] = QString::fromLatin1(kColumns[i].caption);
    lookupListColumnWidths[i + 1] = kColumns[i].width;
  }
  QStringList captions;
  for (int i = 1; i <= lookupListColumnCount; ++i) captions << lookupListColumnCaptions[i];
  // The model must have its columns before the next step can set widths on them.
  m_model->setColumns(captions);
  for (int i = 1; i <= lookupListColumnCount; ++i) m_list->setColumnWidth(i - 1, px(lookupListColumnWidths[i]));
  const int n = int(m_read.size());
  // With no rows the headed, empty list stays and both count labels remain blank.
  if (n < 1) return;
  m_records->setText(QString::number(n) + QStringLiteral(" records"));
  m_model->setLines(std::move(m_read));
  // A moved-from vector has no promised content; clearing it makes it surely empty.
  m_read.clear();
  m_entries->setText(QString::number(n) + QStringLiteral(" entries."));
  // Addresses are the longest texts: their column is as wide as the widest of the first
  // rows, so that none of those ends in "...".
  const QFontMetrics metrics(m_list->font());
  // Starts from the width already set, so the column can only grow. At 210 pixels, a widest text
  // of 300 gives 316 with the padding, while one of 190 gives 206 and leaves 210.
  int widest = m_list->columnWidth(kAddressColumn);
  // Measuring stops at 500 rows to keep opening quick; a longer address further down may still be
  // cut.
  for (int r = 0; r < std::min(m_model->rowCount(), kMeasuredRows); ++r)
    widest =
        std::max(widest, metrics.horizontalAdvance(m_model->index(r, kAddressColumn).data().toString()) + kCellPadding);
  m_list->setColumnWidth(kAddressColumn, widest);
}

// ---------------------------------------------------------------------------------

void ViewImportedParcels() {
  viewRPS* w = viewRPS::instance();
  // exec() returns when the dialog is closed; only then may the instance be unloaded.
  w->exec();
  viewRPS::unload();
}
