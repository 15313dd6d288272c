/*
 * Merges a form template with a window's record and a case, and leaves the page in the report
 * preview or in the notepad. MergeLetter drives this: it loads the template into a fresh Editor,
 * splits the addressee into the shared addressee strings, runs the registered fillers, then shows
 * the page or passes it to EditBeforePrint. The print-layer codes are a separate step,
 * FillLetterPlaceholders, which reads the addressee strings and receiptValues, so those must be
 * set before it runs. The template lists are text files in the same forms folder.
 */
#include "documents/merge.h"

#include "documents/Editor.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "documents/placeholders.h"
#include "dialogs/TaskFrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "platform/files/safewrite.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>

#include "documents/NotepadFrm.h"

namespace {
// The text of the case window's box `name`, "" when the window is not loaded.
QString caseWindowText(const QString& name) {
  // The window is found by its object name. A box of none of the three editor classes answers
  // through its "text" property, which gives "" when it has none; a box that is not found lets the
  // loop go on.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() != QLatin1String("ZPermits")) continue;
    QWidget* box = w->findChild<QWidget*>(name);
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* edit = qobject_cast<QTextEdit*>(box)) return edit->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText();
    if (box) return box->property("text").toString();
  }
  return {};
}

// Pastes the picture file at each occurrence (at most `maxCount`); an occurrence
// whose file is missing or unreadable stays as typed.
void fillPicture(RichTextBox* box, const QString& token, const QString& path, int maxCount) {
  QFile file(path);
  if (!file.exists()) return;
  const rtf::Limits limits;
  // The size is tested before the file is opened, so a picture over the limit is not read into
  // memory.
  if (file.size() > limits.maxPictureBytes || !file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  ReplaceTokenWith(
      token, box, [&](QTextCursor& c) { return rtf::insertPicture(c, bytes, {}, limits); }, maxCount);
}

void closeWait() { TaskFrm::unload(); }
}  // namespace

// Example: "12 Main St, Troy, NY 12180" gives the street "12 Main St" and the second line "Troy,
// NY 12180". Without a comma the whole text becomes the street and the city line keeps its marker;
// a blank address keeps both markers.
void SplitAddress(const QString& name, const QString& address) {
  addresseeName = name.trimmed();
  addresseeStreet = QStringLiteral("<no address>");
  addresseeCityStateZip = QStringLiteral("<no city state zip>");
  const qsizetype comma = address.indexOf(QLatin1Char(','));
  if (comma >= 0) {
    addresseeStreet = address.left(comma).trimmed();
    addresseeCityStateZip = address.mid(comma + 1).trimmed();
  } else if (!address.trimmed().isEmpty()) {
    addresseeStreet = address;
  }
}

void FillLetterPlaceholders(RichTextBox* box) {
  if (!box) return;
  // Long reports hold few of the codes: each is looked for in one copy of the text,
  // taken again after the letterhead, the only fill whose text is filled further.
  QString raw = box->document()->toRawText();
  // Holds raw by reference, so the copy taken after the letterhead is the one later tests search.
  const auto present = [&raw](const QString& token) { return raw.contains(token, Qt::CaseInsensitive); };
  const auto plain = [&](const QString& token, const QString& value) {
    if (present(token)) ReplaceTokenPlain(token, value, 1, box);
  };
  const auto typed = [&](const QString& token, const QString& value) {
    if (present(token)) ReplaceToken(token, value, 1, box);
  };
  // The shared variable itself is raised, so later readers of pageNumber see 1 as well.
  if (pageNumber < 1) pageNumber = 1;
  plain(QStringLiteral("##"), QString::number(pageNumber));
  const QDateTime now = Now();
  const QDate today = now.date();
  // An entry of monthNames, indexed from 1 for January, wins over the English name. The day that
  // follows has two digits, as in "March 05".
  const QString month = monthNames[today.month()].isEmpty() ? QLocale(QLocale::English).monthName(today.month())
                                                            : monthNames[today.month()];
  plain(QStringLiteral("%dl"), month + today.toString(QStringLiteral(" dd, yyyy")));
  plain(QStringLiteral("%ds"), today.toString(QStringLiteral("MM-dd-yyyy")));
  plain(QStringLiteral("%tm"), now.time().toString(QStringLiteral("HH:mm:ss")));
  for (const char* t : {"%ln", "%mi", "%id"}) plain(QString::fromLatin1(t), QString());
  // The letterhead goes in after the page, date and time codes and before the addressee: "%nm"
  // inside it is still filled by this call, while "%dl" inside it stays as it is.
  if (present(QStringLiteral("%mh"))) {
    ReplaceTokenRich(QStringLiteral("%mh"), letterhead, box, true);
    raw = box->document()->toRawText();
  }
  for (const char* t : {"%ms", "%me"}) plain(QString::fromLatin1(t), QString());
  typed(QStringLiteral("%nm"), addresseeName);
  typed(QStringLiteral("%ad"), addresseeStreet);
  typed(QStringLiteral("%zp"), addresseeCityStateZip);
  const QString data = dataFolderSetting;
  if (present(QStringLiteral("%pi"))) fillPicture(box, QStringLiteral("%pi"), data + QStringLiteral("/pics/MP"), -1);
  if (present(QStringLiteral("%si")))
    fillPicture(box, QStringLiteral("%si"), data + QStringLiteral("/memos/sig.bmp"), -1);
  if (present(QStringLiteral("%lo")))
    fillPicture(box, QStringLiteral("%lo"), data + QStringLiteral("/memos/logo.bmp"), 1);
  // Without a percent sign in the copy none of the fifty numbered codes can match, so the loop is
  // skipped.
  if (!present(QStringLiteral("%"))) return;
  for (int i = 1; i <= 25; ++i) {
    // A leading zero keeps the codes at two digits: 3 gives "%03" and "%$03". The loop reads
    // receiptValues from 1 to 25, so the array needs at least 26 entries.
    const QString digits = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    plain(QLatin1Char('%') + digits, receiptValues[i]);
    typed(QStringLiteral("%$") + digits, receiptValues[i]);
  }
}

