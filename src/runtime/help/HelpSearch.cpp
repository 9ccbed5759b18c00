#include "runtime/help/HelpSearch.h"

#include "runtime/help/HelpFile.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace rt::help {

QString HelpSearch::fold(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i].toLower();
        if (c == u'ё')
            c = u'е';
        out[i] = c;
    }
    return out;
}

QStringList HelpSearch::words(const QString& query)
{
    QStringList result;
    QString word;
    for (const QChar c : fold(query) + u' ') {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            if (!result.contains(word))
                result << word;
            word.clear();
        }
    }
    return result;
}

QRegularExpression HelpSearch::pattern(const QString& query)
{
    QStringList parts;
    for (const QString& w : words(query)) {
        QString p;
        for (const QChar c : w)
            p += c == u'е' ? u"[её]"_s : QRegularExpression::escape(QString(c));
        parts << p;
    }
    if (parts.isEmpty())
        return QRegularExpression(u"(?!)"_s);
    return QRegularExpression(u"(?<![\\w])(?:"_s + parts.join(u'|') + u')',
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

void HelpSearch::build()
{
    built_ = true;
    const QStringList all = file_.topics();
    for (const QString& topic : all.first(qMin<qsizetype>(all.size(), MaxTopics))) {
        const QString html = file_.topicHtml(topic);
        QString title = text::htmlTitle(html);
        if (title.isEmpty())
            title = topic;
        topics_.append({topic, title, fold(title + u' ' + text::htmlToText(html).left(MaxTextPerTopic))});
    }
}

QList<HelpSearch::Hit> HelpSearch::find(const QString& query)
{
    const QStringList ws = words(query);
    if (ws.isEmpty())
        return {};
    if (!built_)
        build();
    QList<Hit> hits;
    for (const Topic& t : topics_) {
        int total = 0;
        for (const QString& w : ws) {
            int n = 0;
            for (qsizetype at = t.text.indexOf(w); at >= 0; at = t.text.indexOf(w, at + w.size()))
                if (at == 0 || !t.text.at(at - 1).isLetterOrNumber())
                    ++n;
            if (n == 0) {
                total = 0;
                break;
            }
            total += n;
        }
        if (total > 0)
            hits.append({t.topic, t.title, total});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.count > b.count; });
    return hits;
}

} // namespace rt::help
