/*
 * Supplies the case table's field map and the wording of case statuses. LoadFieldMapPBPROJ builds
 * the map once, on its first call, but on every call it also copies the map into the program-wide
 * arrays through publish before it returns. A window keeps the returned object for its own
 * look-ups, while the arrays hold whatever was published last, so a window that depends on them
 * has to load its map again when it comes to the front. statusVerbose and kCaseStatusList stand
 * apart from the map and share no data with each other.
 */
#include "cases/FieldMap.h"

#include "common/mainfrm.h"

#include <QStringList>

const QStringList kCaseStatusList = {"Initial Submission", "Pending", "On Appeal", "Approved", "Denied",
                                     "Canceled",           "Void"};

// Searches in map order and gives the first match, so for box 56, which the case map lists twice,
// the earlier entry is returned. The pointer leads into this object's own list: it is good only
// while the map exists and is not assigned a new value.
const FieldEntry* FieldMap::entryForBox(int box) const {
  // The loop variable has to stay a reference, or the returned address would be that of a dead
  // copy. Box 0 means "no box" and many entries share it, so the test for a positive number makes
  // a search for 0 end in nullptr instead of the first unboxed field.
  for (const FieldEntry& e : m_entries)
    if (e.box == box && box > 0) return &e;
  return nullptr;
}

// Slots are filled from 1, as entry() counts, and slot 0 is not touched. Slots above the new count
// keep what a longer map left in them, so a reader has to stop at fieldMapCount.
void FieldMap::publish() const {
  // No slot above 200 is written: a map of 230 entries would publish its first 200 and report 200.
  // The case map's 105 entries go in whole.
  const int n = qMin(count(), 200);
  for (int i = 1; i <= n; ++i) {
    fieldMapNames[i] = entry(i).field;
    fieldMapControls[i] = short(entry(i).box);
    // The -1 of an unlimited memo survives the cast to short, so readers of the array must expect
    // a negative width.
    fieldMapWidths[i] = short(entry(i).width);
  }
  fieldMapCount = short(n);
}

