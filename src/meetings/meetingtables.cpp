/*
 * Builds the field maps of three tables from space-separated column names. A name gets its width
 * purely by its place in the list, so the three lists must keep the same order as kWidths.
 */
#include "meetings/meetingtables.h"

namespace {
// The width of each of the 23 columns: -1 the counter, 0 no maximum (dates, times,
// numbers, memos), TSTAMP 8.
constexpr int kWidths[23] = {-1, 6, 0, 0, 0, 0, 12, 30, 80, 1, 4, 30, 8, 20, 30, 12, 20, 30, 20, 8, 20, 0, 0};

// Name i takes kWidths[i]: MRMID, the seventh name, gets kWidths[6] = 12. Names past the 23rd are
// dropped, and the map is published before it is returned.
FieldMap mapOf(const char* names) {
  const QStringList fields = QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QList<FieldEntry> entries;
  for (int i = 0; i < fields.size() && i < 23; ++i) entries.append(FieldEntry(fields[i], 0, kWidths[i]));
  FieldMap map(entries);
  map.publish();
  return map;
}
}  // namespace

FieldMap LoadFieldMapMEETING() {
  return mapOf(
      "RECNO MYEAR MJUL MDATE MTIME MDUR MRMID MNAME MLOC MFREQ MREC MBY EXTRA1 EXTRA2 MTYPE MSTATUS "
      "MPROJ MPNAM BYUSER TSTAMP MRECNO MNOTES MINUTES");
}

FieldMap LoadFieldMapACTIONS() {
  return mapOf(
      "SEQ AYEAR AJUL ACDATE ATIME ADUR ARMID ANAME ALOC AFREQ AREC ABY EXTRA1 EXTRA2 ATYPE ASTATUS "
      "APROJ APNAM BYUSER TSTAMP APRECNO ANOTES MINUTES");
}

FieldMap LoadFieldMapISSUES() {
  return mapOf(
      "SEQ ISYEAR ISJUL ISDATE ISTIME ISDUR ISRMID ISNAME ISLOC ISFREQ IREC ISBY EXTRA1 EXTRA2 ISTYPE "
      "ISTATUS ISPROJ ISPNAM BYUSER TSTAMP ISRECNO ISNOTES MINUTES");
}
