// Decoding and reading the HTML of help files.

#include "runtime/help/HelpFile.h"

#include "runtime/text/Cp1251.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace rt::help::text {

namespace {

// Languages written in Cyrillic whose Windows code page is 1251.
bool cyrillicLanguage(quint32 language)
{
    switch (language & 0x3ff) {
    case 0x19: // Russian
    case 0x22: // Ukrainian
    case 0x23: // Belarusian
    case 0x02: // Bulgarian
    case 0x2f: // Macedonian
        return true;
    default:
        return false;
    }
}

QString charsetOf(const QByteArray& bytes)
{
    static const QRegularExpression re(u"charset\\s*=\\s*[\"']?([A-Za-z0-9_\\-]+)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(bytes.left(2048)));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

} // namespace

QString decode(const QByteArray& bytes, quint32 language)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const QString charset = charsetOf(bytes);
    if (charset == u"utf-8" || charset == u"utf8")
        return QString::fromUtf8(bytes);
    if (charset == u"windows-1251" || charset == u"cp1251" || charset == u"x-cp1251")
        return rt::cp1251::decode(bytes);
    if (charset.isEmpty() && cyrillicLanguage(language))
        return rt::cp1251::decode(bytes);
    return QString::fromLatin1(bytes);
}

QString decodeEntities(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    static const QHash<QString, QChar> named = {
        {u"amp"_s, u'&'},        {u"lt"_s, u'<'},          {u"gt"_s, u'>'},     {u"quot"_s, u'"'},
        {u"apos"_s, u'\''},      {u"nbsp"_s, QChar(0xa0)}, {u"laquo"_s, u'«'},  {u"raquo"_s, u'»'},
        {u"mdash"_s, u'—'},      {u"ndash"_s, u'–'},       {u"hellip"_s, u'…'}, {u"copy"_s, u'©'},
        {u"shy"_s, QChar(0xad)}, {u"bull"_s, u'•'},        {u"rarr"_s, u'→'},   {u"minus"_s, QChar(0x2212)},
    };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        if (semi < 0 || semi - i > 10) {
            out += text[i];
            continue;
        }
        const QStringView name = text.sliced(i + 1, semi - i - 1);
        bool ok = false;
        uint code = 0;
        if (name.startsWith(u"#x") || name.startsWith(u"#X"))
            code = name.sliced(2).toUInt(&ok, 16);
        else if (name.startsWith(u'#'))
            code = name.sliced(1).toUInt(&ok, 10);
        if (ok && code > 0 && code < 0x110000 && !QChar::isSurrogate(code)) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            i = semi;
        } else if (auto it = named.constFind(name.toString()); it != named.cend()) {
            out += *it;
            i = semi;
        } else {
            out += text[i];
        }
    }
    return out;
}

QString htmlTitle(const QString& html)
{
    const qsizetype open = html.indexOf(u"<title"_s, 0, Qt::CaseInsensitive);
    if (open < 0)
        return {};
    const qsizetype start = html.indexOf(u'>', open);
    const qsizetype end = html.indexOf(u"</title"_s, open, Qt::CaseInsensitive);
    if (start < 0 || end < start)
        return {};
    return decodeEntities(QStringView(html).sliced(start + 1, end - start - 1)).simplified();
}

QString htmlToText(const QString& html)
{
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    QString plain;
    while (i < n) {
        const QChar c = html[i];
        if (c != u'<') {
            plain += c;
            ++i;
            continue;
        }
        out += decodeEntities(plain);
        plain.clear();
        const qsizetype close = html.indexOf(u'>', i);
        if (close < 0)
            break;
        const QStringView tag = QStringView(html).sliced(i + 1, close - i - 1);
        i = close + 1;
        for (const QString& skip : {u"script"_s, u"style"_s, u"title"_s}) {
            if (tag.startsWith(skip, Qt::CaseInsensitive)) {
                const qsizetype end = html.indexOf(u"</"_s + skip, i, Qt::CaseInsensitive);
                i = end < 0 ? n : end;
                break;
            }
        }
        out += u' ';
    }
    out += decodeEntities(plain);
    return out.simplified();
}

QList<HelpEntry> parseSitemap(const QString& html)
{
    static const QRegularExpression attr(u"([A-Za-z_:-]+)\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"_s);
    QList<HelpEntry> root;
    // The lists being filled, outermost first; a <UL> goes into the last entry.
    QList<QList<HelpEntry>*> stack{&root};
    int depth = 0; // <UL> nesting, counted past MaxDepth too
    int count = 0;
    bool inObject = false;
    HelpEntry current;
    qsizetype i = 0;
    while (count < HelpFile::MaxEntries) {
        const qsizetype open = html.indexOf(u'<', i);
        if (open < 0)
            break;
        const qsizetype close = html.indexOf(u'>', open);
        if (close < 0)
            break;
        const QStringView tag = QStringView(html).sliced(open + 1, close - open - 1);
        i = close + 1;
        qsizetype nameEnd = 0;
        while (nameEnd < tag.size() && !tag[nameEnd].isSpace() && tag[nameEnd] != u'/')
            ++nameEnd;
        if (nameEnd == 0 && tag.startsWith(u'/')) {
            nameEnd = 1;
            while (nameEnd < tag.size() && !tag[nameEnd].isSpace())
                ++nameEnd;
        }
        const QString name = tag.first(nameEnd).toString().toLower();
        if (name == u"ul") {
            ++depth;
            if (depth < HelpFile::MaxDepth && !stack.last()->isEmpty())
                stack.append(&stack.last()->last().children);
            else if (depth < HelpFile::MaxDepth)
                stack.append(stack.last()); // a list with no entry before it
        } else if (name == u"/ul") {
            if (depth > 0 && depth-- < HelpFile::MaxDepth && stack.size() > 1)
                stack.removeLast();
        } else if (name == u"object") {
            inObject = tag.contains(u"text/sitemap"_s, Qt::CaseInsensitive);
            current = {};
        } else if (name == u"/object" && inObject) {
            inObject = false;
            if (!current.name.isEmpty() || !current.topic.isEmpty()) {
                stack.last()->append(current);
                ++count;
            }
        } else if (name == u"param" && inObject) {
            QString pname, pvalue;
            for (auto it = attr.globalMatch(tag); it.hasNext();) {
                const auto m = it.next();
                const QString key = m.captured(1).toLower();
                const QString value = m.capturedLength(2)   ? m.captured(2)
                                      : m.capturedLength(3) ? m.captured(3)
                                                            : m.captured(4);
                if (key == u"name")
                    pname = value.toLower();
                else if (key == u"value")
                    pvalue = decodeEntities(value);
            }
            if (pname == u"name" && current.name.isEmpty())
                current.name = pvalue.simplified();
            else if (pname == u"local" && current.topic.isEmpty())
                current.topic = pvalue.trimmed();
        }
    }
    return root;
}

} // namespace rt::help::text
