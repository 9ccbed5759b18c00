// Generated workbooks read by a real spreadsheet program (LibreOffice, headless,
// with a private profile). Skipped when LibreOffice is not installed.

#include "ZipTestUtil.h"

#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/xlsx/Workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <clocale>

using namespace Qt::Literals::StringLiterals;
using rt::xlsx::Workbook;

namespace {

class LibreOfficeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soffice_ = QStandardPaths::findExecutable(u"soffice"_s);
        if (soffice_.isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }

    // Runs soffice --convert-to with a private profile; fails the test when it does not finish.
    void convert(const QString& file, const QString& filter)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(soffice_, {u"--headless"_s, u"--norestore"_s,
                           u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile_.path()).toString(),
                           u"--convert-to"_s, filter, u"--outdir"_s, dir_.path(), file});
        ASSERT_TRUE(p.waitForFinished(120000)) << "soffice did not finish";
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }

    // The displayed values of a sheet as CSV (sheet 0: the first; -1: every sheet, one file each).
    QString csv(const QString& file, const QString& csvName, int sheet)
    {
        convert(file,
                u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false,%1"_s.arg(sheet));
        QFile f(dir_.filePath(csvName));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly))
            << "no CSV written: LibreOffice could not read " << file.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    QString soffice_;
    QTemporaryDir dir_;
    QTemporaryDir profile_;
};

TEST_F(LibreOfficeTest, GeneratedWorkbookShowsTheWrittenValues)
{
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = std::setlocale(LC_NUMERIC, "ru_RU.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    s.setName(u"Утраты"_s);
    s.setRowBold(1);
    s.setColumnWidth(2, 30);
    s.setColumnWrap(2);
    s.setText(1, 1, u"Код"_s);
    s.setText(1, 2, u"Организация"_s);
    s.setText(1, 3, u"Кол-во"_s);
    s.setText(1, 4, u"Дата"_s);
    s.setText(2, 1, u"01.02-7"_s);
    s.setText(2, 2, u"Архив «Северный», отдел"_s);
    s.setInteger(2, 3, 42);
    s.setDate(2, 4, QDate(2023, 3, 15));
    s.setText(3, 1, u"упр\u0001авление"_s); // a control character must not cost the sheet
    s.setNumber(3, 3, 0.5);
    s.setText(4, 2, u"последняя"_s);
    const QString file = dir_.filePath(u"losses.xlsx"_s);
    book.save(file);
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!comma)
        ADD_FAILURE() << "no comma-decimal locale installed (locales-all): the locale part was not checked";

    const QStringList lines = csv(file, u"losses.csv"_s, 0).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], u"Код,Организация,Кол-во,Дата"_s);
    EXPECT_EQ(lines[1], u"01.02-7,\"Архив «Северный», отдел\",42,15.03.2023"_s);
    EXPECT_TRUE(lines[2].endsWith(u",,0.5,"_s)) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].startsWith(u"упр"_s)) << lines[2].toStdString();
    EXPECT_EQ(lines[3], u",последняя,,"_s);
}

TEST_F(LibreOfficeTest, FilledTemplateRecalculatesAndKeepsItsSheets)
{
    const QString tpl = dir_.filePath(u"summary.xlsx"_s);
    xlsxtest::writeZip(tpl, xlsxtest::templateParts());
    Workbook book = Workbook::open(tpl);
    book.sheet(0).setName(u"Итоги"_s);
    book.sheet(0).setInteger(3, 2, 99);
    book.sheet(1).setText(2, 1, u"добавлено"_s);
    const QString file = dir_.filePath(u"out.xlsx"_s);
    book.save(file);

    const QStringList first = csv(file, u"out-Итоги.csv"_s, -1).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(first.size(), 4);
    EXPECT_EQ(first[0].section(u',', 0, 0), u"Заголовок отчёта"_s);
    EXPECT_EQ(first[2], u",99,2.5,"_s);
    QFile second(dir_.filePath(u"out-Второй.csv"_s));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(second.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // SUM(B3:C3) + B3 joined with the text: the formula follows the renamed sheet and the new value.
    EXPECT_EQ(lines[0], u"200.5Первый!,TRUE,встроенная"_s);
    EXPECT_EQ(lines[1], u"добавлено,,"_s);
}

TEST_F(LibreOfficeTest, LegacyTemplateIsConvertedBeforeUse)
{
    Workbook book = Workbook::blank();
    book.sheet(0).setText(1, 1, u"Шаблон"_s);
    book.sheet(0).setInteger(2, 1, 7);
    const QString xlsx = dir_.filePath(u"list.xlsx"_s);
    book.save(xlsx);
    convert(xlsx, u"xls:MS Excel 97"_s);
    ASSERT_TRUE(QFile::remove(xlsx));
    const QString xls = dir_.filePath(u"list.xls"_s);
    ASSERT_TRUE(QFile::exists(xls));

    reports::Spreadsheet app;
    app.workbooksAdd(xls);
    EXPECT_EQ(app.workbook(1).sheet(0).cell(1, 1).text, u"Шаблон"_s);
    EXPECT_EQ(app.workbook(1).sheet(0).cell(2, 1).number, 7);
    EXPECT_TRUE(QFile::exists(xls));
}

} // namespace
