// The case window's printing: the print command's built-in printouts (the application
// detail and the owner's mailing label), the receipt of a case, the case placeholders
// every letter of the system is filled with, and the owners' labels or letters for the
// cases filed in a date range.
#include "cases/FieldMap.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "dialogs/TaskFrm.h"
#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "documents/merge.h"
#include "documents/placeholders.h"
#include "documents/query.h"
#include "documents/receipt.h"
#include "parcels/mdb.h"
#include "platform/db/recordset.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace {
// Entries of the case map offered as placeholders: the school district and the fields
// after it are not.
constexpr int kCasePlaceholderFields = 91;

ZPermits* caseWindow(RecordForm* form) { return static_cast<ZPermits*>(form); }

// The wait window with its progress bar, as the list reports and label runs show it.
void showProgress() {
  TaskFrm* wait = TaskFrm::instance();
  wait->show();
  wait->repaint();
  QApplication::processEvents();
  wait->setProgress(0);
}
}  // namespace

void ZPermits::addCasePrinting(RecordFormDescriptor& s) {
  s.printChoices = {{QStringLiteral("Application Detail"),
                     [](RecordForm* f) {
                       hopCase = controlText(f->box(1)).trimmed();
                       caseWindow(f)->PrintApplicationDetail(1);
                     }},
                    {QStringLiteral("Label for Mailing"), [](RecordForm* f) {
                       LabelFrm::showModal();
                       if (dialogAnswer) return;
                       labelTemplate = QStringLiteral("lab.rtf");
                       caseWindow(f)->PrintOwnerLabel();
                     }}};
  s.placeholderFieldCount = kCasePlaceholderFields;
  s.plugVarsExtras = [](RichTextBox* box) {
    if (ZPermits* w = ZPermits::existing()) w->plugCaseValues(box);
  };
}

void ZPermits::buildCasePrinting() {
  const auto entry = [this](const char* name, const QString& caption, void (ZPermits::*handler)()) {
    QAction* a = options->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, handler);
  };
  entry("monthlynumber", QStringLiteral("Application by Month"), &ZPermits::monthlynumber_Click);
  entry("exppermits", QStringLiteral("Report of Project Status.."), &ZPermits::exppermits_Click);
  entry("expiringsoon", QStringLiteral("Report of Active Application"), &ZPermits::expiringsoon_Click);
  connect(printreceipt, &QAction::triggered, this, &ZPermits::printreceipt_Click);
}

// The values of the case placeholders that are not fields of the row.
void ZPermits::plugCaseValues(RichTextBox* box) {
  ReplaceToken(QStringLiteral("%nm"), addresseeName, 1, box);
  ReplaceToken(QStringLiteral("%ad"), addresseeStreet, 1, box);
  ReplaceToken(QStringLiteral("%zp"), addresseeCityStateZip, 1, box);
  ReplaceToken(QStringLiteral("%stat"), caseStatusText, 1, box);
  reportRecordset = &datPrimaryRS;
  const QString key = datPrimaryRS.hasCurrentRow()
                          ? mdb::currentSBL([this](const QString& f) { return datPrimaryRS.value(f); })
                          : QString();
  ReplaceToken(QStringLiteral("%sbl"), key.isEmpty() ? QString() : mdb::mysbl2SBL(key), 1, box);
}

LetterCase ZPermits::letterCaseOf(const QString& number) {
  ZPermits* shown = ZPermits::existing();
  std::shared_ptr<db::Connection> connection = shown ? shown->datPrimaryRS.connection() : nullptr;
  if (!connection) connection = db::Connection::open(dataFolder + QStringLiteral("/pbproj.mdb"));
  auto row = std::make_shared<db::Recordset>();
  if (connection) row->open(connection, {QStringLiteral("SELECT * FROM PBPROJ WHERE PBCASE = ?"), {number}});
  const auto value = [row](const QString& field) { return row->hasCurrentRow() ? row->value(field) : QVariant(); };
  const FieldMap map = LoadFieldMapPBPROJ();
  const auto shownIn = [&](int box) {
    const FieldEntry* e = map.entryForBox(box);
    return e ? FieldText(value(e->field)) : QString();
  };
  LetterCase letter;
  letter.name = shownIn(20);
  letter.address = shownIn(21);
  QList<FieldPlaceholder> fields;
  const RecordFormDescriptor desc = shown ? shown->descriptor() : RecordFormDescriptor();
  for (const FieldEntry& e : map.entries().mid(0, kCasePlaceholderFields))
    fields.append(FieldPlaceholder{e.field, desc.richPlaceholderFields.contains(e.field, Qt::CaseInsensitive)});
  // The same placeholders as the case window's own fill, in the same order.
  letter.fill = [row, value, number, fields, withTime = desc.placeholdersWithTime](RichTextBox* box) {
    FillCommonCodes(box);
    ReplaceToken(QStringLiteral("%nm"), addresseeName, 1, box);
    ReplaceToken(QStringLiteral("%ad"), addresseeStreet, 1, box);
    ReplaceToken(QStringLiteral("%zp"), addresseeCityStateZip, 1, box);
    ReplaceToken(QStringLiteral("%stat"),
                 row->hasCurrentRow() ? statusVerbose(value(QStringLiteral("PBSTATUS")).toString()) : QString(), 1,
                 box);
    const QString key = row->hasCurrentRow() ? mdb::currentSBL(value) : QString();
    ReplaceToken(QStringLiteral("%sbl"), key.isEmpty() ? QString() : mdb::mysbl2SBL(key), 1, box);
    ReplaceToken(QStringLiteral("%proj"), number, 1, box);
    FillFieldPlaceholders(box, fields, value, withTime);
  };
  return letter;
}

