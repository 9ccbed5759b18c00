#pragma once

#include "runtime/help/ChmArchive.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace rt::help {

// One entry of the contents tree or of the index: its text and the topic it
// opens ("/topics/start.htm", possibly with "#anchor"; empty for a heading).
struct HelpEntry {
    QString name;
    QString topic;
    QList<HelpEntry> children;
};

// A help file as its reader sees it: its title, start topic, contents, index,
// context-number map and topics, decoded by the charset each part declares
// (else by the code page of the file's language).
class HelpFile {
public:
    // Most contents or index entries kept, and their deepest nesting.
    static constexpr int MaxEntries = 5000;
    static constexpr int MaxDepth = 32;
    static constexpr int MaxContexts = 10000;

    bool open(const QString& path);
    const QString& error() const { return archive_.error(); }
    const QString& path() const { return archive_.path(); }

    const QString& title() const { return title_; }
    // The topic shown when nothing else is asked for: the file's default
    // topic, else the first topic of the contents.
    QString startTopic() const;
    const QList<HelpEntry>& contents() const { return contents_; }
    const QList<HelpEntry>& index() const { return index_; }
    // The topic a context number leads to; empty when the map has no such number.
    QString topicOfContext(quint32 number) const { return contexts_.value(number); }
    const QMap<quint32, QString>& contexts() const { return contexts_; }
    // Every HTML topic of the file, in the file's order.
    QStringList topics() const;

    // A topic's HTML as text; empty when the topic is not in the file.
    QString topicHtml(const QString& topic) const;
    // The raw bytes of an image or other object.
    QByteArray object(const QString& path) const;
    bool contains(const QString& path) const;

    // The file's own path of a topic named by a link or map entry: "a.htm",
    // "/a.htm", "ms-its:x.chm::/a.htm" and an absolute path of the folder the
    // file was built in all resolve to the object that ends the path.
    QString resolve(const QString& target) const;

private:
    void readSystem();
    void readContexts();

    ChmArchive archive_;
    QString title_, defaultTopic_, contentsFile_, indexFile_;
    quint32 language_ = 0;
    QList<HelpEntry> contents_, index_;
    QMap<quint32, QString> contexts_;
};

// Text helpers shared by the file and its search.
namespace text {
// Decodes HTML or sitemap bytes by their charset declaration, else by the
// code page of the language id (Cyrillic languages: Windows-1251).
QString decode(const QByteArray& bytes, quint32 language);
// The text inside <title>, or empty.
QString htmlTitle(const QString& html);
// The readable text of HTML: tags, scripts and styles left out, entities decoded.
QString htmlToText(const QString& html);
QString decodeEntities(QStringView text);
// Reads a sitemap (contents or index file) into a tree of entries.
QList<HelpEntry> parseSitemap(const QString& html);
} // namespace text

} // namespace rt::help
