/*
 * Builds the surroundings a test runs in: scratch program and data folders with the program-wide
 * values pointed at them, message boxes answered through a hook, and timers that act on modal
 * dialogs. TempFolders and MsgBoxScript set process-wide state in their constructors and replace
 * it in their destructors, so two of the same kind should not overlap. Waits for dialogs sit in
 * one static set, which a timer leaves when it finishes and dropPendingModalWaits() empties. The
 * layout and text checks walk a window's children and report what they find as test failures.
 */
#include "support.h"

#include "common/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace testsupport {

QString blankDatabaseFolder() { return QStringLiteral(VEXA_WRK_DIR); }
QString sourceFolder() { return QStringLiteral(VEXA_SOURCE_DIR); }

static void copyFolder(const QString& from, const QString& to, bool skipParcel18) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files)) {
    if (name.startsWith('.')) continue;
    // The copy made for the wrk folder keeps this file; the data folder starts without it.
    if (skipParcel18 && name == QLatin1String("sbl18.mdb")) continue;
    QFile::copy(from + '/' + name, to + '/' + name);
    // QFile::copy() carries the source's permissions over, so a read-only original would otherwise
    // give a copy that a test cannot write to.
    QFile(to + '/' + name).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

TempFolders::TempFolders(bool withDatabases) {
  EXPECT_TRUE(m_root.isValid());
  // Comes before the folders are set below, since a later reset could wipe them again.
  resetProgramValues();
  m_program = m_root.path() + "/prog";
  m_data = m_program + "/databases";
  QDir().mkpath(m_data);
  QDir().mkpath(m_program + "/forms");
  copyFolder(blankDatabaseFolder(), m_program + "/wrk", false);
  if (withDatabases) copyFolder(blankDatabaseFolder(), m_data, true);
  programFolder = m_program;
  SetDataFolder(m_data);
  setFixedClock(QDateTime(QDate(2008, 11, 12), QTime(10, 30, 0)));
  setPausesEnabled(false);
}

// The body runs before m_root is destroyed, so the program values are reset while the folder still
// exists.
TempFolders::~TempFolders() {
  setFixedClock(QDateTime());
  resetProgramValues();
}

void installShippedForms(const QStringList& names) {
  EXPECT_TRUE(QDir().mkpath(formsFolder)) << formsFolder.toStdString();
  for (const QString& name : names) {
    const QString from = sourceFolder() + "/programfolder/forms/" + name, to = formsFolder + '/' + name;
    // QFile::copy() refuses to overwrite, so an earlier copy has to go first.
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to)) << "the form " << from.toStdString() << " was not copied to "
                                       << to.toStdString();
  }
}

QString TempFolders::forms() const { return FormsFolderOf(m_data); }
QString TempFolders::path(const QString& relative) const { return m_root.path() + '/' + relative; }

void TempFolders::writeLines(const QString& file, const QStringList& lines) {
  QFile f(file);
  // A failed assertion leaves this function but not its caller, which goes on with the lines
  // unwritten.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  for (const QString& l : lines) f.write(l.toLatin1() + "\r\n");
}

QByteArray TempFolders::readAll(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QStringList TempFolders::readLines(const QString& file) {
  QString text = QString::fromLatin1(readAll(file));
  text.replace("\r\n", "\n");
  QStringList lines = text.split('\n');
  // Text that ends in a line break splits into one piece too many: "a\r\nb\r\n" gives "a", "b" and
  // "". At most one piece is dropped, so a blank last line of the file's own stays. An empty or
  // unreadable file gives an empty list.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

MsgBoxScript::MsgBoxScript() {
  // The hook holds this object's address, so the script must stay in place until its destructor
  // installs another hook. Each call is recorded before it is answered.
  setMsgBoxHook([this](const MsgBoxCall& call) {
    m_calls.push_back(call);
    if (!m_answers.empty()) {
      int a = m_answers.front();
      m_answers.pop_front();
      return a;
    }
    int b = call.buttons();
    // The default button is a flag inside the style: vbYesNo with vbDefaultButton2 answers vbNo,
    // without it vbYes. Queued answers were already returned above, whatever the buttons are.
    bool second = call.style & vb::vbDefaultButton2;
    switch (b) {
      case vb::vbOKCancel: return second ? int(vb::vbCancel) : int(vb::vbOK);
      case vb::vbYesNo: return second ? int(vb::vbNo) : int(vb::vbYes);
      case vb::vbYesNoCancel: return second ? int(vb::vbNo) : int(vb::vbYes);
      case vb::vbRetryCancel: return second ? int(vb::vbCancel) : int(vb::vbRetry);
      case vb::vbAbortRetryIgnore: return second ? int(vb::vbRetry) : int(vb::vbAbort);
      default: return int(vb::vbOK);
    }
  });
}

MsgBoxScript::~MsgBoxScript() {
  // Replaces the hook that captured this object, so that a box shown later does not reach
  // destroyed members.
  setMsgBoxHook([](const MsgBoxCall& call) {
    if (call.buttons() == vb::vbYesNo || call.buttons() == vb::vbYesNoCancel) return int(vb::vbYes);
    return int(vb::vbOK);
  });
}

MsgBoxScript& MsgBoxScript::answer(int a) {
  m_answers.push_back(a);
  return *this;
}

QStringList MsgBoxScript::texts() const {
  QStringList out;
  for (const MsgBoxCall& c : m_calls) out << c.text;
  return out;
}

namespace {
// Waits for a modal dialog that has not come yet. A waiter still pending when its test
// ends fails that test and is dropped, so it can never act on a later test's dialog;
// that is what lets the wait itself be long enough for a slow, busy machine.
std::set<QTimer*>& pendingModalWaits() {
  static std::set<QTimer*> waits;
  return waits;
}
}  // namespace

void dropPendingModalWaits() {
  auto& waits = pendingModalWaits();
  if (waits.empty()) return;
  // One failure is reported however many waits are pending.
  ADD_FAILURE() << "no modal dialog appeared before the test ended";
  for (QTimer* t : waits) {
    t->stop();
    t->deleteLater();
  }
  waits.clear();
}

void onNextModal(std::function<void(QWidget*)> action, int timeoutMs) {
  onNextModalOf(nullptr, std::move(action), timeoutMs);
}

void onNextModalOf(const char* className, std::function<void(QWidget*)> action, int timeoutMs) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(10);
  pendingModalWaits().insert(timer);
  // deleteLater() and not delete, because this runs inside the timer's own timeout signal, and
  // deleting the timer there would destroy the lambda being executed.
  auto finish = [timer]() {
    timer->stop();
    timer->deleteLater();
    pendingModalWaits().erase(timer);
  };
  // The pointer className is captured, not its text, so it must stay valid until the wait ends; a
  // string literal does.
  QObject::connect(timer, &QTimer::timeout, [finish, clock, action, timeoutMs, className]() {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && (!className || w->inherits(className))) {
      // The wait ends before the action runs: an action that starts an event loop of its own would
      // otherwise let the timer fire again and act twice.
      finish();
      action(w);
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      finish();
      ADD_FAILURE() << "no modal dialog appeared";
    }
  });
  timer->start();
}

