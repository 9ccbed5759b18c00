// "Отправить данные...": the organisations of the list as shown, in its
// order, as EAC-CPF records in a zip, or the register as a workbook; and
// "Получить данные...": a workbook checked, confirmed and taken in.
#include "MainWindowFixture.h"

#include "data/exchange/EacExport.h"
#include "data/exchange/RegisterWorkbook.h"
#include "runtime/xlsx/Workbook.h"
#include "ui/main/ImportProblemsFrmUnit.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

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
    EXPECT_EQ(script.saveRequests()[0].filter,
              u"Записи EAC-CPF в архиве zip|*.zip|Книга со всем реестром|*.xlsx"_s);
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

// A workbook of another register: the question shows what will change, Да
// takes it in, and the list, its count and the tree show the new rows.
TEST_F(SendData, ReceivedWorkbookIsConfirmedAndShown)
{
    const QString other = work.file(u"other.sdb"_s);
    test::createRegister(other, [](rt::Connection& db) {
        db.exec(u"INSERT INTO branches (title, code, parent_id) VALUES ('Здравоохранение', 42, 0)"_s);
        db.exec(u"INSERT INTO organisations (branch, code, shortname, ownership) SELECT id, '42.01-1', "
                "'Больница № 3', 3 FROM branches"_s);
        db.exec(u"INSERT INTO names (org_id, fullname) SELECT id, 'Горбольница' FROM organisations"_s);
    });
    const QString book = work.file(u"other.xlsx"_s);
    {
        rt::Connection db;
        db.open(other, {});
        exchange::exportRegisterWorkbook(db, book);
    }
    start();
    const int before = count();
    script.answerOpenFile(book);
    script.answerMessage(rt::MsgButton::Yes);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N16);

    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages()[0].text,
              u"Новых организаций: 1.\nОрганизаций, которые уже есть в реестре и будут обновлены: 0.\n"
              "Новых отраслей и подотраслей: 1.\nНовых строк: переименований 1.\n\nПолучить данные?"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Question);
    EXPECT_EQ(script.messages()[1].text, u"Данные получены."_s);
    EXPECT_EQ(count(), before + 1);
    EXPECT_EQ(status(), u"Организаций: %1"_s.arg(before + 1));
    EXPECT_TRUE(orgs().locate(u"shortname"_s, u"Больница № 3"_s));
    QStringList branches;
    for (int i = 0; i < root()->childCount(); ++i)
        branches << root()->child(i)->text(0);
    EXPECT_TRUE(branches.contains(u"42. Здравоохранение"_s)) << branches.join(u", "_s).toStdString();

    // Нет takes nothing in.
    script.answerOpenFile(book);
    script.answerMessage(rt::MsgButton::No);
    test::trigger(w().N16);
    EXPECT_EQ(count(), before + 1);
}

// A workbook with rows that cannot be taken: the list of them in a window
// that saves it as text, and nothing written.
TEST_F(SendData, ReceivedWorkbookWithBadRowsListsThem)
{
    const QString book = work.file(u"bad.xlsx"_s);
    {
        rt::xlsx::Workbook b = rt::xlsx::Workbook::blank();
        rt::xlsx::Worksheet& s = b.sheet(0);
        s.setName(u"organisations"_s);
        s.setText(1, 1, u"code"_s);
        s.setText(1, 2, u"shortname"_s);
        s.setText(1, 3, u"ownership"_s);
        s.setText(2, 1, u"01.01-77"_s);
        s.setText(2, 2, u"Новая"_s);
        s.setInteger(2, 3, 9);
        s.setText(3, 1, u"01.01-78"_s);
        b.save(book);
    }
    start();
    const int before = count();
    const QString saved = work.file(u"rows.txt"_s);
    QString shown;
    script.answerOpenFile(book);
    script.answerModal([&](QDialog* d) {
        auto* frm = qobject_cast<TImportProblemsFrm*>(d);
        EXPECT_NE(frm, nullptr);
        shown = frm->memProblems->toPlainText();
        EXPECT_EQ(frm->memProblems->accessibleName(), frm->lblProblems->text());
        script.answerSaveFile(saved);
        test::click(frm->btnSave);
        return 0;
    });
    test::trigger(w().N16);
    const QString expected =
        u"лист organisations, строка 2: в столбце ownership код «9» не входит в его список\n"
        "лист organisations, строка 3: не заполнен столбец shortname"_s;
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(QString::fromUtf8(test::readFile(saved)), expected + u'\n');
    EXPECT_EQ(count(), before);
}

// EAC-CPF records in a folder: one record chosen, the folder is asked
// about, and all its records come in.
TEST_F(SendData, ReceivedRecordsOfAFolderAreAskedAboutAndShown)
{
    const QString other = work.file(u"other.sdb"_s);
    test::createRegister(other, [](rt::Connection& db) {
        db.exec(u"INSERT INTO organisations (code, shortname) VALUES ('77.01-1', 'Больница № 3')"_s);
        db.exec(u"INSERT INTO organisations (code, shortname) VALUES ('77.01-2', 'Больница № 4')"_s);
    });
    const QString folder = work.file(u"records"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        rt::Connection db;
        db.open(other, {});
        const QString zip = work.file(u"records.zip"_s);
        exchange::exportEacArchive(db, zip);
        int error = 0;
        zip_t* z = zip_open(zip.toLocal8Bit().constData(), ZIP_RDONLY, &error);
        ASSERT_NE(z, nullptr);
        for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
            zip_stat_t st;
            zip_stat_index(z, zip_uint64_t(i), 0, &st);
            QByteArray bytes(qsizetype(st.size), '\0');
            zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
            zip_fread(f, bytes.data(), st.size);
            zip_fclose(f);
            QFile out(folder + u'/' + QString::fromUtf8(st.name));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        zip_close(z);
    }
    start();
    const int before = count();
    script.answerOpenFile(folder + u"/77.01-1.xml"_s);
    script.answerMessage(rt::MsgButton::Yes);
    script.answerMessage(rt::MsgButton::Yes);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N16);

    ASSERT_EQ(script.openRequests().size(), 1);
    EXPECT_TRUE(script.openRequests()[0].filter.contains(u"Папка с записями EAC-CPF"_s));
    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_EQ(script.messages()[0].text, u"Получить все записи EAC-CPF из папки %1?"_s.arg(folder));
    EXPECT_TRUE(script.messages()[1].text.startsWith(u"Новых организаций: 2."_s))
        << script.messages()[1].text.toStdString();
    EXPECT_EQ(count(), before + 2);
    EXPECT_TRUE(orgs().locate(u"shortname"_s, u"Больница № 4"_s));
}

} // namespace