QString TemplateListPath(int windowCode) {
  return formsFolder + QLatin1Char('/') + QString::number(windowCode) + QStringLiteral("custom.txt");
}

QList<TemplateEntry> ReadTemplateList(const QString& path, int cap) {
  QList<TemplateEntry> entries;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return entries;
  // Splitting at the line feed leaves a carriage return at the end of Windows lines; the trimming
  // below removes it.
  QStringList lines = rtf::fromWindows1252(file.readAll()).split(QLatin1Char('\n'));
  if (lines.size() > 1 && lines.last().isEmpty()) lines.removeLast();  // the last line's end
  const double n = Val(lines.first().trimmed());
  // Rounding infinity or a non-number has no defined result, so such a count is taken as 0. A
  // count of 0 or less gives an empty list.
  const qint64 count = std::isfinite(n) ? std::llround(n) : 0;
  const qint64 wanted = std::min<qint64>(count, cap);
  for (qint64 k = 0; k < wanted; ++k) {
    const qsizetype at = 1 + 2 * k;
    if (at + 1 >= lines.size()) break;
    entries.append({lines[at].trimmed(), lines[at + 1].trimmed()});
  }
  return entries;
}

bool EditBeforePrint(RichTextBox* body) {
  // The name is appended directly, so the folder path must already end with a separator.
  const QString path = TempFolderPath() + QStringLiteral("tmp.rtf");
  QString why;
  if (!files::writeFile(path, rtf::write(*body->document()), &why)) {
    MsgBox(QStringLiteral("The document could not be saved for editing as ") + path + QStringLiteral(":\n") + why,
           vb::vbExclamation, QStringLiteral(" Error Saving"));
    return false;
  }
  // Both paths are set before the notepad is asked for, because a notepad loaded by this call
  // takes its document from workPath.
  currentDocName = path;
  workPath = path;
  // A notepad that is open keeps its document: it reads workPath only when it loads.
  NotepadFrm* pad = NotepadFrm::instance();
  pad->show();
  pad->raise();
  pad->activateWindow();
  return true;
}

bool MergeLetter(const QString& templateName, int windowCode, const std::optional<LetterCase>& ofCase) {
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Printing to default printer..."));
  wait->show();
  // Lets the wait window paint before the loading below holds up the event loop.
  QApplication::processEvents();

  Editor* editor = Editor::fresh();
  editor->clearBoxes();
  RichTextBox* body = editor->RichTextBox1;
  const QString path = formsFolder + QLatin1Char('/') + templateName;
  // Closes the wait window before the message appears, so it does not stay open behind a failed
  // merge.
  const auto fail = [&](const QString& more) {
    closeWait();
    MsgBox(QStringLiteral("The form file ") + path +
               QStringLiteral(" cannot be located\n or not an RTF file. Please check your form definition file ") +
               QString::number(windowCode) + QStringLiteral("custom.txt\nto ensure there are no typos.") + more,
           vb::vbCritical, QStringLiteral(" Error Loading"));
    PauseSeconds(1);
    return false;
  };
  // A list entry names a file of the forms folder, never a path.
  if (templateName.isEmpty() || templateName.contains(QLatin1Char('/')) || templateName.contains(QLatin1Char('\\')) ||
      templateName.contains(QStringLiteral("..")) || !FileExists(path))
    return fail(QString());
  const RichTextBox::LoadResult read = body->loadForm(path);
  if (!read.loaded()) return fail(read.tooLargeDetail());
  if (read.status == RichTextBox::LoadStatus::Damaged)
    MsgBox(QStringLiteral("The form file ") + path +
               QStringLiteral(" is damaged; it is used without what could not be read:\n") + read.message,
           vb::vbExclamation, QStringLiteral(" Error Loading"));

  // A given case supplies the addressee whatever the case window shows; otherwise two boxes of
  // that window are read, and they give "" when it is not loaded.
  if (ofCase) SplitAddress(ofCase->name, ofCase->address);
  else SplitAddress(caseWindowText(QStringLiteral("Text1(20)")), caseWindowText(QStringLiteral("Text1(21)")));
  // The window's own filler runs first and so has first call on a code both fillers know. For the
  // case window this step is skipped, or its filler could run twice.
  if (windowCode != kCaseWindow)
    if (const PlugVarsFn own = RegisteredPlugVars(windowCode)) own(body);
  // An empty function, given or looked up, is skipped, and the case codes stay in the text.
  if (const PlugVarsFn caseFill = ofCase ? ofCase->fill : RegisteredPlugVars(kCaseWindow)) caseFill(body);
  // Cleared only after the fillers, because FillCommonCodes merges workPath for "%sh".
  // EditBeforePrint sets it anew.
  workPath.clear();

  if (editBeforePrint) {
    const bool saved = EditBeforePrint(body);
    PauseSeconds(1);
    closeWait();
    return saved;
  }
  // The preview opens at the top of the page and takes no typing.
  body->setSelStart(0);
  body->setReadOnly(true);
  editor->show();
  PauseSeconds(1);
  closeWait();
  return true;
}
