#pragma once

#include "runtime/help/HelpFile.h"
#include "runtime/help/HelpSearch.h"

#include <QTextBrowser>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace rt::help {

// The topic pane: reads topics and their images from the help file.
class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr) : QTextBrowser(parent) {}
    void setFile(const HelpFile* file) { file_ = file; }
    QVariant loadResource(int type, const QUrl& name) override;

    // The address of a topic of the file ("chm:/topics/a.htm").
    static QUrl urlOf(const QString& topic);
    // The topic of an address inside the file, or empty for an outside one.
    static QString topicOf(const QUrl& url);

private:
    const HelpFile* file_ = nullptr;
};

// The help window: the contents tree, the index and the full-text search on
// the left, the topic on the right. It is an ordinary window beside the
// program's own, not modal.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    ~HelpWindow() override;

    // Opens a help file; false with the reason in error() when it cannot be read.
    bool openFile(const QString& path);
    const QString& error() const { return error_; }
    const HelpFile& file() const { return file_; }

    // Shows a topic (an unknown one: the start topic).
    void showTopic(const QString& topic);
    // Shows the topic of a context number; an unknown number shows the start topic.
    void showContext(quint32 number);
    void showContents();
    // The index page with the keyword looked up.
    void showIndex(const QString& keyword);
    // The search page, searching for the text when it is not empty.
    void showSearch(const QString& text = {});

    // The topic shown ("/topics/a.htm"), without its anchor.
    QString currentTopic() const;

    // ---- controls ----
    QToolButton* btnBack = nullptr;
    QToolButton* btnForward = nullptr;
    QToolButton* btnHome = nullptr;
    QSplitter* splitter = nullptr;
    QTabWidget* tabs = nullptr;
    QTreeWidget* tvContents = nullptr;
    QLineEdit* edKeyword = nullptr;
    QListWidget* lbIndex = nullptr;
    QPushButton* btnShowIndex = nullptr;
    QLineEdit* edSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    QLabel* lblFound = nullptr;
    QListWidget* lbFound = nullptr;
    HelpBrowser* browser = nullptr;

private:
    void createControls();
    void fillContents();
    void fillIndex();
    void keywordEdited(const QString& text);
    void showChosenKeyword();
    void runSearch();
    void showFound();
    void linkClicked(const QUrl& url);
    void sourceChanged(const QUrl& url);
    void markFound();

    HelpFile file_;
    std::unique_ptr<HelpSearch> search_;
    QString error_;
    QString lastQuery_;
    bool markPending_ = false;
};

} // namespace rt::help
