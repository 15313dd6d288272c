#pragma once
// The automatic search for the parcels around a case's parcel: the user picks a
// distance, and every parcel of the parcel table inside the square of that half-width
// around the target parcel is listed for the case (or refreshed when already listed).
// The target and the case are fixed when the window opens.

#include "common/DefaultInstance.h"
#include "platform/db/recordset.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class TulnXPButton;

class Surrounding : public QDialog, public DefaultInstance<Surrounding> {
  Q_OBJECT

 public:
  Surrounding();

  QLabel *Label1, *Label2, *Label3;
  QComboBox* Combo1;
  QLineEdit *Text1, *Text2;  // the target key, stored and display form
  TulnXPButton *iContinue, *iCancel;

  // Form-level values of the last search.
  double distance = 0;
  QString targetKey;
  float foundCount = 0;
  QString connectionText;
  db::Query recordSource;

  // The target parcel (key in stored form) and the case the rows go to.
  void setTarget(const QString& key, const QString& caseNumber);
  QString boundCase() const { return m_case; }
  bool isRunning() const { return m_running; }

  void iContinue_Click();
  void iCancel_Click();
  // Searches the square around the parcel `key` and writes the parcels found into the
  // case's rows in one transaction. dialogAnswer False when a row was added or
  // refreshed, True when none was.
  void SurroundingP(QString& key, double& halfWidth);

  // A distance typed as a plain decimal number ("250", "12.5"); nothing for any other text.
  static std::optional<double> readDistance(const QString& text);
  // The square's half-width in grid units: feet / 3.28 without the fraction.
  static double halfWidthOf(double feet);

 protected:
  void closeEvent(QCloseEvent* event) override;  // not while a pass runs

 private:
  enum class Outcome { Written, NothingFound, Stopped };
  Outcome writeParcels(const std::vector<QVariantList>& parcels);
  void refreshAdjacentWindow();
  QString m_case;
  bool m_running = false;
  Outcome m_outcome = Outcome::NothingFound;
};
