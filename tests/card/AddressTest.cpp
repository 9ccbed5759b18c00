// The address dialog: its list files, composing the line, the fields it keeps.
#include "runtime/ui/Dialogs.h"
#include "support/TestSupport.h"
#include "ui/card/AddressFormUnit.h"
#include "ui/card/AddressLists.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringList items(const QComboBox* box)
{
    QStringList result;
    for (int i = 0; i < box->count(); ++i)
        result << box->itemText(i);
    return result;
}

TEST(AddressLists, LineRules)
{
    const struct {
        const char* label;
        QByteArray bytes;
        QStringList entries;
    } cases[] = {
        {"empty file", "", {}},
        {"LF", "a\nb\n", {u"a"_s, u"b"_s}},
        {"CR LF, last line without a break", "a\r\nb\r\nc", {u"a"_s, u"b"_s, u"c"_s}},
        {"CR alone", "a\rb", {u"a"_s, u"b"_s}},
        {"empty lines kept", "a\n\n\r\n\rb", {u"a"_s, u""_s, u""_s, u""_s, u"b"_s}},
        {"a single break is one empty entry", "\n", {u""_s}},
        {"LF CR is two breaks", "a\n\rb", {u"a"_s, u""_s, u"b"_s}},
        {"NUL ends the text", QByteArray("a\nb\0c\nd", 7), {u"a"_s, u"b"_s}},
        {"NUL right after a break", QByteArray("a\n\0b", 4), {u"a"_s}},
        {"Windows-1251", "\xD2\xE2\xE5\xF0\xFC\r\n\xB8\xEB\xEA\xE8", {u"Тверь"_s, u"ёлки"_s}},
        {"no byte-order mark recognised",
         "\xEF\xBB\xBF"
         "a",
         {u"п»їa"_s}},
        {"bytes that are no text still load", "\x98\x01z", {QString(QChar(0xFFFD)) + QChar(1) + u'z'}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addresslists::parse(c.bytes), c.entries) << c.label;
}

TEST(AddressLists, HugeFilesAreCutAtTheLimitsQuickly)
{
    test::ScopedWorkDir work;
    // Half a million lines, and one line of ten megabytes.
    QByteArray many;
    for (int i = 0; i < 500000; ++i)
        many += "Посёлок\r\n";
    test::writeFile(work.file(u"many.dat"_s), many);
    test::writeFile(work.file(u"long.dat"_s), QByteArray(10 * 1024 * 1024, 'x') + "\nb\n");

    QElapsedTimer timer;
    timer.start();
    QStringList entries;
    ASSERT_TRUE(addresslists::read(work.file(u"many.dat"_s), entries));
    EXPECT_EQ(entries.size(), addresslists::MaxEntries);
    ASSERT_TRUE(addresslists::read(work.file(u"long.dat"_s), entries));
    ASSERT_EQ(entries.size(), 1); // the rest lies past the bytes read
    EXPECT_EQ(entries.first().size(), addresslists::MaxEntryLength);
    EXPECT_FALSE(addresslists::read(work.file(u"missing.dat"_s), entries));
    EXPECT_TRUE(entries.isEmpty());
    // A file that opens but fails to read (the process's own memory file
    // fails at offset 0) is not taken for a complete, empty list.
    entries = QStringList{u"старое"_s};
    EXPECT_FALSE(addresslists::read(u"/proc/self/mem"_s, entries));
    EXPECT_TRUE(entries.isEmpty());
    // The dialog itself takes them in as quickly.
    QFile::rename(work.file(u"many.dat"_s), work.file(u"cities.dat"_s));
    QFile::rename(work.file(u"long.dat"_s), work.file(u"regions.dat"_s));
    TAddressForm form;
    EXPECT_EQ(form.CityBox->count(), addresslists::MaxEntries);
    // Not a timing test: a whole read of either file would take far longer.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(AddressLists, ComposingJoinsFromTheStreetToThePostcode)
{
    const struct {
        QString street, town, district, region, postcode, line;
    } cases[] = {
        {u"ул. Мира, д. 1"_s,
         u"Тверь"_s,
         {},
         u"Тверская область"_s,
         u"170000"_s,
         u"ул. Мира, д. 1, Тверь, Тверская область, 170000"_s},
        {u"ул.  , д.  "_s, {}, {}, {}, {}, u"ул.  , д.  , , "_s},
        {u"ул. Ленина"_s,
         u"Кимры"_s,
         u"Кимрский район"_s,
         {},
         u"171500"_s,
         u"ул. Ленина, Кимры, Кимрский район, 171500"_s},
        {{}, {}, u"Район"_s, u"Область"_s, {}, u", , Район, Область, "_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeAddress(c.street, c.town, c.district, c.region, c.postcode), c.line);
}

class AddressFormTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(script.unanswered().isEmpty());
        EXPECT_EQ(script.pendingAnswers(), 0);
    }
    rt::DialogScript script;
    test::ScopedWorkDir work;
};

TEST_F(AddressFormTest, StartsWithTheRegionsTheListsAndTheStreetTemplate)
{
    test::writeFile(work.file(u"cities.dat"_s), "\xD2\xE2\xE5\xF0\xFC\r\n\xCA\xE8\xEC\xF0\xFB");
    test::writeFile(work.file(u"regions.dat"_s), "\xCA\xE8\xEC\xF0\xF1\xEA\xE8\xE9\n\n");
    TAddressForm form;
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(form.windowTitle(), u"Адресный справочник"_s);
    EXPECT_EQ(form.size(), QSize(241, 254));

    const QStringList regions = items(form.RegionBox);
    ASSERT_EQ(regions.size(), 80);
    EXPECT_EQ(regions.first(), u"Пермский край"_s);
    EXPECT_EQ(regions[1], u"Адыгея"_s);
    EXPECT_EQ(regions.last(), u"Ярославская область"_s);
    EXPECT_EQ(items(form.CityBox), (QStringList{u"Тверь"_s, u"Кимры"_s}));
    EXPECT_EQ(items(form.RaionBox), (QStringList{u"Кимрский"_s, u""_s}));
    for (const QComboBox* box : {form.RegionBox, form.RaionBox, form.CityBox}) {
        EXPECT_TRUE(box->isEditable());
        EXPECT_EQ(box->currentText(), QString());
    }
    EXPECT_EQ(form.AddrEdit->text(), u"ул.  , д.  "_s);
    EXPECT_EQ(form.IndexEdit->text(), QString());
    EXPECT_EQ(form.AddressText(), u"ул.  , д.  , , "_s);
    EXPECT_EQ(form.CityBox->accessibleName(), u"Город/н.п."_s);

    // Typed text is taken as it is and not added to the list.
    form.CityBox->setEditText(u"Старица"_s);
    form.RegionBox->setCurrentIndex(63);
    EXPECT_EQ(form.RegionBox->currentText(), u"Тверская область"_s);
    EXPECT_EQ(form.AddressText(), u"ул.  , д.  , Старица, Тверская область, "_s);
    EXPECT_EQ(form.CityBox->count(), 2);
}

TEST_F(AddressFormTest, AMissingListIsReportedAndLeavesItsListEmpty)
{
    // No towns: reported once, and the districts are not read either.
    test::writeFile(work.file(u"regions.dat"_s), "a\n");
    script.answerMessage(rt::MsgButton::Ok);
    {
        TAddressForm form;
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_TRUE(script.messages()[0].text.contains(u"cities.dat"_s));
        EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Error);
        EXPECT_EQ(form.CityBox->count(), 0);
        EXPECT_EQ(form.RaionBox->count(), 0);
        EXPECT_EQ(form.RegionBox->count(), 80);
    }
    // No districts: the towns are there.
    QFile::remove(work.file(u"regions.dat"_s));
    test::writeFile(work.file(u"cities.dat"_s), "a\n");
    script.answerMessage(rt::MsgButton::Ok);
    TAddressForm form;
    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_TRUE(script.messages()[1].text.contains(u"regions.dat"_s));
    EXPECT_EQ(items(form.CityBox), QStringList{u"a"_s});
    EXPECT_EQ(form.RaionBox->count(), 0);
}

} // namespace
