#include "rollgen.h"

#include <QFile>
#include <numeric>

namespace rollgen {

namespace {

// The few characters beyond Latin-1 the generator writes, in Windows-1252.
char toCp1252(QChar c) {
  switch (c.unicode()) {
    case 0x2019: return char(0x92);
    case 0x20AC: return char(0x80);
    default: return c.unicode() < 256 ? char(c.unicode()) : '?';
  }
}

void put(QByteArray& line, int column, int width, const QString& value) {
  for (int i = 0; i < width && i < value.size(); ++i) line[column - 1 + i] = toCp1252(value.at(i));
}

const char* lineEnd(LineEnd e) {
  switch (e) {
    case LineEnd::CRLF: return "\r\n";
    case LineEnd::LF: return "\n";
    case LineEnd::CR: return "\r";
  }
  return "\r\n";
}

const char* const kStreets[] = {"MAIN ST", "ROUTE 9W", "OLD POST RD", "RIVER RD", "MAPLE AVE", "SCHOOL HOUSE LN"};

}  // namespace

QByteArray recordLine(const Parcel& p, int length) {
  QByteArray line(qMax(length, 437), ' ');
  put(line, 1, 6, p.swis);
  put(line, 65, 25, p.sbl);
  put(line, 90, 7, p.east);
  put(line, 97, 7, p.north);
  put(line, 108, 25, p.street);
  put(line, 133, 9, p.number);
  put(line, 277, 25, p.owner1);
  put(line, 302, 25, p.owner2);
  put(line, 352, 25, p.mail1);
  put(line, 377, 25, p.mail2);
  put(line, 402, 25, p.mail3);
  put(line, 427, 9, p.mail4);
  line[line.size() - 2] = '1';
  line[line.size() - 1] = '4';
  return line;
}

Parcel parcel(int n, const QString& swis) {
  Parcel p;
  p.swis = swis;
  const int sec = 1 + n / 10000, blk = (n / 100) % 100 + 1, lot = n % 100 + 1;
  // Some keys carry a section subdivision, some a lot subdivision written with a
  // slash, as the roll does.
  p.sbl = QString::number(sec) + (n % 3 == 0 ? QStringLiteral(".1") : QString()) + QLatin1Char('-') +
          QString::number(blk) + QLatin1Char('-') + QString::number(lot) +
          (n % 7 == 0 ? QStringLiteral("/1") : QString());
  p.east = QString::number(600000 + n % 400000);
  p.north = n % 11 == 0 ? QString() : QString::number(1100000 + n % 800000);
  p.street = QString::fromLatin1(kStreets[n % 6]);
  p.number = QString::number(n % 9999 + 1);
  p.owner1 = n % 50 == 0 ? QStringLiteral("O\u2019BRIEN %1").arg(n) : QStringLiteral("OWNER %1").arg(n);
  p.owner2 = n % 2 ? QString() : QStringLiteral("JANE DOE");
  p.mail1 = QStringLiteral("PO BOX %1").arg(n % 500 + 1);
  p.mail2 = n % 4 == 0 ? QStringLiteral("APT 3") : QString();
  p.mail3 = QStringLiteral("SPRINGFIELD NY");
  p.mail4 = QStringLiteral("12345");
  return p;
}

QString storedKey(int n) {
  const int sec = 1 + n / 10000, blk = (n / 100) % 100 + 1, lot = n % 100 + 1;
  return QStringLiteral("%1-%2-0-%3-%4-%5-0-0")
      .arg(sec)
      .arg(n % 3 == 0 ? 1 : 0)
      .arg(blk)
      .arg(lot)
      .arg(n % 7 == 0 ? 1 : 0);
}

int parcelAt(int n, const Options& o) {
  if (!o.scattered || o.records < 2) return n;
  // n -> a·n + c (mod records) visits every parcel once when a and records share no
  // factor; a near the golden section of the count scatters neighbours far apart.
  qint64 a = qint64(o.records * 0.6180339887) | 1;
  while (std::gcd(a, qint64(o.records)) != 1) a += 2;
  return int((a * n + o.records / 3) % o.records);
}

bool writeRoll(const QString& path, const Options& o, Written* written) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray end = lineEnd(o.lineEnd);
  Written w;
  QByteArray out;
  out.reserve(1 << 20);
  bool first = true;
  auto add = [&](const QByteArray& line) {
    if (!first) out += end;
    first = false;
    out += line;
    w.lines++;
    if (out.size() > (1 << 20) - 1000) {
      f.write(out);
      w.bytes += out.size();
      out.clear();
    }
  };
  for (int i = 0; i < o.headerLines; ++i) add(QByteArray("HEADER LINE ") + QByteArray::number(i));
  for (int n = 0; n < o.records; ++n) {
    add(recordLine(parcel(parcelAt(n, o), o.swis), o.lineLength));
    w.usable++;
    const int k = n + 1;
    if (o.badLineEvery && k % o.badLineEvery == 0) add(QByteArray(o.lineLength, 'X'));
    if (o.shortLineEvery && k % o.shortLineEvery == 0) {
      // Ends after the grid columns: key and grid read, everything after is empty.
      add(recordLine(parcel(n + 2000000, o.swis), o.lineLength).left(103) + "14");
      w.usable++;
    }
    if (o.invalidKeyEvery && k % o.invalidKeyEvery == 0) {
      Parcel bad = parcel(n, o.swis);
      bad.sbl = QStringLiteral("NOKEY%1").arg(n);
      add(recordLine(bad, o.lineLength));
    }
    if (o.otherSwisEvery && k % o.otherSwisEvery == 0) {
      add(recordLine(parcel(n + 1000000, QStringLiteral("999999")), o.lineLength));
      w.usable++;
    }
  }
  if (o.lastLineEnded && !first) out += end;
  f.write(out);
  w.bytes += out.size();
  if (written) *written = w;
  return f.error() == QFile::NoError;
}

}  // namespace rollgen
