#include "runtime/help/HelpWindow.h"

#include "runtime/ui/Accessible.h"
#include "runtime/ui/Shell.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace rt::help {

namespace {
constexpr int TopicRole = Qt::UserRole + 1;
// Images larger than this are not decoded.
constexpr int MaxImageSide = 4096;
} // namespace

QUrl HelpBrowser::urlOf(const QString& topic)
{
    QUrl url;
    url.setScheme(u"chm"_s);
    const qsizetype hash = topic.indexOf(u'#');
    url.setPath(hash < 0 ? topic : topic.left(hash));
    if (hash >= 0)
        url.setFragment(topic.mid(hash + 1));
    return url;
}

QString HelpBrowser::topicOf(const QUrl& url)
{
    if (url.scheme() != u"chm" && !url.scheme().isEmpty())
        return {};
    return url.path();
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    if (!file_)
        return {};
    const QString path = topicOf(name.isRelative() ? source().resolved(name) : name);
    if (path.isEmpty())
        return {};
    if (type == QTextDocument::HtmlResource)
        return file_->topicHtml(path);
    if (type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(file_->object(path));
    QByteArray bytes = file_->object(path);
    if (type == QTextDocument::ImageResource) {
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > MaxImageSide || size.height() > MaxImageSide)
            return {};
    }
    return bytes;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(u"HelpWindow"_s);
    setAttribute(Qt::WA_QuitOnClose, false);
    createControls();
    resize(900, 620);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::createControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    const auto tool = [this, bar](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAccessibleName(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        bar->addWidget(b);
        return b;
    };
    btnBack = tool("btnBack", u"Назад"_s);
    btnForward = tool("btnForward", u"Вперёд"_s);
    btnHome = tool("btnHome", u"Начало"_s);
    bar->addStretch(1);
    layout->addLayout(bar);

    splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(splitter, 1);
    tabs = new QTabWidget(splitter);
    tabs->setObjectName(u"tabs"_s);

    tvContents = new QTreeWidget;
    tvContents->setObjectName(u"tvContents"_s);
    tvContents->setHeaderHidden(true);
    tvContents->setAccessibleName(u"Содержание"_s);
    tabs->addTab(tvContents, u"Содержание"_s);

    auto* indexPage = new QWidget;
    auto* il = new QVBoxLayout(indexPage);
    auto* ilabel = new QLabel(u"Введите ключевое слово:"_s, indexPage);
    edKeyword = new QLineEdit(indexPage);
    edKeyword->setObjectName(u"edKeyword"_s);
    nameByLabel(ilabel, edKeyword);
    lbIndex = new QListWidget(indexPage);
    lbIndex->setObjectName(u"lbIndex"_s);
    lbIndex->setAccessibleName(u"Указатель"_s);
    btnShowIndex = new QPushButton(u"Показать"_s, indexPage);
    btnShowIndex->setObjectName(u"btnShowIndex"_s);
    il->addWidget(ilabel);
    il->addWidget(edKeyword);
    il->addWidget(lbIndex, 1);
    il->addWidget(btnShowIndex, 0, Qt::AlignRight);
    tabs->addTab(indexPage, u"Указатель"_s);

    auto* searchPage = new QWidget;
    auto* sl = new QVBoxLayout(searchPage);
    auto* slabel = new QLabel(u"Слова для поиска:"_s, searchPage);
    edSearch = new QLineEdit(searchPage);
    edSearch->setObjectName(u"edSearch"_s);
    nameByLabel(slabel, edSearch);
    btnSearch = new QPushButton(u"Найти"_s, searchPage);
    btnSearch->setObjectName(u"btnSearch"_s);
    auto* srow = new QHBoxLayout;
    srow->addWidget(edSearch, 1);
    srow->addWidget(btnSearch);
    lblFound = new QLabel(searchPage);
    lblFound->setObjectName(u"lblFound"_s);
    lbFound = new QListWidget(searchPage);
    lbFound->setObjectName(u"lbFound"_s);
    lbFound->setAccessibleName(u"Найденные разделы"_s);
    sl->addWidget(slabel);
    sl->addLayout(srow);
    sl->addWidget(lblFound);
    sl->addWidget(lbFound, 1);
    tabs->addTab(searchPage, u"Поиск"_s);

    browser = new HelpBrowser(splitter);
    browser->setObjectName(u"browser"_s);
    browser->setAccessibleName(u"Раздел справки"_s);
    browser->setOpenLinks(false);
    browser->setFile(&file_);
    splitter->addWidget(tabs);
    splitter->addWidget(browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({300, 600});

    connect(btnBack, &QToolButton::clicked, browser, &QTextBrowser::backward);
    connect(btnForward, &QToolButton::clicked, browser, &QTextBrowser::forward);
    connect(btnHome, &QToolButton::clicked, this, [this] { showTopic({}); });
    connect(browser, &QTextBrowser::backwardAvailable, btnBack, &QWidget::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, btnForward, &QWidget::setEnabled);
    connect(browser, &QTextBrowser::anchorClicked, this, &HelpWindow::linkClicked);
    connect(browser, &QTextBrowser::sourceChanged, this, &HelpWindow::sourceChanged);
    connect(tvContents, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (const QString t = item->data(0, TopicRole).toString(); !t.isEmpty())
            showTopic(t);
    });
    connect(tvContents, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (const QString t = item->data(0, TopicRole).toString(); !t.isEmpty())
            showTopic(t);
    });
    connect(edKeyword, &QLineEdit::textEdited, this, &HelpWindow::keywordEdited);
    connect(edKeyword, &QLineEdit::returnPressed, this, &HelpWindow::showChosenKeyword);
    connect(btnShowIndex, &QPushButton::clicked, this, &HelpWindow::showChosenKeyword);
    connect(lbIndex, &QListWidget::itemActivated, this, &HelpWindow::showChosenKeyword);
    connect(edSearch, &QLineEdit::returnPressed, this, &HelpWindow::runSearch);
    connect(btnSearch, &QPushButton::clicked, this, &HelpWindow::runSearch);
    connect(lbFound, &QListWidget::itemActivated, this, &HelpWindow::showFound);
    connect(lbFound, &QListWidget::itemClicked, this, &HelpWindow::showFound);
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
}

