#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace rt::help {

class HelpFile;

// Full-text search over the topics of a help file, done by the reader itself
// (the file's own full-text index covers Latin words only). Case is ignored
// and "ё" counts as "е"; every word of the query must start a word of the
// topic (so "карточк" finds "карточка" and "карточки").
class HelpSearch {
public:
    struct Hit {
        QString topic;
        QString title;
        int count = 0; // occurrences of the query's words
    };

    // Most topics read for the search, and most text kept of each.
    static constexpr int MaxTopics = 2000;
    static constexpr qsizetype MaxTextPerTopic = 512 * 1024;

    explicit HelpSearch(const HelpFile& file) : file_(file) {}

    // Topics that hold every word of the query, most hits first.
    QList<Hit> find(const QString& query);

    // The query's words, folded.
    static QStringList words(const QString& query);
    // Lower case, "ё" as "е", one character for one.
    static QString fold(QStringView text);
    // A pattern that finds the query's words in shown text the same way.
    static QRegularExpression pattern(const QString& query);

private:
    struct Topic {
        QString topic, title, text;
    };
    void build();

    const HelpFile& file_;
    QList<Topic> topics_;
    bool built_ = false;
};

} // namespace rt::help
