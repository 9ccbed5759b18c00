// The help file the build makes, read by the program's own reader.
#include "HelpFixture.h"

#include "runtime/help/HelpFile.h"
#include "runtime/help/HelpSearch.h"

#include <chm_lib.h>

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QtEndian>

#include <functional>
#include <string>

using rt::help::HelpEntry;
using rt::help::HelpFile;
using rt::help::HelpSearch;

namespace {

class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(file.open(moved.path())) << file.error().toStdString(); }

    test::MovedHelpFile moved;
    HelpFile file;
};

TEST_F(HelpFileTest, EveryContextNumberOfTheProgramLeadsToItsTopicWhereverTheFileLies)
{
    for (const test::ContextTopic& c : test::ProgramContexts) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(file.topicOfContext(c.number), QString::fromUtf8(c.topic));
        EXPECT_EQ(rt::help::text::htmlTitle(file.topicHtml(file.topicOfContext(c.number))),
                  QString::fromUtf8(c.title));
    }
    EXPECT_EQ(file.contexts().size(), std::size(test::ProgramContexts));
    EXPECT_TRUE(file.topicOfContext(4242).isEmpty());
}

// What the map holds, read with CHMLib alone as another viewer reads it: each
// number's target is the file's own path of its topic (topics/card.htm), found
// as it stands, and nothing of the folder the file was built in is left.
TEST(HelpFileMap, TargetsAreTheFilesOwnTopicPathsAndResolveLiterally)
{
    const test::MovedHelpFile moved;
    chmFile* chm = chm_open(QFile::encodeName(moved.path()).constData());
    ASSERT_NE(chm, nullptr);
    const auto read = [chm](const char* path) {
        chmUnitInfo ui;
        if (chm_resolve_object(chm, path, &ui) != CHM_RESOLVE_SUCCESS)
            return QByteArray();
        QByteArray bytes(qsizetype(ui.length), '\0');
        const LONGINT64 got = chm_retrieve_object(chm, &ui, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                                  LONGINT64(ui.length));
        bytes.truncate(qsizetype(got));
        return bytes;
    };
    const QByteArray ivb = read("/#IVB");
    const QByteArray strings = read("/#STRINGS");
    ASSERT_GE(ivb.size(), 4);
    ASSERT_FALSE(strings.isEmpty());
    const auto u32 = [&ivb](qsizetype at) { return qFromLittleEndian<quint32>(ivb.constData() + at); };
    ASSERT_EQ(u32(0), quint32(ivb.size() - 4));

    QMap<quint32, QByteArray> targets;
    for (qsizetype at = 4; at + 8 <= ivb.size(); at += 8) {
        const quint32 offset = u32(at + 4);
        ASSERT_LT(offset, quint32(strings.size()));
        targets.insert(u32(at), QByteArray(strings.constData() + offset));
    }
    ASSERT_EQ(targets.size(), qsizetype(std::size(test::ProgramContexts)));
    for (const test::ContextTopic& c : test::ProgramContexts) {
        SCOPED_TRACE(c.number);
        const QByteArray target = targets.value(c.number);
        // "/topics/card.htm" in the fixture: the map holds it without the slash.
        EXPECT_EQ(target.toStdString(), std::string(c.topic + 1));
        chmUnitInfo ui;
        EXPECT_EQ(chm_resolve_object(chm, ("/" + target).constData(), &ui), CHM_RESOLVE_SUCCESS)
            << target.data();
    }
    QDir build = QFileInfo(test::builtHelpFile()).absoluteDir(); // <build>/bin
    ASSERT_TRUE(build.cdUp());
    for (const QString& folder : {build.absolutePath(), build.canonicalPath()})
        EXPECT_FALSE(strings.contains(QFile::encodeName(folder))) << folder.toStdString();
    EXPECT_FALSE(strings.contains("/stage/"));
    chm_close(chm);
}

TEST_F(HelpFileTest, TitleContentsAndIndexReadAsRussianText)
{
    EXPECT_EQ(file.title(), u"Справка программы «Тальвен»"_s);
    EXPECT_EQ(file.startTopic(), u"/topics/start.htm"_s);
    ASSERT_FALSE(file.contents().isEmpty());
    EXPECT_EQ(file.contents().first().name, u"Справка программы «Тальвен»"_s);
    ASSERT_FALSE(file.index().isEmpty());
    // Every entry of the contents and the index opens a topic of the file.
    int entries = 0;
    std::function<void(const QList<HelpEntry>&)> check = [&](const QList<HelpEntry>& list) {
        for (const HelpEntry& e : list) {
            ++entries;
            EXPECT_FALSE(e.name.isEmpty());
            if (!e.topic.isEmpty())
                EXPECT_FALSE(file.topicHtml(e.topic).isEmpty()) << e.topic.toStdString();
            else
                EXPECT_FALSE(e.children.isEmpty()) << e.name.toStdString();
            check(e.children);
        }
    };
    check(file.contents());
    check(file.index());
    EXPECT_GE(entries, 60);
}

