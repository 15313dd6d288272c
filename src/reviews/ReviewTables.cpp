/*
 * Turns one table of seventeen column slots into the field maps of the four review tables. Each
 * public loader passes its table number to load(), which builds the map, publishes it and returns
 * it, so the map of the loader called last is the one in force.
 */
#include "reviews/ReviewTables.h"

namespace {
// The seventeen slots of the shared layout: a name per table, the width, and the box a
// review window shows the column in ("" for none).
struct Slot {
  // Both arrays are indexed by the table number given to load(), 0 to 3 in the order noted here,
  // so the two must keep the same order; the width is common to all four tables.
  const char* names[4];  // PBSEQRA, PBAGENCY, PBMAPS, PBWETL
  int width;
  const char* controls[4];
};
const Slot kSlots[17] = {
    {{"SEQ", "SEQ", "SEQ", "SEQ"}, -1, {"", "", "", ""}},
    {{"SCASE", "ACASE", "MPCASE", "WCASE"}, 20, {"", "", "", ""}},
    {{"STATUS", "ASTATUS", "STATUS", "STATUS"}, 1, {"", "", "", ""}},
    {{"SCSTATUS", "ACSTATUS", "MPCSTATUS", "WPERMIT"}, 30, {"", "", "Text10", "Text2"}},
    {{"SDATE", "ACDATE", "MPDATE", "WDATE"}, 8, {"", "", "", ""}},
    {{"SRDATE", "ARDATE", "MPRDATE", "WRDATE"}, 12, {"Text10", "Text10", "Text11", ""}},
    {{"SORIGINATOR", "AORIGINATOR", "MPORIGINATOR", "WORIGINATOR"}, 40, {"Text3", "Text3", "Text3", ""}},
    {{"STO", "ATO", "MPTO", "WTO"}, 30, {"Text5", "Text5", "Text5", "Text5"}},
    {{"SADDR", "AGDDR", "MPADDR", "WADDR"}, 80, {"Text8", "Text8", "Text8", "Text8"}},
    {{"SCOMPLETED", "ACOMPLETED", "MPCOMPLETED", "WCOMPLETED"}, 1, {"Check1", "Check1", "Check1", "Check1"}},
    {{"SNOTES", "ANOTES", "MPNOTES", "WNOTES"}, 0, {"Text7", "Text7", "Text7", "Text7"}},
    {{"BYUSER", "BYUSER", "BYUSER", "BYUSER"}, 20, {"", "", "", ""}},
    {{"TSTAMP", "TSTAMP", "TSTAMP", "TSTAMP"}, 8, {"", "", "", ""}},
    {{"SDOC", "AGDOC", "MPDOC", "WACTION"}, 50, {"Text2", "Text2", "Text2", ""}},
    {{"SRES", "AGRES", "MPRES", "WEXPL"}, 0, {"Text4", "Text4", "Text4", "Text4"}},
    {{"SPHONE", "APHONE", "MPHONE", "WPHONE"}, 14, {"Text9", "Text9", "Text9", "Text9"}},
    {{"EXTRA1", "EXTRA1", "EXTRA1", "EXTRA1"}, 50, {"", "", "", ""}},
};

FieldMap load(int table) {
  QList<FieldEntry> entries;
  // Entries are added in slot order. For table 3 the fourth slot becomes WPERMIT, width 30, shown
  // in Text2, while for table 2 the same slot is MPCSTATUS, shown in Text10.
  for (const Slot& s : kSlots)
    entries.append(FieldEntry(QString::fromLatin1(s.names[table]), 0, s.width, QString::fromLatin1(s.controls[table])));
  FieldMap map(entries);
  map.publish();
  return map;
}
}  // namespace

FieldMap LoadFieldMapPBSEQRA() { return load(0); }
FieldMap LoadFieldMapPBAGENCY() { return load(1); }
FieldMap LoadFieldMapPBMAPS() { return load(2); }
FieldMap LoadFieldMapPBWETL() { return load(3); }