// Returning by value is cheap, since QList shares its data until one side changes it. That matters
// because a record window calls its loader at every activation.
FieldMap LoadFieldMapPBPROJ() {
  // Each entry reads field, box, width and perhaps a named control. PBCASE goes to box 1 with 20
  // characters; PBSTATUS has box 0 and is shown by Combo10; PBFILEDATE has neither, so the general
  // show and store loops of the record window pass it by. Keep a box number and a control name
  // from being used for different fields by mistake, because nothing here checks for it.
  static const FieldMap map(QList<FieldEntry>{{"PBCASE", 1, 20},
                                              {"PBLOCN1", 7, 80},
                                              {"PBSUBDIV", 60, 24},
                                              {"PBSTATUS", 0, 1, "Combo10"},
                                              {"PBFILEDATE", 0, 8},
                                              {"PBSTARTDATE", 0, 8},
                                              {"PBEXPIRYDATE", 0, 8},
                                              {"SEC", 2, 6},
                                              {"BLK", 3, 6},
                                              {"LOT", 4, 6},
                                              {"LOD", 5, 4},
                                              {"SUB", 6, 4},
                                              {"SUD", 0, 4},
                                              {"PBAPPNAME1", 8, 40},
                                              {"PBAPPADDR1", 9, 80},
                                              {"PBAPPEMAIL", 11, 40},
                                              {"PBAPPTEL", 10, 20},
                                              {"PBOWNRNAME1", 12, 40},
                                              {"PBOWNRADDR1", 13, 80},
                                              {"PBOWNEMAIL", 15, 40},
                                              {"PBOWNTEL", 14, 20},
                                              {"PBPROXYNAME1", 16, 40},
                                              {"PBPROXYADDR1", 17, 80},
                                              {"PBPROXYEMAIL", 19, 40},
                                              {"PBPROXYTEL", 18, 20},
                                              {"PBCONTACTNAME1", 20, 40},
                                              {"PBCONTACTADDR1", 21, 80},
                                              {"PBCONTACTEMAIL", 57, 40},
                                              {"PBCONTACTTEL", 25, 20},
                                              {"PBPROJNAME", 69, 50},
                                              {"PBTOTAREASTRUC", 30, 10},
                                              {"PBTOTAREAIMPRV", 34, 10},
                                              {"PBTYPE", 0, 30, "Combo1"},
                                              {"PBUSE", 0, 30, "Combo2"},
                                              {"PBACC", 0, 30, "Combo3"},
                                              {"PBPROJDESC", 24, -1},
                                              {"PBCOST", 22, 12},
                                              {"PBVALUE", 23, 12},
                                              {"PBCURZONE", 0, 30, "Combo4"},
                                              {"PBLOTAREASQF", 28, 10},
                                              {"PBLOTAREAACR", 29, 10},
                                              {"PBLOTWIDTH", 26, 10},
                                              {"PBLOTDEPTH", 27, 10},
                                              {"PBLOTCOVPCT", 31, 6},
                                              {"PBLOTIMPCOVPCT", 32, 6},
                                              {"PBUSABLESQF", 36, 10},
                                              {"PBSTRUCHEIGHT", 61, 6},
                                              {"PBSTORIES", 35, 5},
                                              {"PBFLOAD", 38, 10},
                                              {"PBUNITS", 37, 5},
                                              {"PBBEDROOMS", 40, 5},
                                              {"PBBATHROOMS", 41, 5},
                                              {"PBSTRUCTYPE", 0, 20, "Combo6"},
                                              {"PBFOOTERDEPTH", 42, 6},
                                              {"PBFOOTERMAT", 0, 20, "Combo8"},
                                              {"PBFOOTTYPE", 0, 20, "Combo7"},
                                              {"PBSETBFRONT", 44, 6},
                                              {"PBSETBLEFT", 47, 6},
                                              {"PBSETBRIGHT", 46, 6},
                                              {"PBSETBREAR", 45, 6},
                                              {"PBDRIVEWAYWIDTH", 55, 5},
                                              {"PBNUMOFFPARKING", 53, 5},
                                              {"PBNUMOFFLOADING", 54, 5},
                                              {"PBSIGNDIM", 39, 16},
                                              {"PBSIGNLIGHTED", 0, 1, "Check11"},
                                              {"PBMISCNOTES", 56, -1},
                                              {"PBELECTRIC", 51, 15},
                                              {"PBWATER", 49, 15},
                                              {"PBGAS", 52, 15},
                                              {"PBSEWAGE", 50, 15},
                                              {"PBMISCNOTES", 56, -1},
                                              {"PBSITEPLAN", 0, 1, "Check3"},
                                              {"PBENVIRONSTUDY", 0, 1, "Check4"},
                                              {"PBGENNOTES", 58, -1},
                                              {"PBTRAFFICSTUDY", 0, 1, "Check5"},
                                              {"PBEXTRA1", 0, 30},
                                              {"ZSETBACKNOTE", 48, -1},
                                              {"PBEXTRA2", 0, 30},
                                              {"FILEMONTH", 0, 8},
                                              {"FILEDATE", 0, 8},
                                              {"FILEYEAR", 0, 8},
                                              {"BLDGPERMYY", 0, 8},
                                              {"BLDGPRM", 0, 8},
                                              {"PBFE", 0, 1, "Option5"},
                                              {"PBFW", 0, 1, "Option2"},
                                              {"PBFG", 0, 1, "Option7"},
                                              {"PBFS", 0, 1, "Option3"},
                                              {"PBMAPNO", 59, 30},
                                              {"PBGISCOORD", 0, 20},
                                              {"PBEASTGRID", 0, 10},
                                              {"PBNORTHGRID", 0, 10},
                                              {"PBSCHOOLDIST", 63, 15},
                                              {"PBAMBUDIST", 67, 15},
                                              {"PBFIREDIST", 64, 15},
                                              {"PBLIGHTDIST", 66, 15},
                                              {"PBWATERDIST", 65, 15},
                                              {"PBSEWERDIST", 68, 15},
                                              {"PBCALLCENTER", 43, 30},
                                              {"PBKNOXLOC", 70, 30},
                                              {"PBALARM", 71, 30},
                                              {"PBFALARM", 0, 1, "Check8"},
                                              {"PBBALARM", 0, 1, "Check9"},
                                              {"PBSALARM", 0, 1, "Check10"},
                                              {"BYUSER", 0, 18},
                                              {"TSTAMP", 0, 8}});
  // These counters are shared by the program and are not part of the map object, so they are set
  // again on each call, like the arrays, and not just when the static map is built.
  for (int i = 0; i <= 2; ++i) fieldBoxCount[i] = 72;
  map.publish();
  return map;
}

// The look-up is exact: "A" gives "Approved", while "a" or "A " comes back as it is, and so does
// an empty text. Returning the code itself keeps an unknown status visible in a list. The table is
// static because the list calls this for row after row.
QString statusVerbose(const QString& code) {
  static const QHash<QString, QString> words = {{"I", "Initial Application"},
                                                {"O", "On Appeal"},
                                                {"D", "Denied"},
                                                {"P", "Pending"},
                                                {"A", "Approved"},
                                                {"T", "Tabled"},
                                                {"V", "Voided"},
                                                {"C", "Canceled"}};
  return words.value(code, code);
}
