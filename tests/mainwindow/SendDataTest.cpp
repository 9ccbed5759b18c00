// "Отправить данные...": the organisations of the list as shown, in its
// order, as EAC-CPF records in a zip.
#include "MainWindowFixture.h"

#include <QDir>
#include <QTest>

#include <zip.h>

namespace {

// The names of the archive's files in the order they were written.
QStringList entryNames(const QString& path)
{
    QStringList names;
    int error = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!z)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    zip_close(z);
    return names;
}

class SendData : public MainWindowTest {};

TEST_F(SendData, TheListAsShownGoesOutInItsOrder)
{
    start();
    w().edSearch->setText(u"ДОМ"_s);
    QTest::keyClick(w().edSearch, Qt::Key_Return);
    ASSERT_EQ(count(), 2);
    QStringList expected;
    for (int row = 0; row < count(); ++row)
        expected << u"org-%1.xml"_s.arg(rt::asInt(orgs().value(row, orgs().columnIndex(u"id"_s))));

    const QString target = work.file(u"Организации_EAC-CPF.zip"_s);
    script.answerSaveFile(target);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N13);

    ASSERT_EQ(script.saveRequests().size(), 1);
    EXPECT_EQ(script.saveRequests()[0].filter, u"Записи EAC-CPF в архиве zip|*.zip|Книга со всем реестром|*.xlsx"_s);
    EXPECT_EQ(script.saveRequests()[0].helpContext, 1300);
    EXPECT_EQ(entryNames(target), expected);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].text, u"Записей EAC-CPF: 2. Они сохранены в файле "_s + target);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Information);
}

TEST_F(SendData, CancelWritesNothing)
{
    start();
    script.answerSaveFile(QString());
    test::trigger(w().N13);
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_TRUE(QDir(work.path()).entryList({u"*.zip"_s}).isEmpty());
}

} // namespace
