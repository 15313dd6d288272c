#include "cases/LookupLists.h"

#include "common/mainfrm.h"
#include "common/services.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// A list of a hundred entries is a few kilobytes: a file far larger is not a list.
constexpr qint64 kMaxBytes = 1 << 20;
constexpr int kMaxLine = 2048;
constexpr int kMaxForms = 20, kMaxProviders = 100;

// The lines of a text file, or false for a missing, unreadable or binary file.
bool readLines(const QString& path, QStringList* lines) {
  if (!FileExists(path)) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.read(kMaxBytes);
  if (bytes.contains('\0')) return false;
  QString text = DecodeText(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  *lines = text.split(QLatin1Char('\n'));
  return true;
}

// The number a count line starts with (leading blanks allowed); 0 when none.
int leadingCount(const QString& line, int most) {
  static const QRegularExpression digits(QStringLiteral("^\\s*(\\d{1,9})"));
  const QRegularExpressionMatch m = digits.match(line);
  return m.hasMatch() ? qMin(m.captured(1).toInt(), most) : 0;
}
}  // namespace

FormsList ReadFormsList(const QString& path) {
  FormsList list;
  for (QString& f : formsListFiles) f.clear();
  QStringList lines;
  if (!readLines(path, &lines)) return list;
  list.found = true;
  int next = 1;
  const int wanted = leadingCount(lines.value(0), kMaxForms);
  for (int i = 1; i <= wanted && next + 1 < lines.size(); ++i) {
    const QString name = lines.at(next++).left(kMaxLine);
    const QString file = lines.at(next++).left(kMaxLine).trimmed();
    formsListFiles[i] = file;
    list.names << name;
  }
  return list;
}

QString FormsListFilePath(int index) {
  if (index < 0 || index + 1 > kMaxForms) return {};
  const QString name = formsListFiles[index + 1];
  if (name.isEmpty()) return {};
  // The list is data: a name may only point at a file inside the forms folder.
  const QString folder = QDir::cleanPath(QFileInfo(formsFolder).absoluteFilePath());
  const QString path =
      QDir::cleanPath(folder + QLatin1Char('/') + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
  if (QDir::isAbsolutePath(name) || !path.startsWith(folder + QLatin1Char('/'))) return {};
  const QString real = QFileInfo(path).canonicalFilePath();
  const QString realFolder = QFileInfo(folder).canonicalFilePath();
  if (!real.isEmpty() && !realFolder.isEmpty() && !real.startsWith(realFolder + QLatin1Char('/'))) return {};
  return path;
}

GisList ReadGisList(const QString& path) {
  GisList list;
  for (QString& l : gisLinks) l.clear();
  QStringList lines;
  if (!readLines(path, &lines)) return list;
  list.found = true;
  int next = 0;
  const auto readLine = [&]() { return next < lines.size() ? lines.at(next++).left(kMaxLine) : QString(); };
  const QString first = readLine();
  const int comma = first.indexOf(QLatin1Char(','));
  list.prompt = comma >= 0 ? first.mid(comma + 1).trimmed() : readLine().trimmed();
  const int wanted = leadingCount(first.left(comma >= 0 ? comma : first.size()), kMaxProviders);
  int entry = 0;
  for (int i = 1; i <= wanted && next < lines.size(); ++i) {
    const QString name = readLine();
    const QString link = readLine().trimmed();
    // A nameless entry goes with its link, so each name keeps its own link.
    if (name.trimmed().isEmpty()) continue;
    gisLinks[++entry] = link;
    list.names << name;
  }
  return list;
}

bool LoadGisProviders(QComboBox* box) {
  box->clear();
  const GisList list = ReadGisList(programFolder + QStringLiteral("/GIS.txt"));
  if (!list.found) return false;
  box->addItems(list.names);
  box->setEditText(list.prompt);
  box->show();
  return true;
}

void OpenGisProvider(int index) {
  if (index < 0 || index + 1 > kMaxProviders) return;
  const QString link = gisLinks[index + 1];
  if (!link.isEmpty()) OpenLink(link);
}
