// Generated workbooks read by a real spreadsheet program (LibreOffice, headless,
// with a private profile). Skipped when LibreOffice is not installed.

#include "ZipTestUtil.h"

#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/xlsx/Workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <clocale>
#include <cmath>
#include <map>
#include <set>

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

struct PdfWord {
    int page;
    double x, yMin, yMax;
    QString text;
};

// The words of a PDF with their boxes (points, y downwards), through pdftotext.
std::vector<PdfWord> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    EXPECT_TRUE(p.waitForFinished(60000));
    std::vector<PdfWord> words;
    int page = -1;
    static const QRegularExpression word(
        u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.contains(u"<page "_s))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4)});
    }
    return words;
}

// Rows with wrapped text get a height that LibreOffice keeps: rendered to PDF,
// every word of every wrapped cell is printed inside its own row (none cut,
// none over the row above), and no row is more than a line taller than its text.
TEST_F(LibreOfficeTest, WrappedTextRowsAreTallEnoughForTheirText)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QStringList pool = QStringList{u"архив"_s,
                                         u"отдел"_s,
                                         u"муниципальное"_s,
                                         u"учреждение"_s,
                                         u"противотуберкулёзный"_s,
                                         u"Щёлковский"_s,
                                         u"№"_s,
                                         u"12"_s,
                                         u"жилищно"_s,
                                         u"МУП"_s,
                                         u"ЖКХ"_s,
                                         u"имени"_s,
                                         u"Героя"_s,
                                         u"в"_s,
                                         u"и"_s,
                                         u"администрации"_s,
                                         u"Шумиха"_s,
                                         u"ООО"_s,
                                         u"Ромашка"_s,
                                         u"переписка"_s,
                                         u"штатные"_s,
                                         u"расписания"_s,
                                         u"затопление"_s,
                                         u"подвального"_s,
                                         u"помещения"_s,
                                         u"Williams"_s};
    quint32 seed = 12345;
    auto next = [&](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto phrase = [&](int words) {
        QStringList out;
        for (int i = 0; i < words; ++i)
            out << pool[static_cast<int>(next(static_cast<quint32>(pool.size())))];
        return out.join(u' ');
    };
    Workbook book = Workbook::blank();
    auto& s = book.sheet(0);
    s.setColumnWidth(1, 8);
    s.setColumnWidth(2, 30);
    s.setColumnWidth(3, 25);
    s.setColumnWrap(2);
    s.setColumnWrap(3);
    s.setText(1, 1, u"Метка"_s);
    const unsigned rows = 40;
    std::vector<QStringList> texts(rows + 2);
    for (unsigned r = 2; r <= rows + 1; ++r) {
        s.setText(r, 1, u"R%1"_s.arg(r));
        const QString a = phrase(1 + static_cast<int>(next(r % 3 == 0 ? 3 : 22)));
        const QString b = phrase(1 + static_cast<int>(next(18)));
        s.setText(r, 2, a);
        s.setText(r, 3, b);
        texts[r] = {a, b};
    }
    const QString file = dir_.filePath(u"wrapped.xlsx"_s);
    book.save(file);
    convert(file, u"pdf"_s);
    const std::vector<PdfWord> words = pdfWords(dir_.filePath(u"wrapped.pdf"_s));
    ASSERT_FALSE(words.empty()) << "LibreOffice printed nothing";

    // Bottom-aligned, each row's label stands on its row's last line; the row
    // runs from the label of the row above (or the top of the page).
    std::map<unsigned, const PdfWord*> labels;
    for (const PdfWord& w : words)
        if (w.text.startsWith(u'R') && w.text.mid(1).toUInt() >= 2)
            labels[w.text.mid(1).toUInt()] = &w;
    ASSERT_EQ(labels.size(), rows);
    double lineSpacing = 0;
    for (unsigned r = 2; r <= rows + 1; ++r) {
        SCOPED_TRACE(r);
        const PdfWord& label = *labels[r];
        const PdfWord* above = r > 2 && labels[r - 1]->page == label.page ? labels[r - 1] : nullptr;
        const double top = above ? above->yMax : 0;
        if (!above)
            continue;                     // the first row of a page shares its band with the page's header
        std::vector<const PdfWord*> band; // the words right of the labels, inside the row
        for (const PdfWord& w : words)
            if (w.page == label.page && w.yMin >= top - 0.5 && w.yMax <= label.yMax + 0.5 &&
                w.x > label.x + 1)
                band.push_back(&w);
        const qsizetype expected = texts[r][0].split(u' ').size() + texts[r][1].split(u' ').size();
        EXPECT_EQ(band.size(), static_cast<size_t>(expected))
            << "words of row " << r << " missing from the row or printed over the row above: "
            << texts[r].join(u" | "_s).toStdString();
        std::set<long> lines;
        double highest = label.yMin;
        for (const PdfWord* w : band) {
            lines.insert(std::lround(w->yMin));
            highest = std::min(highest, w->yMin);
        }
        if (lines.size() >= 2 && lineSpacing == 0)
            lineSpacing = (label.yMin - highest) / static_cast<double>(lines.size() - 1);
        if (lineSpacing > 0) {
            // The room left above the text: at most about one line more than needed.
            EXPECT_LE(highest - top, 2.0 * lineSpacing)
                << "row " << r << " is too tall for " << lines.size() << " lines";
        }
    }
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
