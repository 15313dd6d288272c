#pragma once
// The coordinate lookup: the user types a parcel's latitude and longitude in decimal
// degrees (or converts degrees, minutes and seconds first) and tags them or asks for
// them on the web map. The answer goes back through coordLookupMode (0 Cancel, 1 Tag,
// 2 Map), lookupLatitude and lookupLongitude.
//
// Opening: set lookupLatitude/lookupLongitude to the texts to show, optionally hide or
// disable Command2 ("Tag"), then ccalc::instance()->exec(); act on coordLookupMode
// afterwards. The dialog is unloaded when it closes, so each opening starts with empty
// conversion boxes.

#include "common/DefaultInstance.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class TulnXPButton;

class ccalc : public QDialog, public DefaultInstance<ccalc> {
  Q_OBJECT

 public:
  ccalc();

  // True when `text` is a number written in its canonical form (see canonicalNumber)
  // or as Convert shows it (see degreesText): ".5", "0.5", "40.0", "40.7128", "-73.5"
  // are; "40.50", "040", "+5", "12a" and "" are not.
  static bool isNumber(const QString& text);

  // Decimal degrees as Convert shows them: at least one digit before and after the
  // point, at most six after it (40.0, 0.5, -73.985667).
  static QString degreesText(double value);

  // A value as its canonical text: at most 15 significant digits, "-" for negative
  // values, no "+", no zero before the decimal point (.5), no trailing zeros or point,
  // an exponent ("1E+15", "1.5E-05") from 1E+15 up and below 1E-04. Empty for values
  // that are not finite.
  static QString canonicalNumber(double value);

  // Decimal degrees from degrees, minutes and seconds; a negative degrees value
  // (also "-0") makes the result negative.
  static double toDecimalDegrees(double degrees, double minutes, double seconds);

  // The buttons' commands (public so that tests can press them directly).
  void convert();  // Command1
  void tag();      // Command2
  void map();      // Command3
  void cancel();   // ICancel

  // Decimal boxes, degrees / minutes / seconds of latitude and longitude.
  QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8;
  TulnXPButton *Command1, *Command2, *Command3, *ICancel;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The close box and Escape count as Cancel, so a caller never acts on the mode a
  // previous opening left behind.
  void reject() override;

 private:
  double m_latitude = 0;  // the converted values of the last Convert
  double m_longitude = 0;
};