void ZPermits::printreceipt_Click() {
  receipt* r = receipt::instance();
  const QString name = controlText(box(8)), address = controlText(box(9)), number = controlText(box(1));
  r->Text1->setText(name);
  r->Text2->setText(address);
  SplitAddress(name, address);
  // A case carries no amount of its own: the clerk types what was paid.
  r->Text3->clear();
  r->Text7->setText(number);
  r->Text4->setText(QStringLiteral("PLANNING BOARD CASE # ") + number);
  r->show();
  r->raise();
}

void ZPermits::PrintOwnerLabel() {
  SplitAddress(getdata(QStringLiteral("PBOWNRNAME1")), getdata(QStringLiteral("PBOWNRADDR1")));
  query::PrintLabels(1, {});
}

void ZPermits::labexpexpired(int& mode) {
  if (mode > 80) mode -= 80;
  dialogAnswer = false;
  const QDate first = ParseDate(Pass1->text().trimmed()), second = ParseDate(Pass2->text().trimmed());
  if (!first.isValid() || !second.isValid()) {
    MsgBox(QStringLiteral("The dates of the range are not valid dates."), vb::vbExclamation, QStringLiteral(" Dates"));
    dialogAnswer = true;
    return;
  }
  // Only cases still without a status: a decided, cancelled or voided case gets no
  // letter about an expired permit.
  const db::Query cases{QStringLiteral("SELECT * FROM PBPROJ WHERE PBFILEDATE > ? AND PBFILEDATE < ? AND "
                                       "(PBSTATUS IS NULL OR PBSTATUS = '') ORDER BY PBFILEDATE, PBCASE"),
                        {first, second}};
  labelListMode = true;
  showProgress();
  SavePosition();
  const bool opened = datPrimaryRS.open(datPrimaryRS.connection(), cases);
  recordCount = opened ? datPrimaryRS.recordCount() : 0;
  if (!opened || recordCount < 1) {
    TaskFrm::unload();
    if (!opened)
      MsgBox(QStringLiteral("The cases could not be read:\r\n") + datPrimaryRS.lastError().text, vb::vbExclamation,
             QStringLiteral(" Error"));
    else
      MsgBox(QStringLiteral("No records meet the criteria."), vb::vbInformation,
             QStringLiteral(" Record(s) not Found"));
    dialogAnswer = true;
    RestorePosition();
    return;
  }
  const int count = int(recordCount);
  progressStep = count < 2 ? TaskFrm::kFullWidth : double(TaskFrm::kFullWidth) / count;
  progressWidth = 0;
  Editor* preview = Editor::instance();
  preview->clearBoxes();
  // The wait window goes when a window is activated meanwhile: it is looked up each time.
  const auto advance = [&] {
    progressWidth += progressStep;
    if (TaskFrm* wait = TaskFrm::existing()) wait->setProgress(int(progressWidth + 0.5));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  const auto addressee = [this] {
    SplitAddress(getdata(QStringLiteral("PBOWNRNAME1")), getdata(QStringLiteral("PBOWNRADDR1")));
  };
  if (labelMode) {
    labelStartColumn = 1;
    labelStartRow = 1;
    query::PrintLabels(count, [&](int index, RichTextBox*) {
      if (index == 0) datPrimaryRS.moveFirst();
      else datPrimaryRS.moveNext();
      addressee();
      advance();
    });
  } else if (cPrint::PrinterSetup(marginLeft * 1440.0, marginTop * 1440.0, marginRight * 1440.0,
                                  marginBottom * 1440.0)) {
    // One printout with a page per letter, so a PDF holds the whole run.
    RichTextBox* body = preview->RichTextBox1;
    for (bool more = datPrimaryRS.moveFirst(); more && !datPrimaryRS.eof(); more = datPrimaryRS.moveNext()) {
      body->clear();
      body->setFont(QFont(QStringLiteral("Courier New"), int(letterFontSize)));
      if (!query::DoMemoForm()) break;
      addressee();
      currentProject = getdata(QStringLiteral("PBCASE"));
      caseStatusText = statusVerbose(getdata(QStringLiteral("PBSTATUS")));
      PlugVars(body);
      if (!cPrint::PrintRichTextInJob(body, 0, true)) break;
      advance();
    }
    cPrint::EndRichTextPrint(body);
  }
  RestorePosition();
  TaskFrm::unload();
}
