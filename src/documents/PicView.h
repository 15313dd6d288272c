#pragma once
// The library viewer: shows one library file of the record that opened it, pages,
// zooms, rotates and prints it, steps to the record's previous or next file, adds a
// file or a scan to that record's library and erases the shown file.
//
// The opening window hands itself over (setOpener) and then calls showp() with the
// library values set: libraryDocMode / libraryPicMode, libraryFileNumber,
// libraryPrefix and workPath.

#include "common/DefaultInstance.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class DocViewer;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QToolButton;
class TulnXPButton;

// What the viewer needs of the window that opened it.
class LibraryOpener {
 public:
  virtual ~LibraryOpener() = default;
  // Ask for a file (or scan one) and store it in the record's library; on success
  // workPath names the new file, otherwise it is left as it was.
  virtual void AddToLibrary() = 0;
  virtual void ScanToLibrary() = 0;
  // Set workPath to the record's next or previous file and call showp() again.
  virtual void NextDoc() = 0;
  virtual void PrevDoc() = 0;
  virtual QString libraryCode() const = 0;
  virtual QString libraryKey() const = 0;
};

class PicView : public QWidget, public DefaultInstance<PicView> {
  Q_OBJECT

 public:
  PicView();
  ~PicView() override;

  // `lifetime` is the opener's window: when it goes, so does the viewer's link to it.
  void setOpener(LibraryOpener* opener, QObject* lifetime);
  LibraryOpener* opener() const;

  // Shows the file named in workPath in the mode libraryDocMode gives.
  void showp();

  TulnXPButton *TulnXPButton1, *TulnXPButton2, *AddScan, *DPic, *pPrint, *dclose, *Command14, *Command15;
  QToolButton *PrevP, *NextP, *btZoomOut, *btZoomIn;
  QLineEdit* txtZoom;
  QFrame* Frame1;
  QToolButton *btFirstpage, *btPreviousPage, *btNextPage, *btlastpage;
  QLabel *Label1, *lbPage, *Label2, *Image1, *Image2;
  QCheckBox* Check1;
  QMenu* Rotate;
  QAction *rot90, *rot180, *rot270;
  QStatusBar* StatusBar1;
  DocViewer* GdViewer1;

  // Handlers (public so that tests reach the same code as the buttons).
  void Add_Click();
  void AddScan_Click();
  void DPic_Click();
  void pPrint_Click();
  void PrevP_Click();
  void NextP_Click();
  void Image1_Click();
  void Image2_Click();

  bool documentMode() const { return m_docMode; }

  static constexpr int kMinWidth = 2860, kMinHeight = 5890;  // twips

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyMode();
  void displayFile(const QString& path);
  bool refuseReadOnly();

  bool m_docMode = false;
  LibraryOpener* m_opener = nullptr;
  QPointer<QObject> m_openerLife;
};
