/*
 * Finds the parcels inside a square around a target parcel and stores them as ADJ rows of one
 * case. setTarget fixes the key and the case, the Continue handler turns the distance into a
 * half-width, SurroundingP reads the target's coordinates and runs the search, and writeParcels
 * inserts or updates the rows in one transaction. m_outcome carries the result back to the
 * handler, which then rereads the adjacent window or opens the nothing-found dialog. Events are
 * processed during the pass, so m_running holds off closing, cancelling and a second start until
 * it ends.
 */
#include "adjacent/Surrounding.h"

#include "adjacent/adjfrm.h"
#include "adjacent/noauto.h"
#include "common/mainfrm.h"
#include "common/roleguard.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dialogkit.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "platform/db/parcelsquare.h"
#include "platform/db/values.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

using namespace dialogkit;

namespace {
QString crlf() { return QStringLiteral("\r\n"); }

// A coordinate as the search reads it: Null, text and anything not finite count as 0.
double coordinate(const QVariant& stored) {
  bool ok = false;
  const double v = stored.toDouble(&ok);
  // A missing value and a stored 0 come out alike, which is why SurroundingP reads 0 in both
  // coordinates as "no position".
  return ok && std::isfinite(v) ? v : 0.0;
}

// A value in the stored form of its ADJ column: texts cut to the column's width.
QVariant adjValue(const QString& field, const QVariant& value) {
  static const db::Table* table = db::findTable(QStringLiteral("ADJ"));
  for (const db::Column& c : table->columns)
    if (c.name == field) return db::toBindable(db::toStored(c, value));
  // A field name that matches no column exactly gets its value back unconverted and uncut.
  return value;
}

}  // namespace

Surrounding::Surrounding() {
  setObjectName(QStringLiteral("Surrounding"));
  setFont(formFont());
  setWindowTitle(QStringLiteral(" Surrounding Parcels"));
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  centreFixed(this, 4455, 1995);
  Label1 = label(this, "Label1", QStringLiteral("Select the distance from the target parcel:"), 240, 180, 4000, 285);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  // A typed "2" means 2 feet, not the 250 of the list that a completion would make of it.
  Combo1->setCompleter(nullptr);
  Combo1->addItems({QStringLiteral("250"), QStringLiteral("500"), QStringLiteral("750")});
  // Filling an empty combo box selects its first entry; this undoes that, so Continue refuses
  // until the user has picked or typed a distance.
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(QString());
  place(Combo1, 240, 540, 1500, 330);
  Label2 = label(this, "Label2", QStringLiteral("feet"), 1860, 570, 600, 285);
  Label3 = label(this, "Label3", QStringLiteral("Target "), 240, 1020, 4000, 285);
  // Parameters of the opener, below the visible area.
  Text1 = textBox(this, "Text1", QString(), 240, 2400, 1500, 330);
  Text2 = textBox(this, "Text2", QString(), 1800, 2400, 1500, 330);
  iContinue = button(this, "iContinue", QStringLiteral("Continue"), 1560, 1440, 1260, 405);
  iCancel = button(this, "iCancel", QStringLiteral("Cancel "), 2940, 1440, 1260, 405);
  iContinue->setDefault(true);
  connect(iContinue, &TulnXPButton::Click, this, &Surrounding::iContinue_Click);
  connect(iCancel, &TulnXPButton::Click, this, &Surrounding::iCancel_Click);
  connectionText = QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=") + parcelDbPath + QLatin1Char(';');
}

// An empty key empties both boxes, and Continue then stops at "Invalid SBL". Not to be called
// during a pass: writeParcels reads m_case again for each row it inserts, with events processed in
// between.
void Surrounding::setTarget(const QString& key, const QString& caseNumber) {
  m_case = caseNumber;
  Text1->setText(key);
  Text2->setText(key.isEmpty() ? QString() : mdb::mysbl2SBL(key));
  Label3->setText(QStringLiteral("Target ") + Text2->text());
}

std::optional<double> Surrounding::readDistance(const QString& text) {
  static const QRegularExpression plain(QStringLiteral("^(\\d{1,9}(\\.\\d*)?|\\.\\d+)$"));
  const QString t = text.trimmed();
  if (!plain.match(t).hasMatch()) return std::nullopt;
  return t.toDouble();
}

// The fraction is cut, not rounded: 250 feet give 76.2 and so 76, 2000 feet give 609, and anything
// below 3.28 feet gives 0.
double Surrounding::halfWidthOf(double feet) { return std::trunc(feet / 3.28); }

