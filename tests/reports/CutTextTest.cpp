// Texts longer than a workbook cell holds: cut, and said so once after the report.
#include "ReportFixture.h"
#include "reports/spreadsheet/ReportSheet.h"
#include "runtime/ui/Dialogs.h"

#include <functional>

namespace {

const int kLong = 40000;

class CutTexts : public ReportTest {
protected:
    void seed(rt::Connection& db) override
    {
        const QString name(kLong, u'и');
        exec(db, u"INSERT INTO branches (id, title, code, parent_id) VALUES (1, 'Культура', 1, 0),"
                 u"(2, 'Музеи', 1, 1)"_s);
        exec(
            db,
            u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname) VALUES "
            u"(1, 1, 2, 1, '01.01-1', '%1'), (2, 1, 2, 2, '01.01-2', '%1'), (3, 1, 2, 3, '01.01-3', 'Музей')"_s
                .arg(name));
        // Caption and reason of the first loss are too long, and so is its organisation's name.
        exec(db, u"INSERT INTO losses (org_id, count, caption, reason) VALUES (1, 4, '%1', '%1'),"
                 u"(3, 1, 'Приказы', 'Пожар')"_s.arg(name));
    }
};

struct CutCase {
    const char* name;
    std::function<void(TDBMod&)> run;
    QString caption;
    int cells;
};

[[maybe_unused]] void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

class CutReport : public CutTexts {
protected:
    const CutCase& tableCase() const { return row<CutCase>(); }
};

TEST_P(CutReport, SaysOnceHowManyCellsWereCut)
{
    const CutCase& c = tableCase();
    useTemplate(u"list.xlsx"_s);
    TDBMod& m = start();
    m.myOrgs->open();
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok);
    c.run(m);

    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, c.caption);
    EXPECT_EQ(script.messages()[0].text, reports::cutTextsMessage(c.cells));
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Warning);
    // The workbook was shown before the note, with the texts at the longest a cell holds.
    rt::xlsx::Workbook wb = shown();
    const rt::xlsx::Worksheet& s = wb.sheet(0);
    int cut = 0;
    for (unsigned r = 1; r <= s.lastRow(); ++r)
        for (unsigned col = 1; col <= 7; ++col)
            if (s.cell(r, col).text.size() == rt::xlsx::kMaxTextLength)
                ++cut;
    EXPECT_EQ(cut, c.cells);
}

const std::vector<CutCase> cutReportCases{
    CutCase{"Export", [](TDBMod& m) { ASSERT_TRUE(m.ExportOrgList()); }, u"Экспорт данных"_s, 2},
    CutCase{"Losses", [](TDBMod& m) { m.ReportLosses(); }, u"Список утрат"_s, 3},
    CutCase{"BranchList", [](TDBMod& m) { m.ReportBranchList(); }, u"Список по отраслям"_s, 2}};
TALVEN_TABLE_ON_BOTH_ENGINES(CutReport, cutReportCases, [](const CutCase& c) { return c.name; });

TEST_P(CutTexts, NothingIsSaidWhenEveryTextFits)
{
    TDBMod& m = start();
    m.myOrgs->open();
    m.myOrgs->setFilter(u"id = 3"_s);
    rt::DialogScript script;
    ASSERT_TRUE(m.ExportOrgList());
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_TRUE(script.unanswered().isEmpty());
}

TEST(CutTextsMessage, CountsTheCellsInTheirGrammaticalForm)
{
    const QString tail =
        u" длиннее 32\u00A0767 знаков и сокращён до этой длины: больше ячейка книги не вмещает."_s;
    const std::pair<int, const char16_t*> cases[] = {
        {1, u"1 ячейке"},   {2, u"2 ячейках"},     {5, u"5 ячейках"},   {11, u"11 ячейках"},
        {21, u"21 ячейке"}, {111, u"111 ячейках"}, {101, u"101 ячейке"}};
    for (const auto& [cells, words] : cases)
        EXPECT_EQ(reports::cutTextsMessage(cells), u"Текст в "_s + QString::fromUtf16(words) + tail) << cells;
}

} // namespace

TALVEN_ON_BOTH_ENGINES(CutTexts);
