#pragma once
// The rich text box of the editors, the report preview and the minutes search: a
// QTextEdit that reads and writes RTF and offers what the windows use of a rich
// text control: whole text and RTF text, the selection and its attributes, find,
// load and save.
//
// Positions count every character once; a paragraph break and a picture count one
// each, so positions into text() are positions of the box.

#include "platform/rtf/rtf.h"

#include <QColor>
#include <QTextEdit>

#include <optional>

class RichTextBox : public QTextEdit {
  Q_OBJECT

 public:
  // Paragraph alignment codes of the rich text control; justified is our own.
  enum AlignmentCode { AlignLeftCode = 0, AlignRightCode = 1, AlignCenterCode = 2, AlignJustifyCode = 3 };
  // Find options, added together.
  enum FindOption { MatchCase = rtf::MatchCase, WholeWord = rtf::WholeWord };
  enum class FileType { Rtf, Text };

  enum class LoadStatus {
    Ok,
    Damaged,       // the readable part was loaded; message says what was left out
    Unrecognized,  // the content is in no format the box accepts; nothing changed
    Unreadable,    // the file could not be read; nothing changed
    TooLarge,      // a paragraph is beyond what the box lays out (see below); nothing changed
  };
  struct LoadResult {
    LoadStatus status = LoadStatus::Ok;
    QString message;
    bool loaded() const { return status == LoadStatus::Ok || status == LoadStatus::Damaged; }
    // What a form refused for its size adds to the caller's message: the bound it passed.
    QString tooLargeDetail() const {
      return status == LoadStatus::TooLarge ? QStringLiteral("\n") + message : QString();
    }
  };

  // Qt lays a paragraph out whole, in one go: beyond these bounds a single paragraph
  // would hold the window for seconds, so a file that has one is refused (TooLarge).
  static constexpr int kMaxParagraphLength = 500000;  // characters
  static constexpr int kMaxParagraphRuns = 50000;     // changes of format
  // Reading and showing cost about half a second a megabyte of text (pictures aside):
  // a larger file is refused (TooLarge) rather than hold the window for many seconds.
  static constexpr qsizetype kMaxTextBytes = 10'000'000;
  // Qt measures a word to its end for every line it breaks it into, so laying out a
  // word of n characters costs n squared. Text that has a word this long is wrapped
  // anywhere, which stays linear.
  static constexpr int kLongestWrappedWord = 5000;

  explicit RichTextBox(QWidget* parent = nullptr);

  // Whole text. Paragraphs are separated by "\n".
  QString text() const;
  void setText(const QString& text);
  int textLength() const;
  // Whole text as RTF. A value that is not RTF is taken as plain text, as the rich
  // text control takes it; a damaged one loads its readable part.
  QString textRTF() const;
  rtf::ReadResult setTextRTF(const QString& rtfText);

  // Selection. Setting the start collapses the selection there; setting the length
  // extends it from the start. Both are kept inside the text.
  int selStart() const;
  void setSelStart(int start);
  int selLength() const;
  void setSelLength(int length);
  void select(int start, int length);
  QString selText() const;
  // Replaces the selection by plain text in the format of its first character; the
  // caret ends after it.
  void setSelText(const QString& text);
  QString selRTF() const;
  void setSelRTF(const QString& rtfText);

  // Attributes of the selection (of the caret when nothing is selected). An empty
  // optional means the selection mixes values.
  std::optional<QString> selFontName() const;
  std::optional<double> selFontSize() const;
  std::optional<bool> selBold() const;
  std::optional<bool> selItalic() const;
  std::optional<bool> selUnderline() const;
  std::optional<bool> selStrikethru() const;
  std::optional<QColor> selColor() const;
  std::optional<int> selAlignment() const;  // AlignmentCode
  void setSelFontName(const QString& name);
  void setSelFontSize(double points);
  void setSelBold(bool on);
  void setSelItalic(bool on);
  void setSelUnderline(bool on);
  void setSelStrikethru(bool on);
  void setSelColor(const QColor& color);
  void setSelAlignment(int code);

  // Finds `text` from `start` to `end` (-1: the end of the text) and selects it.
  // Returns its position, or -1 when there is none (the selection stays).
  int find(const QString& text, int start = 0, int end = -1, int options = 0);

  // Files are read and written whole. Loading as RTF takes a file without RTF
  // markup as plain text; a file with binary content is refused. Text files are
  // written in UTF-8 with CR LF line ends.
  LoadResult loadFile(const QString& path, FileType type = FileType::Rtf);
  // Templates and form files: RTF only (anything else is Unrecognized), read with the
  // same bounds as loadFile, so a form the box would refuse is refused the same way
  // before it is merged or printed. loadRtf takes the bytes of a form already read.
  LoadResult loadForm(const QString& path);
  LoadResult loadRtf(const QByteArray& bytes);
  // Replaces the file whole or not at all; on failure `error` gets the reason and what
  // became of the file there before ("The disk is full. The file there before is kept
  // as it was.").
  bool saveFile(const QString& path, FileType type = FileType::Rtf, QString* error = nullptr) const;

  bool canUndo() const;

 signals:
  // The selection or the caret moved (the rich text control's SelChange).
  void selChange();

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  template <class T, class Get>
  std::optional<T> common(Get get) const;
  void applyToSelection(const QTextCharFormat& format);
  // `refused` gets why the document was not taken (it is then unchanged).
  rtf::ReadResult readWhole(const QByteArray& data, QString* refused = nullptr);
  // RTF bytes with the box's bounds; `readable` is false when nothing could be read.
  LoadResult readRtf(const QByteArray& bytes, bool* readable = nullptr);
  void fitWrapToChange(int from, int removed, int added);
  void fitWrapToDocument();
  bool m_reading = false;
};