void Surrounding::closeEvent(QCloseEvent* event) {
  if (m_running) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void Surrounding::iCancel_Click() {
  if (m_running) return;
  dialogAnswer = true;
  close();
}

void Surrounding::iContinue_Click() {
  if (m_running || ReadOnlyUserRefused()) return;
  const std::optional<double> feet = readDistance(Combo1->currentText());
  if (!feet || *feet < 1 || *feet > 2000) {
    MsgBox(QStringLiteral("Distance out of range."), vb::vbOKOnly);
    return;
  }
  distance = *feet;
  QString key = Text1->text().trimmed();
  if (key.isEmpty()) {
    MsgBox(QStringLiteral("Invalid SBL"), vb::vbOKOnly);
    return;
  }
  double half = halfWidthOf(distance);
  m_running = true;
  iContinue->setEnabled(false);
  // Looked up again after the pass instead of keeping this pointer, so that a window gone while
  // events ran is not touched.
  if (adjfrm* adjacent = adjfrm::existing()) adjacent->setBusy(true);
  dialogAnswer = false;
  SurroundingP(key, half);
  // SurroundingP can return early with the wait window still open; unloading it here covers all
  // its exits.
  TaskFrm::unload();
  if (adjfrm* adjacent = adjfrm::existing()) adjacent->setBusy(false);
  // Has to be cleared before close() below, because closeEvent ignores a close while it is set.
  // Outcome::Stopped needs no branch: the user has had a message by then.
  m_running = false;
  if (m_outcome == Outcome::Written) refreshAdjacentWindow();
  else if (m_outcome == Outcome::NothingFound) noauto::instance()->exec();
  close();
}

void Surrounding::SurroundingP(QString& key, double& halfWidth) {
  // True stands unless rows get written, and NothingFound is the starting outcome, so the plain
  // returns for missing coordinates or an empty result lead to the nothing-found dialog.
  dialogAnswer = true;
  targetKey = key;
  m_outcome = Outcome::NothingFound;
  mdb* parcels = mdb::instance();
  if (!parcels->SBLExists(targetKey)) {
    // A lookup that failed has said why already.
    if (!parcels->lookupFailed())
      response = MsgBox(QStringLiteral("The Section, Block and Lot info cannot be found.") + crlf() +
                            QStringLiteral("Please ensure the S-B-L format is followed") + crlf(),
                        vb::vbOKOnly | vb::vbCritical, QStringLiteral(" SBL not found"));
    m_outcome = Outcome::Stopped;
    return;
  }
  const std::shared_ptr<db::Connection> connection = parcels->connection();
  if (sblVersion != 18 || !connection) return;  // a parcel table without coordinates
  const double north = coordinate(parcels->field(QStringLiteral("NORTHCOORD")));
  const double east = coordinate(parcels->field(QStringLiteral("EASTCOORD")));
  if (north == 0 && east == 0) return;

  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Generating List.."));
  wait->setProgress(0);
  wait->show();
  // Lets the wait window paint before the search, which runs without processing events here.
  QApplication::processEvents();
  // The sibling suite's shared parcel file is not ours to add tables to; without the
  // index the same rows come from the plain range query.
  const bool indexed = !shareSiblingParcels && db::ensureParcelIndex(*connection);
  const db::Square square{north, east, halfWidth};
  recordSource = indexed ? db::Query{db::indexedSquareSql(), db::indexedSquareParams(square)}
                         : db::Query{db::plainSquareSql(), db::plainSquareParams(square)};
  bool ok = false;
  const std::vector<QVariantList> found = db::parcelsInSquare(*connection, square, indexed, &ok);
  foundCount = float(found.size());
  // Tested before the empty check, as a failed search must end in Stopped and not pass for one
  // without parcels.
  if (!ok) {
    MsgBox(QStringLiteral("The parcel table could not be searched.") + crlf() + connection->lastError().text,
           vb::vbOKOnly | vb::vbCritical);
    m_outcome = Outcome::Stopped;
    return;
  }
  if (found.empty()) return;
  m_outcome = writeParcels(found);
  dialogAnswer = m_outcome != Outcome::Written;
}

Surrounding::Outcome Surrounding::writeParcels(const std::vector<QVariantList>& found) {
  const auto fail = [](const QString& why) {
    MsgBox(QStringLiteral("The record could not be stored.") + crlf() + why, vb::vbOKOnly | vb::vbCritical);
    return Outcome::Stopped;
  };
  std::shared_ptr<db::Connection> adj;
  // An adjacent window open on the same case lends its connection; otherwise the file is opened
  // separately. The shared pointer keeps the connection alive even if that window closes while
  // events are processed below.
  if (adjfrm* window = adjfrm::existing(); window && window->windowCase() == m_case && window->datPrimaryRS.isOpen())
    adj = window->datPrimaryRS.connection();
  db::Error openError;
  if (!adj) adj = db::Connection::open(dataFolder + QStringLiteral("/pbadj.mdb"), &openError);
  if (!adj) return fail(openError.text);

  db::Transaction transaction(*adj);
  if (!transaction.isActive()) return fail(transaction.error().text);
  // The case's rows by parcel key, read once: one look-up per parcel found. Read under
  // the write lock, so that a row another workstation removed or added before it is
  // neither updated in vain (the parcel lost) nor added twice.
  bool ok = false;
  // Keys are compared in upper case. Should two rows of the case share a key, the one read later
  // replaces the other here and is the only one updated.
  QHash<QString, qint64> listed;
  for (const QVariantList& row : adj->rows(QStringLiteral("SELECT SEQ, ASBLF FROM ADJ WHERE ACASE = ?"), {m_case}, &ok))
    listed.insert(row[1].toString().toUpper(), row[0].toLongLong());
  if (!ok) return fail(adj->lastError().text);
  QSqlQuery insert(adj->database()), update(adj->database());
  insert.prepare(
      QStringLiteral("INSERT INTO ADJ (ACASE, STATUS, ASBLF, ASBLS, AASSOC, AMAILING, ALOCN1, AGISLINKR, "
                     "ANOTES, WPHONE, BYUSER, TSTAMP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
  // A parcel listed already keeps what the user wrote about it: notes and phone.
  update.prepare(
      QStringLiteral("UPDATE ADJ SET STATUS = ?, ASBLS = ?, AASSOC = ?, AMAILING = ?, ALOCN1 = ?, "
                     "AGISLINKR = ?, BYUSER = ?, TSTAMP = ? WHERE SEQ = ?"));
  const QString target = targetKey.toUpper();
  const QVariant user = adjValue(QStringLiteral("BYUSER"), currentUser.left(18));
  const QVariant stamp = adjValue(QStringLiteral("TSTAMP"), Now());
  const QVariant active = QStringLiteral("A");
  // Four parcels move the bar a quarter each. The sum stays a double and is cut to int only for
  // display, so lost fractions do not add up.
  const double step = double(TaskFrm::kFullWidth) / double(found.size() < 2 ? 1 : found.size());
  double progress = 0;
  int written = 0;
  for (const QVariantList& parcel : found) {
    const QString key = parcel[0].toString();
    const QString display = mdb::mysbl2SBL(key);
    progress += step;
    // The target lies in its own square and must not become its own neighbour; it is recognised by
    // stored key or by the case's display form.
    if (key.toUpper() == target || display == caseSbl) continue;
    const QVariant contact = adjValue(QStringLiteral("AASSOC"), parcel[1].toString());
    const QVariant mailing = adjValue(QStringLiteral("AMAILING"), parcel[2].toString());
    const QVariant location = adjValue(QStringLiteral("ALOCN1"), parcel[3].toString());
    const QVariant link = adjValue(QStringLiteral("AGISLINKR"), parcel[4].toString());
    const QVariant shown = adjValue(QStringLiteral("ASBLS"), display);
    QSqlQuery& q = listed.contains(key.toUpper()) ? update : insert;
    if (&q == &update) {
      // Values bind by position, so this order must follow the placeholders of the UPDATE, with
      // SEQ last for its WHERE.
      for (const QVariant& v : {active, shown, contact, mailing, location, link, user, stamp}) q.addBindValue(v);
      q.addBindValue(listed.value(key.toUpper()));
    } else {
      // Twelve values in the column order of the INSERT; the two QString() entries line up with
      // ANOTES and WPHONE.
      const QVariantList values{adjValue(QStringLiteral("ACASE"), m_case),
                                active,
                                adjValue(QStringLiteral("ASBLF"), key),
                                shown,
                                contact,
                                mailing,
                                location,
                                link,
                                QString(),
                                QString(),
                                user,
                                stamp};
      for (const QVariant& v : values) q.addBindValue(v);
    }
    if (!q.exec()) return fail(q.lastError().text());
    ++written;
    // The wait window may have gone while events ran (a window's activation closes it).
    if (TaskFrm* wait = TaskFrm::existing()) wait->setProgress(int(progress));
    QApplication::processEvents();
  }
  if (!transaction.commit()) return fail(transaction.error().text);
  // Skipped parcels are not counted: a search that met only the target itself ends as NothingFound
  // although the query returned a row.
  return written > 0 ? Outcome::Written : Outcome::NothingFound;
}

void Surrounding::refreshAdjacentWindow() {
  adjfrm* window = adjfrm::existing();
  if (!window) return;
  window->RequeryRecords();
  // The window's rows are ordered by SEQ, so the last one is the row with the highest SEQ. An
  // empty list has no row to show, but norm() still runs.
  if (!window->dbisempty()) {
    window->datPrimaryRS.moveLast();
    window->ShowCurrentRecord();
  }
  window->norm();
}