void processEvents(int ms) {
  QElapsedTimer t;
  t.start();
  // The test comes after the pass, so the default of 0 ms still handles the waiting events once.
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (t.elapsed() < ms);
}

void screenshot(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("VEXA_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  EXPECT_TRUE(window->grab().save(folder + '/' + name + QStringLiteral(".png"))) << name.toStdString();
}

void expectLaidOut(QWidget* window, const QString& name) {
  const std::string where = name.toStdString();
  // isVisibleTo() gives the answer for a window that is not on screen too. The comparison of
  // windows leaves out controls of dialogs that are children of this one.
  auto shown = [window](const QWidget* w) { return w->isVisibleTo(window) && w->window() == window; };
  auto input = [](const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w);
  };
  const QList<QWidget*> all = window->findChildren<QWidget*>();
  for (QWidget* w : all) {
    if (!shown(w) || !input(w)) continue;
    const std::string what = where + ": " + w->objectName().toStdString();
    // The edge check needs window coordinates, as a control may sit in nested panels. The overlap
    // check below compares geometry(), which is relative to the parent, and therefore looks at
    // siblings only.
    const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    // Wholly outside is how a window keeps controls out of sight; partly outside is a fault.
    if (!window->rect().intersects(r)) continue;
    EXPECT_TRUE(window->rect().contains(r)) << what << " is cut off by the window's edge";
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) {
      EXPECT_GE(w->height(), 3 * w->fontMetrics().lineSpacing()) << what << " is too low for several lines";
    }
    for (QWidget* other : all) {
      if (other == w || other->parentWidget() != w->parentWidget() || !shown(other) || !input(other)) continue;
      if (w->isAncestorOf(other) || other->isAncestorOf(w)) continue;
      EXPECT_FALSE(w->geometry().intersects(other->geometry()))
          << what << " overlaps " << other->objectName().toStdString();
    }
  }
  for (QLabel* l : window->findChildren<QLabel*>()) {
    // The width below is that of one line of plain text, so wrapped, multi-line, picture and rich
    // text labels are left out.
    if (!shown(l) || l->wordWrap() || l->text().contains('\n') || !l->pixmap().isNull()) continue;
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
      continue;
    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width() + 1)
        << where << ": the caption \"" << l->text().toStdString() << "\" is cut";
  }
}

void expectTexts(const QWidget* window, const QList<ControlText>& texts) {
  for (const ControlText& t : texts) {
    const QString name = QString::fromLatin1(t.control);
    QObject* o = window->findChild<QWidget*>(name);
    // An action is no widget and needs a search of its own. What is found is thus one or the
    // other, which the casts for the tool tip rely on.
    if (!o) o = window->findChild<QAction*>(name);
    if (!o) {
      ADD_FAILURE() << "no control " << t.control;
      continue;
    }
    QString found;
    if (t.kind == ControlText::Tip)
      found = o->isWidgetType() ? static_cast<QWidget*>(o)->toolTip() : static_cast<QAction*>(o)->toolTip();
    else if (auto* b = qobject_cast<QAbstractButton*>(o)) found = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(o)) found = g->title();
    else if (auto* l = qobject_cast<QLabel*>(o)) found = l->text();
    else if (auto* a = qobject_cast<QAction*>(o)) found = a->text();
    else if (auto* m = qobject_cast<QMenu*>(o)) found = m->title();
    EXPECT_EQ(found, t.text) << t.control << (t.kind == ControlText::Tip ? " (tip)" : " (caption)");
  }
}

QStringList menuEntries(const QMenu* menu) {
  QStringList entries;
  for (QAction* a : menu->actions())
    if (a->isVisible()) entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return entries;
}

}  // namespace testsupport
