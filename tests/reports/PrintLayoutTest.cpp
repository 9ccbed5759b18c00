// How the reports print: each written workbook rendered to PDF by LibreOffice,
// its pages counted and read. One organisation (or loss) per line across the
// page, the header row on every page, page numbers in the footer.
#include "ReportFixture.h"
#include "runtime/ui/Dialogs.h"
#include "support/PrintedPages.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <set>

namespace {

constexpr int kOrganisations = 3000;
constexpr int kLosses = 600;

// Three branches of two sub-branches each; sub-branch s holds organisations
// 500 (s - 4) + 1 to 500 (s - 3). Every text fits its column on one line.
class PrintedReports : public ReportTest {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO branches (id, title, code, parent_id) VALUES "
                 u"(1, 'Отрасль А', 1, 0), (2, 'Отрасль Б', 2, 0), (3, 'Отрасль В', 3, 0),"
                 u"(4, 'Подотрасль 1', 1, 1), (5, 'Подотрасль 2', 2, 1), (6, 'Подотрасль 3', 1, 2),"
                 u"(7, 'Подотрасль 4', 2, 2), (8, 'Подотрасль 5', 1, 3), (9, 'Подотрасль 6', 2, 3)"_s);
        exec(db, u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "_s +
                     QString::number(kOrganisations) +
                     u") INSERT INTO organisations (id, branch, subbranch, num, code, shortname, "
                     u"form_recieve, date_description, year_description_ls, date_movement, year_transfer_ls, "
                     u"nextcheck) SELECT i, 1 + (i - 1) / 1000, 4 + (i - 1) / 500, i, "
                     u"'0' || (1 + (i - 1) / 1000) || '.0' || (4 + (i - 1) / 500) || '-' || i, "
                     u"'Организация номер ' || i, 1, 2001, 2002, 2003, 2004, '2023-03-15' FROM n"_s);
        exec(db, u"WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < %1 - 1) "
                 u"INSERT INTO losses (org_id, count, date1, date2, caption, reason) "
                 u"SELECT 1 + j * 5, j, '1941', '1945', 'Приказы', 'Пожар' FROM n"_s.arg(kLosses));
    }
};

// The printed lines that are rows of a report: an organisation's code or a
// branch heading at the start.
int rowsOn(const test::PrintedPage& page)
{
    static const QRegularExpression row(u"^\\s*(\\d\\d\\.\\d\\d-\\d+|Отрасль [АБВ]|Подотрасль \\d)"_s,
                                        QRegularExpression::MultilineOption);
    int n = 0;
    for (auto it = row.globalMatch(page.text); it.hasNext(); it.next())
        ++n;
    return n;
}

struct PrintCase {
    const char* name;
    std::function<void(TDBMod&)> run;
    QStringList header; // words of the first and the last column's titles
    int rows;           // organisations, losses and headings
    bool landscape;
    int codes; // distinct codes printed
};

[[maybe_unused]] void PrintTo(const PrintCase& c, std::ostream* os)
{
    *os << c.name;
}

class PrintedReport : public PrintedReports {
protected:
    const PrintCase& tableCase() const { return row<PrintCase>(); }
};

