/*
 * Builds the help window of one engine: contents, index and search tabs on the left, and on the
 * right a browser that reads its pages out of the help file. Choosing an entry in a list leads to
 * showTopic, which sets the browser's address, and loadResource then fetches the data from the
 * engine. The list widgets come from the engine, which returns the same ones each time, so open
 * keeps at most one window per engine. A closing window gives them back, and deleteEngineWidgets
 * has to run before the engine is deleted.
 */
#include "controls/HTMLHelpWindow.h"

#include "common/services.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Windows delete themselves when closed and also go with their owner, so the list holds guarded
// pointers that turn null by themselves. Null entries are swept out later.
QList<QPointer<HTMLHelpWindow>>& windows() {
  static QList<QPointer<HTMLHelpWindow>> list;
  return list;
}

// The engines whose contents, index and search widgets a window has asked for.
QSet<QHelpEngine*>& enginesWithWidgets() {
  static QSet<QHelpEngine*> set;
  return set;
}

// Asking the engine for a widget creates it if there is none yet, so call this only for engines
// listed in enginesWithWidgets.
QList<QWidget*> engineWidgets(QHelpEngine* engine) {
  return {engine->contentWidget(), engine->indexWidget(), engine->searchEngine()->queryWidget(),
          engine->searchEngine()->resultWidget()};
}
}  // namespace

HelpBrowser::HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), m_engine(engine) {
  // Keeps the browser from following links itself, so the handler below alone decides where they
  // go.
  setOpenLinks(false);
  // Links inside the help file stay here; web links go to the user's browser.
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // A relative link is resolved against the current page: "next.html" on a page in "doc" opens
    // "doc/next.html" of the same help file.
    if (url.scheme() == QLatin1String("qthelp") || url.isRelative()) setSource(source().resolved(url));
    else QDesktopServices::openUrl(url);
  });
}

// Images and style sheets of a page arrive here as well as the page itself, often with relative
// names.
QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  if (url.scheme() == QLatin1String("qthelp")) return m_engine->fileData(url);
  return QTextBrowser::loadResource(type, name);
}

HTMLHelpWindow::HTMLHelpWindow(QHelpEngine* engine, QWidget* owner) : QWidget(owner, Qt::Window), m_engine(engine) {
  setObjectName(QStringLiteral("HTMLHelpWindow"));
  // Closing must run the destructor, which frees the engine's widgets for the next window.
  setAttribute(Qt::WA_DeleteOnClose, true);
  setWindowTitle(QStringLiteral(" Help"));
  resize(860, 580);
  // Noted before the first widget is requested, so the clean-up knows that this engine has some.
  enginesWithWidgets().insert(engine);

  m_tabs = new QTabWidget;
  m_tabs->setObjectName(QStringLiteral("tabs"));
  QHelpContentWidget* contents = engine->contentWidget();
  m_tabs->addTab(contents, QStringLiteral("&Contents"));

  auto* indexPage = new QWidget;
  m_indexFilter = new QLineEdit;
  m_indexFilter->setObjectName(QStringLiteral("indexFilter"));
  m_indexFilter->setPlaceholderText(QStringLiteral("Type the keyword to find"));
  QHelpIndexWidget* index = engine->indexWidget();
  auto* indexLayout = new QVBoxLayout(indexPage);
  indexLayout->setContentsMargins(4, 4, 4, 4);
  indexLayout->addWidget(m_indexFilter);
  indexLayout->addWidget(index);
  m_tabs->addTab(indexPage, QStringLiteral("In&dex"));

  auto* searchPage = new QWidget;
  auto* searchLayout = new QVBoxLayout(searchPage);
  searchLayout->setContentsMargins(4, 4, 4, 4);
  QHelpSearchEngine* search = engine->searchEngine();
  searchLayout->addWidget(search->queryWidget());
  searchLayout->addWidget(search->resultWidget(), 1);
  m_tabs->addTab(searchPage, QStringLiteral("&Search"));

  m_page = new HelpBrowser(engine, this);
  m_page->setObjectName(QStringLiteral("page"));
  auto* back = new QPushButton(QStringLiteral("&Back"));
  auto* forward = new QPushButton(QStringLiteral("&Forward"));
  auto* right = new QWidget;
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(forward);
  buttons->addStretch();
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(buttons);
  rightLayout->addWidget(m_page);

  auto* split = new QSplitter;
  split->addWidget(m_tabs);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({260, 600});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(split);

  ConnectHelpPage(this, m_page, back, forward);
  connect(contents, &QHelpContentWidget::linkActivated, this, &HTMLHelpWindow::showTopic);
  // The topics show at once under the file's title.
  connect(engine->contentModel(), &QHelpContentModel::contentsCreated, contents,
          [contents]() { contents->expandToDepth(0); });
  // The contents may have been finished before this window opened, and then the signal above does
  // not come; this call covers that case.
  contents->expandToDepth(0);
  connect(index, &QHelpIndexWidget::documentActivated, this,
          [this](const QHelpLink& link, const QString&) { showTopic(link.url); });
  // When a keyword leads to several documents, the first is opened without asking.
  connect(index, &QHelpIndexWidget::documentsActivated, this, [this](const QList<QHelpLink>& links, const QString&) {
    if (!links.isEmpty()) showTopic(links.first().url);
  });
  connect(m_indexFilter, &QLineEdit::textChanged, index, [index](const QString& text) { index->filterIndices(text); });
  connect(m_indexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
  connect(search->queryWidget(), &QHelpSearchQueryWidget::search, search,
          [search]() { search->search(search->queryWidget()->searchInput()); });
  connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this, &HTMLHelpWindow::showTopic);
}

