// The order of a saved workbook's entries, and what content sniffing makes of
// the file: a desktop that sniffs must see a spreadsheet, not a zip archive.

#include "ZipTestUtil.h"

#include "runtime/xlsx/Workbook.h"
#include "runtime/xlsx/ZipWriter.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zip.h>

using namespace Qt::Literals::StringLiterals;
using rt::xlsx::Workbook;

namespace {

std::vector<std::string> entryNames(const QString& path)
{
    std::vector<std::string> names;
    int error = 0;
    zip_t* za = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    EXPECT_NE(za, nullptr) << "zip_open " << error;
    if (!za)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names.emplace_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0));
    zip_discard(za);
    return names;
}

// Rows shaped like the organisation list export: code, name, four years, a date.
Workbook exportLike(unsigned rows)
{
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    s.setName(u"Список организаций"_s);
    s.setRowBold(1);
    s.setText(1, 1, u"Код"_s);
    s.setText(1, 2, u"Наименование"_s);
    for (unsigned r = 2; r <= rows + 1; ++r) {
        s.setText(
            r, 1,
            u"%1.%2-%3"_s.arg(r % 90 + 1, 2, 10, QChar(u'0')).arg(r % 7 + 1, 2, 10, QChar(u'0')).arg(r));
        s.setText(r, 2, u"Организация номер %1"_s.arg(r));
        for (unsigned c = 3; c <= 6; ++c)
            s.setInteger(r, c, 1990 + (r + c) % 30);
        s.setDate(r, 7, QDate(2024, 1, 1).addDays(r % 700));
    }
    return book;
}

QString mimeType(const QString& path)
{
    QProcess p;
    p.start(u"file"_s, {u"--brief"_s, u"--mime-type"_s, path});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(PackageOrder, ContentTypesComeFirstAndTheLargePartsLast)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xlsx"_s);
    exportLike(3).save(path);
    const std::vector<std::string> expected = {
        "[Content_Types].xml", "_rels/.rels",   "xl/_rels/workbook.xml.rels",
        "xl/workbook.xml",     "xl/styles.xml", "xl/worksheets/sheet1.xml",
        "xl/sharedStrings.xml"};
    EXPECT_EQ(entryNames(path), expected);

    // A template's own parts go between the styles and the sheets.
    const QString tpl = dir.filePath(u"tpl.xlsx"_s);
    xlsxtest::writeZip(tpl, xlsxtest::templateParts());
    const QString out = dir.filePath(u"out.xlsx"_s);
    Workbook::open(tpl).save(out);
    const std::vector<std::string> names = entryNames(out);
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(names[0], "[Content_Types].xml");
    EXPECT_EQ(names[1], "_rels/.rels");
    EXPECT_EQ(names.back().rfind("xl/sharedStrings", 0), 0u) << names.back();
    EXPECT_EQ(names[names.size() - 2].rfind("xl/worksheets/", 0), 0u);
}

TEST(PackageOrder, ALargeExportIsSniffedAsASpreadsheet)
{
    if (QStandardPaths::findExecutable(u"file"_s).isEmpty())
        GTEST_SKIP() << "file(1) is not installed";
    QTemporaryDir dir;
    for (unsigned rows : {1u, 300u, 100000u}) {
        const QString path = dir.filePath(u"export-%1.xlsx"_s.arg(rows));
        exportLike(rows).save(path);
        EXPECT_EQ(mimeType(path), u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s)
            << rows << " rows";
    }
}

// An archive of no files (the records of an empty list) is still a zip
// archive that libzip and the program's own reader open, and it replaces
// what was there.
TEST(ZipArchive, OneOfNoFilesIsAnEmptyArchive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"records.zip"_s);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the records of last week");
    }
    rt::xlsx::ZipWriter().save(path);
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(zip, nullptr) << "libzip error " << error;
    EXPECT_EQ(zip_get_num_entries(zip, 0), 0);
    zip_discard(zip);
    rt::xlsx::ZipReader reader(path, rt::xlsx::LoadLimits(), u"records.zip"_s);
    EXPECT_TRUE(reader.names().empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"records.zip"_s});
}

} // namespace
