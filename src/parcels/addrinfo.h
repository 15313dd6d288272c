#pragma once
// The related-information box: a parcel's key, owner, location, history entries and
// notes, read-only.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class TulnXPButton;
class mdb;

class addrinfo : public QDialog, public DefaultInstance<addrinfo> {
  Q_OBJECT

 public:
  addrinfo();
  QLineEdit* Text1;       // SBL (print form)
  QLineEdit* Text2;       // association
  QLineEdit* Text3;       // location
  QPlainTextEdit* Text4;  // other info
  TulnXPButton* iContinue;

  // "Other info:" of the parcel the service has located: its history entries one to a
  // line, its notes, and the notes again for each of failed, other and violation set.
  static QString otherInfo(mdb& service);
  // The same from the values: `flagsSet` is how many of the three flags are set.
  static QString otherInfoText(const QString& historical, const QString& notes, int flagsSet);
};
