#pragma once
// The minutes search: every meeting whose minutes contain a text, listed by date, one
// previewed at a time with the text highlighted; Find Again steps through the
// occurrences and on to the next meeting; Edit Minutes opens the previewed meeting's
// minutes in the notepad. It matches what people read, not the RTF source.

#include "common/DefaultInstance.h"
#include "platform/db/minutestext.h"

#include <QAbstractListModel>
#include <QWidget>
#include <memory>
#include <unordered_map>
#include <vector>

class QLabel;
class QLineEdit;
class QTimer;
class QListView;
class RichTextBox;
class TulnXPButton;

// The meetings found, in the search's order: only their keys, a line's date and name
// read by key when it is first shown, a block of lines at a time, so a word found in a
// hundred thousand meetings lists at once.
class MinutesHitList final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void setHits(std::shared_ptr<db::Connection> connection, std::vector<qint64> keys);
  qint64 key(int row) const { return m_keys[size_t(row)]; }
  QString lineText(int row) const;
  QStringList texts() const;  // every line (reads them all)

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  static constexpr int kLinesPerRead = 128;

 private:
  std::shared_ptr<db::Connection> m_db;
  std::vector<qint64> m_keys;
  mutable std::unordered_map<int, QStringList> m_blocks;
};

class scanmin final : public QWidget, public DefaultInstance<scanmin> {
  Q_OBJECT

 public:
  scanmin();

  QLineEdit* Text1;
  TulnXPButton *FindButton, *FindNextButton, *mexit, *Command1, *Command5;
  QListView* List1;
  MinutesHitList* lines;
  RichTextBox* RichTextBox1;
  QLineEdit *Text2, *Text6;

  // ---- commands ------------------------------------------------------------------
  void FindButton_Click();
  void FindNextButton_Click();
  void Command1_Click();  // Edit Minutes
  void Form_Activate();

  // ---- the search state ----------------------------------------------------------
  int hitCount() const { return lines->rowCount(); }
  int hitIndex() const { return m_hitIndex; }      // from 1
  int occurrence() const { return m_occurrence; }  // -1: the next search starts at 0
  bool usedDerivedText() const { return m_usedTable; }
  // Meetings written by another program wait to be decoded: the window decodes them a
  // little at a time while it is open, saying so; searches meanwhile test their stored
  // minutes as they are.
  bool catchingUp() const;
  // How many meetings waiting to be decoded the last search did not look at: its answer
  // may be incomplete, and the window says so above the list.
  int notSearched() const { return m_notSearched; }
  // Stops the search running (Find pressed again, Escape, closing the window).
  void cancelSearch() { m_cancel = m_searching; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showHit();
  std::shared_ptr<db::Connection> connectData();

  std::shared_ptr<db::Connection> m_db;
  QString m_text;  // the trimmed search text of the last search with hits
  int m_hitIndex = 0;
  int m_occurrence = -1;
  bool m_retarget = false;
  bool m_usedTable = false;
  void catchUp();
  QTimer* m_catchUp = nullptr;
  QLabel* m_catchingUp = nullptr;
  QLabel* m_listCaption = nullptr;
  int m_notSearched = 0;
  bool m_searching = false, m_cancel = false, m_closeAfterSearch = false;
};
