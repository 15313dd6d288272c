#pragma once
// "Data Preview": the analysis window of the tax-roll import. Its analyse pass reads
// the roll, shows the last record it could make sense of, counts the usable records
// and gives a confidence figure; its import pass writes every usable record into
// table RPS, all in one transaction.

#include "common/DefaultInstance.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TulnXPButton;

class rpsimport : public QWidget, public DefaultInstance<rpsimport> {
  Q_OBJECT

 public:
  rpsimport();

  // What the import dialog hands over before a pass.
  void setFileName(const QString& file);
  QString fileName() const;
  // Empty means every SWIS code; otherwise the caption shows "Target SWIS <code>".
  void setTarget(const QString& swis);
  QString target() const { return m_target; }

  // One pass: 1 analyse, 2 import. After the import pass dialogAnswer is False when at
  // least one record was written, True otherwise. A file that cannot be read, or a
  // record that cannot be stored, stops the pass with a message; an import pass that
  // stops has written nothing. Gives false when the pass did not complete.
  bool ImportIn(int mode);

  // Results of the last pass.
  int count() const { return m_count; }
  float confidence() const { return m_confidence; }

  // The parser's members, as the window offers them.
  static QString getSwis(const QString& line);
  static QString getSBL(const QString& line);
  static QString cleanSBL(QString& text);
  static QString getEGrid(const QString& line);
  static QString getNGrid(const QString& line);
  static QString getLoc(const QString& line);
  static QString getOwner(const QString& line);
  static QString getMailing(const QString& line);
  static QString StripNonNum(const QString& text);
  static QString StripMe(QString& text);
  static QString makeName(const QString& text);

  // "##.#0 %": 87.5 gives "87.50 %".
  static QString confidenceText(float confidence);

  // The buttons.
  void cancelImport();
  void proceedAndImport();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Preview {
    QString sbl, owner, location, mailing, east, north;
  };
  void setHeightTwips(int twips);
  void showFileRow(bool on);
  void showResults(const Preview* preview);
  void hideImportDialog();

  QLabel* m_fileLabel;
  QLineEdit* m_file;
  QLabel* m_explanation;
  QLabel* m_targetCaption;
  QLineEdit* m_sbl;
  QLineEdit* m_owner;
  QPlainTextEdit* m_location;
  QPlainTextEdit* m_mailing;
  QLineEdit* m_east;
  QLineEdit* m_north;
  QLineEdit* m_records;
  QLabel* m_confidenceText;
  QLabel* m_red;
  QLabel* m_green;
  TulnXPButton* m_cancel;
  TulnXPButton* m_proceed;

  QString m_target;
  int m_count = 0;
  float m_confidence = 0;
  bool m_running = false;
};