TEST_P(PrintedReport, PrintsOneRowPerLineWithTheHeaderOnEveryPage)
{
    if (!test::canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    const PrintCase& c = tableCase();
    useTemplate(u"list.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    c.run(m);
    ASSERT_EQ(spy.opened.size(), 1);
    const std::vector<test::PrintedPage> pages = test::printWorkbook(spy.opened[0]);
    ASSERT_GE(pages.size(), 2u);

    // No strips: every page holds the first and the last column, under their titles.
    EXPECT_EQ(test::pagesWithout(pages, c.header), QList<int>{});
    // The rows follow each other down the pages, each page as full as the first after it.
    const int first = rowsOn(pages[0]), full = rowsOn(pages[1]);
    ASSERT_GE(full, 25) << "scaled down too far";
    const auto expected = 1 + static_cast<size_t>(std::ceil(double(c.rows - first) / full));
    EXPECT_EQ(pages.size(), expected);
    int rows = 0;
    std::set<QString> codes;
    int codeCount = 0;
    static const QRegularExpression code(u"\\b\\d\\d\\.\\d\\d-\\d+\\b"_s);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        rows += rowsOn(pages[i]);
        EXPECT_EQ(pages[i].landscape(), c.landscape);
        EXPECT_TRUE(pages[i].text.contains(u"Страница %1 из %2"_s.arg(i + 1).arg(pages.size())));
        for (auto it = code.globalMatch(pages[i].text); it.hasNext(); ++codeCount)
            codes.insert(it.next().captured());
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(codeCount, c.codes) << "every code printed once";
    EXPECT_EQ(int(codes.size()), c.codes);
}

const std::vector<PrintCase> printedReportCases{
    PrintCase{"Export",
              [](TDBMod& m) { ASSERT_TRUE(m.ExportOrgList()); },
              {u"Код"_s, u"Наименование"_s, u"проверки"_s},
              kOrganisations,
              true,
              kOrganisations},
    // Losses of every fifth organisation: 100 in each sub-branch, under its heading.
    PrintCase{"Losses",
              [](TDBMod& m) { m.ReportLosses(); },
              {u"Код"_s, u"Организация"_s, u"Причина"_s, u"утраты"_s},
              kLosses + 6,
              true,
              kLosses},
    // The template's own set-up: portrait, its title block on the first page only.
    PrintCase{"BranchList",
              [](TDBMod& m) { m.ReportBranchList(); },
              {u"Код"_s, u"Наименование"_s, u"Форма"_s},
              kOrganisations + 9,
              false,
              kOrganisations}};
TALVEN_TABLE_ON_BOTH_ENGINES(PrintedReport, printedReportCases, [](const PrintCase& c) { return c.name; });

TEST_P(PrintedReports, SummaryPrintsEachSheetOnOneLandscapePage)
{
    if (!test::canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    useTemplate(u"summary.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    m.ReportSummary();
    ASSERT_EQ(spy.opened.size(), 1);
    const std::vector<test::PrintedPage> pages = test::printWorkbook(spy.opened[0]);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].landscape());
        EXPECT_TRUE(pages[i].text.contains(u"Страница %1 из 3"_s.arg(i + 1)));
    }
    EXPECT_TRUE(pages[0].text.contains(QString::number(kOrganisations))) << "the count of organisations";
}

// Long texts: names and captions that need several lines, a caption longer
// than a cell holds.
class LongTexts : public ReportTest {
protected:
    void seed(rt::Connection& db) override
    {
        exec(db, u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Культура', 1, 0),"
                 u"(2, 'Музеи', 1, 1)"_s);
        exec(db, u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname) VALUES "
                 u"(1, 1, 2, 1, '01.01-1', ?), (2, 1, 2, 2, '01.01-2', ?), (3, 1, 2, 3, '01.01-3', 'Музей')"_s
                     .replace(u"?"_s, u"'%1'"_s.arg(longName())));
        exec(db, u"INSERT INTO losses (org_id, count, date1, date2, caption, reason) VALUES "
                 u"(1, 4, '1941', '1945', '%1', 'Пожар'), (3, 1, NULL, NULL, 'Приказы', '%2')"_s.arg(
                     longName(), QString(40000, u'ж')));
    }

    static QString longName()
    {
        QStringList words;
        for (int i = 0; i < 12; ++i)
            words << u"Муниципальное бюджетное учреждение"_s;
        return words.join(u' ') + u" окончание"_s;
    }
};

TEST_P(LongTexts, LongNamesWrapAndNarrowTitlesStayWhole)
{
    if (!test::canPrintWorkbooks())
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    TDBMod& m = start();
    m.myOrgs->open();
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok); // the cut reason
    ASSERT_TRUE(m.ExportOrgList());
    m.ReportLosses();
    EXPECT_EQ(script.messages().size(), 1);
    ASSERT_EQ(spy.opened.size(), 2);

    const std::vector<test::PrintedPage> exported = test::printWorkbook(spy.opened[0]);
    ASSERT_EQ(exported.size(), 1u);
    // Both long names printed to their last word, each word whole.
    EXPECT_EQ(exported[0].text.count(u"окончание"_s), 2) << exported[0].text.toStdString();
    EXPECT_EQ(exported[0].text.count(u"Муниципальное"_s), 24);

    const std::vector<test::PrintedPage> losses = test::printWorkbook(spy.opened[1]);
    ASSERT_GE(losses.size(), 1u);
    EXPECT_EQ(losses[0].text.count(u"окончание"_s), 2) << "the name and the caption";
    // The titles of the narrow columns wrap rather than run into each other.
    const QStringList words = losses[0].text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    for (const QString& w : {u"Кол-во"_s, u"ед."_s, u"хр."_s, u"Начальная"_s, u"Конечная"_s, u"Заголовки"_s})
        EXPECT_TRUE(words.contains(w)) << w.toStdString();
    EXPECT_EQ(words.count(u"дата"_s), 2);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(PrintedReports);
TALVEN_ON_BOTH_ENGINES(LongTexts);
