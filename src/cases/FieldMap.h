#pragma once
// A record window's field map: which field of its table each input control shows, and
// the field's width (-1 for a memo without limit). Every record window keeps its own
// map object, so a map another window loaded is never the one in force; the
// program-wide arrays of the main module are still written for the code that reads them.

#include <QList>
#include <QString>

struct FieldEntry {
  FieldEntry(QString f, int b, int w, QString c = {}) : field(std::move(f)), box(b), width(w), control(std::move(c)) {}
  QString field;
  int box = 0;      // index in the window's box array ("Text1(box)"); 0 = none
  int width = 0;    // characters; -1 memo
  QString control;  // a named control that shows the entry when box is 0 (combo, check ...)
};

class FieldMap {
 public:
  FieldMap() = default;
  explicit FieldMap(QList<FieldEntry> entries) : m_entries(std::move(entries)) {}
  int count() const { return int(m_entries.size()); }
  // Entries are numbered from 1, as the windows count them.
  const FieldEntry& entry(int i) const { return m_entries.at(i - 1); }
  const QList<FieldEntry>& entries() const { return m_entries; }
  // The entry shown in box `box`, or nullptr.
  const FieldEntry* entryForBox(int box) const;
  // Copies the map into the program-wide arrays (fieldMapNames ...), as loading it did.
  void publish() const;

 private:
  QList<FieldEntry> m_entries;
};

// The case table's map (105 entries); also sets fieldBoxCount 0..2 to 72 and publishes.
FieldMap LoadFieldMapPBPROJ();

// The word shown for a status letter; any other text comes back unchanged.
QString statusVerbose(const QString& code);

// The texts of the case window's status list, in order, and the text of a cleared combo.
extern const QStringList kCaseStatusList;
inline constexpr const char* kSelectText = "<select>";
