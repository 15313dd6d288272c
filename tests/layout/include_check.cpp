// Checks the layout of the sources: every #include "folder/…" (and __has_include) of
// a file under src/<layer>/ must name a header of a folder that <layer> may include,
// by the table the build writes from the libraries' declared dependencies.
//
//   include_check <src folder> <layers table>
//
// Prints each wrong include as "file:line: …" and exits 1 when there is one.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

void say(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }

// "folder: a b c" lines; '#' starts a comment.
bool readTable(const QString& path, QHash<QString, QStringList>* table) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    say(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    return false;
  }
  int lineNo = 0;
  while (!file.atEnd()) {
    ++lineNo;
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const int colon = line.indexOf(':');
    if (colon <= 0) {
      say(QStringLiteral("%1:%2: not a \"folder: folders…\" line").arg(path).arg(lineNo));
      return false;
    }
    (*table)[line.left(colon).trimmed()] = line.mid(colon + 1).split(' ', Qt::SkipEmptyParts);
  }
  return !table->isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    say(QStringLiteral("usage: include_check <src folder> <layers table>"));
    return 2;
  }
  const QDir src(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
  QHash<QString, QStringList> allowed;
  if (!readTable(QString::fromLocal8Bit(argv[2]), &allowed)) return 2;

  static const QRegularExpression include(
      QStringLiteral(R"re(^\s*#\s*(?:include|if\s+__has_include\s*\(|elif\s+__has_include\s*\()\s*"([^"]+)")re"));
  int wrong = 0;
  int checked = 0;
  QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = src.relativeFilePath(path);
    const QString layer = rel.section('/', 0, 0);
    if (!rel.contains('/')) {
      say(QStringLiteral("src/%1: a source file outside every layer folder").arg(rel));
      ++wrong;
      continue;
    }
    if (!allowed.contains(layer)) {
      say(QStringLiteral("src/%1: the folder src/%2 is not a declared layer").arg(rel, layer));
      ++wrong;
      continue;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
      say(QStringLiteral("src/%1: cannot be read (%2)").arg(rel, file.errorString()));
      ++wrong;
      continue;
    }
    int lineNo = 0;
    while (!file.atEnd()) {
      ++lineNo;
      const QString line = QString::fromUtf8(file.readLine());
      const QRegularExpressionMatch m = include.match(line);
      if (!m.hasMatch()) continue;
      ++checked;
      QString target = m.captured(1);
      if (!target.contains('/')) continue;  // beside the including file: its own folder
      if (target.startsWith('.')) {
        // A relative path: where it lands under src/ decides.
        target = src.relativeFilePath(QDir::cleanPath(QFileInfo(path).dir().filePath(target)));
        if (target.startsWith(QLatin1String(".."))) {
          say(QStringLiteral("src/%1:%2: includes %3, which is outside src/").arg(rel).arg(lineNo).arg(m.captured(1)));
          ++wrong;
          continue;
        }
      }
      const QString folder = target.section('/', 0, 0);
      if (!allowed.contains(folder)) {
        say(QStringLiteral("src/%1:%2: includes %3, which is not in a layer folder of src/")
                .arg(rel)
                .arg(lineNo)
                .arg(m.captured(1)));
        ++wrong;
      } else if (!allowed[layer].contains(folder)) {
        say(QStringLiteral("src/%1:%2: includes %3, a header of %4, which %5 does not link (%5 may include: %6)")
                .arg(rel)
                .arg(lineNo)
                .arg(m.captured(1), folder, layer, allowed[layer].join(' ')));
        ++wrong;
      }
    }
  }
  if (wrong) {
    say(QStringLiteral("%1 wrong include(s) in src/").arg(wrong));
    return 1;
  }
  std::printf("%d includes under src/ keep to the layers\n", checked);
  return 0;
}
