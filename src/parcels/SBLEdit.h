#pragma once
// The edit dialog: an administrator changes the descriptive fields of one parcel. The
// opener puts the stored key into Text11 and shows it modal; dialogAnswer is False
// after "&Save Changes" and True after "&Cancel". The boxes are filled once, when the
// dialog opens, so nothing typed is lost when it becomes active again.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TulnXPButton;

class SBLEdit : public QDialog, public DefaultInstance<SBLEdit> {
  Q_OBJECT

 public:
  SBLEdit();
  QLineEdit* Text11;  // the key, out of sight
  QLineEdit *Text2, *Text5, *Text4, *Text7, *Text6, *Text8, *Text9, *Text10;
  QPlainTextEdit* Text3;
  QLabel* warning;
  TulnXPButton* ILocate;  // "&Save Changes"
  TulnXPButton* ICancel;

  // Fills the boxes from the parcel named by Text11; false (and the dialog closes by
  // itself) when there is no key or no such parcel.
  bool fill();
  bool isExtendedLayout() const { return m_extended; }


 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void saveChanges();
  QString m_key;
  QVariantList m_image;  // the row as read, so a save over another workstation's is refused
  bool m_filled = false;
  bool m_extended = false;
};