bool HelpWindow::openFile(const QString& path)
{
    search_.reset();
    browser->clear();
    browser->clearHistory();
    tvContents->clear();
    lbIndex->clear();
    lbFound->clear();
    lblFound->clear();
    if (!file_.open(path)) {
        error_ = file_.error();
        return false;
    }
    error_.clear();
    search_ = std::make_unique<HelpSearch>(file_);
    setWindowTitle(file_.title().isEmpty() ? u"Справка"_s : file_.title());
    fillContents();
    fillIndex();
    return true;
}

void HelpWindow::fillContents()
{
    const auto add = [this](const QList<HelpEntry>& entries, QTreeWidgetItem* parent, auto& self) -> void {
        for (const HelpEntry& e : entries) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tvContents);
            item->setText(0, e.name.isEmpty() ? e.topic : e.name);
            item->setData(0, TopicRole, e.topic);
            self(e.children, item, self);
        }
    };
    add(file_.contents(), nullptr, add);
    tvContents->expandToDepth(0);
}

void HelpWindow::fillIndex()
{
    const auto add = [this](const QList<HelpEntry>& entries, int level, auto& self) -> void {
        for (const HelpEntry& e : entries) {
            auto* item = new QListWidgetItem(QString(level * 4, u' ') + e.name, lbIndex);
            item->setData(TopicRole, e.topic);
            self(e.children, level + 1, self);
        }
    };
    add(file_.index(), 0, add);
}

QString HelpWindow::currentTopic() const
{
    return HelpBrowser::topicOf(browser->source());
}

void HelpWindow::showTopic(const QString& topic)
{
    QString path = topic.isEmpty() ? QString() : file_.resolve(topic);
    if (path.isEmpty())
        path = file_.startTopic();
    if (path.isEmpty())
        return;
    browser->setSource(HelpBrowser::urlOf(path), QTextDocument::HtmlResource);
}

void HelpWindow::showContext(quint32 number)
{
    showTopic(file_.topicOfContext(number));
}

void HelpWindow::showContents()
{
    tabs->setCurrentWidget(tvContents);
    if (browser->source().isEmpty())
        showTopic({});
}

