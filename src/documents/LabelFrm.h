#pragma once
// The label sheet dialog: the sheet from the catalogue in the program folder's labels
// folder, the first label's row and column on a partly used sheet, and the top and
// left offsets. Print sets the label values; Cancel and the close box change none.

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QTextEdit;
class TulnXPButton;

class LabelFrm : public AnswerDialog, public DefaultInstance<LabelFrm> {
  Q_OBJECT

 public:
  LabelFrm();
  // Opens a newly built dialog modally.
  static void showModal();

  QListWidget* List1;
  QWidget* Picture1;
  QTextEdit* Text5;
  QGroupBox* Frame1;
  QLineEdit* Text2;  // Row
  QLineEdit* Text1;  // Col
  QGroupBox* Frame5;
  QLineEdit* Text4;  // Top
  QLineEdit* Text3;  // Left
  TulnXPButton* Command3;
  TulnXPButton* Command2;

  static constexpr int kPictureWidth = 1665, kPictureHeight = 2130;  // twips

  // The offset kept within 0.4..3 inches.
  QString checkMargins(QString& text) const;

  // A sheet's geometry as its definition file gives it.
  struct Sheet {
    QString description;
    QString bitmap;
    int across = 3, down = 10;
    float height = 1, width = 2.63f, top = 0.6f, left = 0.2f, columnGap = 0.125f, rowGap = 0;
  };
  const Sheet& selectedSheet() const { return m_sheet; }
  // Why the sheet's grid of labels, with its offsets, cannot lie on a sheet of paper
  // (at most kSheetWidth x kSheetLength inches), or "" when it can. A size that is no
  // finite number, or a gap or offset below 0, cannot either.
  static constexpr double kSheetWidth = 8.5, kSheetLength = 14;
  static QString sheetRefusal(const Sheet& sheet);
  // The start label for a click at (x, y) twips inside the preview.
  void pictureClick(int xTwips, int yTwips);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadCatalogue();
  void selectSheet(int index);
  void printClick();

  Sheet m_sheet;
  QImage m_preview;
  QStringList m_refusedSheets;  // definition files refused during this showing
};