TEST_F(HelpFileTest, TargetsResolveToTheObjectThatEndsThePath)
{
    const struct {
        const char* target;
        const char* resolved;
    } cases[] = {
        {"topics/card.htm", "/topics/card.htm"},
        {"/topics/card.htm", "/topics/card.htm"},
        {"/home/someone/build/help/stage/topics/card.htm", "/topics/card.htm"},
        {"C:\\help\\stage\\topics\\card.htm", "/topics/card.htm"},
        {"ms-its:talven.chm::/topics/card.htm#tabs", "/topics/card.htm#tabs"},
        {"/topics/no-such.htm", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(file.resolve(QString::fromUtf8(c.target)), QString::fromUtf8(c.resolved)) << c.target;
}

TEST_F(HelpFileTest, SearchFindsRussianWordsWhateverTheirCaseAndYo)
{
    HelpSearch search(file);
    const struct {
        const char* query;
        const char* topic; // one topic the hits must include
    } cases[] = {
        {"утраты", "/topics/card-documents.htm"},
        {"УТРАТЫ", "/topics/card-documents.htm"},
        {"отчет", "/topics/charts.htm"}, // the topic writes "отчёт"
        {"ОТЧЁТ", "/topics/charts.htm"},
        {"карточк", "/topics/card.htm"}, // the start of a word
        {"рубрикатор отраслей", "/topics/branch-tree.htm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        QStringList topics;
        for (const HelpSearch::Hit& h : search.find(QString::fromUtf8(c.query))) {
            topics << h.topic;
            EXPECT_GT(h.count, 0);
            EXPECT_FALSE(h.title.isEmpty());
        }
        EXPECT_TRUE(topics.contains(QString::fromUtf8(c.topic))) << topics.join(u", "_s).toStdString();
    }
    // Inside a word is not a hit; a word no topic has finds nothing.
    EXPECT_TRUE(search.find(u"рубрикаторр"_s).isEmpty());
    EXPECT_TRUE(search.find(u"ракот"_s).isEmpty());
    EXPECT_TRUE(search.find(u"  ,, "_s).isEmpty());
}

TEST(HelpSearchText, FoldsCaseAndYoOneCharacterForOne)
{
    EXPECT_EQ(HelpSearch::fold(u"ЁЛКА Отчёт"_s), u"елка отчет"_s);
    EXPECT_EQ(HelpSearch::words(u"Отчёт, ОТЧЕТ и карточка!"_s),
              (QStringList{u"отчет"_s, u"и"_s, u"карточка"_s}));
    const QRegularExpression re = HelpSearch::pattern(u"отчет"_s);
    EXPECT_TRUE(re.match(u"Первый ОТЧЁТ готов"_s).hasMatch());
    EXPECT_FALSE(re.match(u"подотчетный"_s).hasMatch());
}

TEST(HelpText, SitemapNestsEntriesAndDecodesValues)
{
    const QString html = uR"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="Один &amp; два">
        <param name="Local" value="a.htm"></OBJECT>
        <UL><LI><OBJECT type="text/sitemap"><param name="Name" value='Вложенный'><param name=Local value=b.htm></OBJECT></UL>
        <LI><OBJECT type="text/sitemap"><param name="Name" value="Три"></OBJECT></UL>)"_s;
    const QList<HelpEntry> tree = rt::help::text::parseSitemap(html);
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree[0].name, u"Один & два"_s);
    EXPECT_EQ(tree[0].topic, u"a.htm"_s);
    ASSERT_EQ(tree[0].children.size(), 1);
    EXPECT_EQ(tree[0].children[0].topic, u"b.htm"_s);
    EXPECT_EQ(tree[1].name, u"Три"_s);
}

TEST(HelpText, DecodesByCharsetElseByLanguage)
{
    const QByteArray cp1251 = "\xCA\xE0\xF0\xF2\xEE\xF7\xEA\xE0"; // "Карточка"
    EXPECT_EQ(rt::help::text::decode(cp1251, 0x419), u"Карточка"_s);
    EXPECT_EQ(rt::help::text::decode("<meta charset=utf-8>" + u"Карточка"_s.toUtf8(), 0x419),
              u"<meta charset=utf-8>Карточка"_s);
    EXPECT_EQ(rt::help::text::decode("<meta content='text/html; charset=windows-1251'>" + cp1251, 0x409),
              u"<meta content='text/html; charset=windows-1251'>Карточка"_s);
}

} // namespace
