#pragma once
// Scanning through SANE: whether a scanner is there, the list to pick one from, and
// one page scanned into a BMP file. No windows here; the picker is a dialog of the
// library viewer's folder.

#include <QMap>
#include <QString>
#include <QVariant>
#include <vector>

namespace scan {

struct Device {
  QString name;  // what SANE opens, e.g. "test:0"
  QString vendor, model, type;
  QString label() const;  // "vendor model (name)"
};

// The scanners attached to this computer (network scanners are not probed). `error`
// gets SANE's message when it cannot even start.
std::vector<Device> devices(QString* error = nullptr);

// True when at least one local scanner is listed. Asked once a run: probing can take
// seconds; resetAvailability() makes the next call ask again.
bool available();
void resetAvailability();

// The scanner that acquire() uses: the one picked last, else the first listed.
QString selectedDevice();
void setSelectedDevice(const QString& name);

// Scans one page from `device` (selectedDevice() when empty) at 150 dpi in colour,
// the whole area, into a BMP file at `path`. 0 on success; otherwise the SANE status
// (or -1) and `error` says why; no file is left at `path` then. `options` sets further
// device options by name (strings, numbers or booleans), after the settings above.
int acquireToFile(const QString& path, QString* error = nullptr, const QString& device = QString(),
                  const QMap<QString, QVariant>& options = {});

}  // namespace scan