void HelpWindow::showIndex(const QString& keyword)
{
    tabs->setCurrentIndex(1);
    edKeyword->setText(keyword);
    keywordEdited(keyword);
    if (browser->source().isEmpty())
        showTopic({});
}

void HelpWindow::showSearch(const QString& text)
{
    tabs->setCurrentIndex(2);
    if (!text.isEmpty()) {
        edSearch->setText(text);
        runSearch();
    }
    if (browser->source().isEmpty())
        showTopic({});
}

void HelpWindow::keywordEdited(const QString& text)
{
    const QString key = HelpSearch::fold(text.trimmed());
    if (key.isEmpty())
        return;
    for (int i = 0; i < lbIndex->count(); ++i) {
        if (HelpSearch::fold(lbIndex->item(i)->text().trimmed()).startsWith(key)) {
            lbIndex->setCurrentRow(i);
            lbIndex->scrollToItem(lbIndex->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void HelpWindow::showChosenKeyword()
{
    if (QListWidgetItem* item = lbIndex->currentItem())
        if (const QString t = item->data(TopicRole).toString(); !t.isEmpty())
            showTopic(t);
}

void HelpWindow::runSearch()
{
    lbFound->clear();
    if (!search_)
        return;
    lastQuery_ = edSearch->text();
    if (HelpSearch::words(lastQuery_).isEmpty()) {
        lblFound->setText(u"Введите слово для поиска."_s);
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<HelpSearch::Hit> hits = search_->find(lastQuery_);
    QGuiApplication::restoreOverrideCursor();
    for (const HelpSearch::Hit& h : hits) {
        auto* item = new QListWidgetItem(h.title, lbFound);
        item->setData(TopicRole, h.topic);
    }
    lblFound->setText(hits.isEmpty() ? u"Ничего не найдено."_s : u"Найдено разделов: %1"_s.arg(hits.size()));
    if (!hits.isEmpty())
        lbFound->setCurrentRow(0);
}

void HelpWindow::showFound()
{
    QListWidgetItem* item = lbFound->currentItem();
    if (!item)
        return;
    const QString topic = item->data(TopicRole).toString();
    markPending_ = true;
    if (topic == currentTopic())
        markFound();
    else
        showTopic(topic);
}

// Marks the words of the last search in the topic just shown.
void HelpWindow::markFound()
{
    markPending_ = false;
    const QRegularExpression re = HelpSearch::pattern(lastQuery_);
    QList<QTextEdit::ExtraSelection> marks;
    QTextCursor first;
    for (QTextCursor c = browser->document()->find(re); !c.isNull() && marks.size() < 1000;
         c = browser->document()->find(re, c)) {
        QTextEdit::ExtraSelection s;
        s.cursor = c;
        s.format.setBackground(QColor(255, 236, 140));
        marks.append(s);
        if (first.isNull())
            first = c;
    }
    browser->setExtraSelections(marks);
    if (!first.isNull()) {
        QTextCursor at(first);
        at.clearSelection();
        browser->setTextCursor(at);
        browser->ensureCursorVisible();
    }
}

void HelpWindow::linkClicked(const QUrl& url)
{
    const QUrl target = url.isRelative() ? browser->source().resolved(url) : url;
    if (target.scheme() == u"chm") {
        QString topic = target.path();
        if (target.hasFragment())
            topic += u'#' + target.fragment();
        showTopic(topic);
    } else if (target.scheme() == u"http" || target.scheme() == u"https" || target.scheme() == u"mailto") {
        Shell::open(target);
    }
}

void HelpWindow::sourceChanged(const QUrl& url)
{
    browser->setExtraSelections({});
    if (markPending_)
        markFound();
    // The contents entry of the topic shown is selected.
    const QString topic = HelpBrowser::topicOf(url);
    QTreeWidgetItemIterator it(tvContents);
    for (; *it; ++it) {
        QString t = (*it)->data(0, TopicRole).toString();
        if (const qsizetype hash = t.indexOf(u'#'); hash >= 0)
            t.truncate(hash);
        if (t == topic) {
            tvContents->setCurrentItem(*it);
            break;
        }
    }
}

} // namespace rt::help