// The contents, index and search widgets belong to the engine, which hands out the
// same ones to the next window: they leave with this one's end.
HTMLHelpWindow::~HTMLHelpWindow() {
  for (QWidget* w : engineWidgets(m_engine)) {
    w->hide();
    // A widget still parented here would be deleted with the window's children, and the engine
    // would later hand out a dead pointer.
    w->setParent(nullptr);
  }
}

// The engine hands its widgets out but never deletes them; without a window they have
// no parent either, so they go here, just before the engine.
void HTMLHelpWindow::deleteEngineWidgets(QHelpEngine* engine) {
  // Windows go first, as their destructors take the widgets out. Deleting one only nulls its
  // entry, so the list keeps its length during the loop.
  for (const QPointer<HTMLHelpWindow>& w : windows())
    if (w && w->m_engine == engine) delete w.data();
  windows().removeAll(nullptr);
  // An engine that never had a window is skipped, because asking for its widgets now would only
  // create them.
  if (enginesWithWidgets().remove(engine)) qDeleteAll(engineWidgets(engine));
}

HTMLHelpWindow* HTMLHelpWindow::open(QHelpEngine* engine, QWidget* owner) {
  for (const QPointer<HTMLHelpWindow>& w : windows())
    if (w && w->m_engine == engine) {
      // The window is reused only for the same owner; its page and tab stay as they were.
      if (w->parentWidget() == owner) return w;
      delete w.data();  // the engine's widgets move to the new window
    }
  windows().removeAll(nullptr);
  auto* w = new HTMLHelpWindow(engine, owner);
  windows().append(w);
  return w;
}

void HTMLHelpWindow::closeAll() {
  // Deletes the windows at once instead of closing them, so the widgets are free on return.
  // Entries already null do no harm.
  for (const QPointer<HTMLHelpWindow>& w : windows()) delete w.data();
  windows().clear();
}

void HTMLHelpWindow::showTopic(const QUrl& url) {
  // An invalid address, such as an empty one, keeps the current page and just brings the window
  // forward.
  if (url.isValid()) m_page->setSource(url);
  show();
  raise();
  activateWindow();
}

void HTMLHelpWindow::showTab(int tab) {
  // The number is a position in the tab row, so the Tab constants must follow the order in which
  // the constructor adds the pages.
  m_tabs->setCurrentIndex(tab);
  // Puts the cursor in the filter so that the reader can type a keyword straight away.
  if (tab == TabIndex) m_indexFilter->setFocus();
  if (tab == TabSearch) m_engine->searchEngine()->queryWidget()->setFocus();
  show();
  raise();
  activateWindow();
}
