// The spreadsheet application of the reports: workbooks, cells from dataset
// values, and showing the workbook through the opener seam.

#include "ZipTestUtil.h"

#include "reports/spreadsheet/Spreadsheet.h"
#include "runtime/ui/Dialogs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using reports::AutomationError;
using reports::Spreadsheet;
using rt::xlsx::CellType;

namespace {

class SpreadsheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
        previousOpener_ = Spreadsheet::opener;
        Spreadsheet::opener = [this](const QUrl& url) {
            opened_.append(url.toLocalFile());
            return openerResult_;
        };
    }
    void TearDown() override
    {
        Spreadsheet::opener = previousOpener_;
        if (previousTmp_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTmp_);
    }
    QStringList reportFiles() const
    {
        return QDir(Spreadsheet::reportsFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir tmp_;
    QByteArray previousTmp_;
    std::function<bool(const QUrl&)> previousOpener_;
    QStringList opened_;
    bool openerResult_ = true;
};

TEST_F(SpreadsheetTest, VisibleWritesANewFileAndOpensIt)
{
    {
        Spreadsheet app;
        app.setVisible(false);
        app.workbooksAdd(Spreadsheet::kWorksheetTemplate);
        auto sheet = app.worksheet(1);
        sheet.setName(u"Утраты"_s);
        sheet.setColumnWidth(1, 10);
        sheet.setWrapText(2);
        sheet.setRowBold(1);
        sheet.setCell(1, 1, u"Код"_s);
        sheet.setCell(2, 2, u"длинное наименование"_s);
        EXPECT_TRUE(opened_.isEmpty());
        app.setVisible(true);
        ASSERT_EQ(opened_.size(), 1);
    }
    EXPECT_EQ(opened_.size(), 1) << "nothing changed after showing: released without a second file";
    const QFileInfo file(opened_.front());
    EXPECT_EQ(file.absolutePath(), Spreadsheet::reportsFolder());
    EXPECT_TRUE(file.absolutePath().startsWith(tmp_.path())) << "under the user's temporary directory";
    EXPECT_TRUE(QRegularExpression(u"^Утраты-\\d{8}-\\d{6}\\.xlsx$"_s).match(file.fileName()).hasMatch())
        << file.fileName().toStdString();
    const auto book = rt::xlsx::Workbook::open(file.filePath());
    const auto& s = book.sheet(0);
    EXPECT_EQ(s.name(), u"Утраты"_s);
    EXPECT_EQ(s.cell(1, 1).text, u"Код"_s);
    EXPECT_TRUE(s.isBold(1, 1));
    EXPECT_TRUE(s.isWrapped(2, 2));
    EXPECT_EQ(s.columnWidth(1), 10.7109375);
    EXPECT_EQ(reportFiles().size(), 1);
}

// The reports folder is the user's own: made private, and refused when
// something else stands in its place (a link another user could have laid).
TEST_F(SpreadsheetTest, ReportsGoToAPrivateFolderOnly)
{
    const QString folder = Spreadsheet::reportsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    {
        Spreadsheet app;
        app.workbooksAdd();
        app.setVisible(true);
    }
    EXPECT_EQ(opened_.size(), 1);
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions())
        << "group and others lose access";

    ASSERT_TRUE(QDir(folder).removeRecursively());
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    Spreadsheet app;
    app.workbooksAdd();
    EXPECT_THROW(app.setVisible(true), AutomationError);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty()) << "nothing is written through the link";
    QFile::remove(folder);
}

// Shown workbooks pile up: a report that starts removes its own older than a
// week, and nothing else in the folder.
TEST_F(SpreadsheetTest, AStartingReportRemovesItsOwnWorkbooksOlderThanAWeek)
{
    const QString folder = Spreadsheet::reportsFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime now = QDateTime::currentDateTime();
    auto make = [&](const QString& name, int ageDays) {
        const QString path = QDir(folder).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        EXPECT_TRUE(f.setFileTime(now.addDays(-ageDays).addSecs(-60), QFileDevice::FileModificationTime));
        return path;
    };
    const QString oldReport = make(u"Утраты-20240101-101010.xlsx"_s, 8);
    const QString oldSecond = make(u"Список организаций-20240101-101010-2.xlsx"_s, 30);
    const QString oldLeftOver = make(u".Утраты-20240101-101010.xlsx.Ab12Cd"_s, 8);
    const QString recent = make(u"Утраты-20991231-101010.xlsx"_s, 6);
    const QString foreign = make(u"заметки.xlsx"_s, 100);
    const QString foreignLike = make(u"Утраты-2024-01-01.xlsx"_s, 100);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(u"чужой.xlsx"_s);
    test::writeFile(target, "keep");
    const QString link = QDir(folder).filePath(u"Утраты-20240101-101011.xlsx"_s);
    ASSERT_TRUE(QFile::link(target, link));
    QFile t(target);
    ASSERT_TRUE(t.open(QIODevice::ReadWrite));
    t.setFileTime(now.addDays(-100), QFileDevice::FileModificationTime);
    t.close();

    Spreadsheet app;
    EXPECT_FALSE(QFile::exists(oldReport));
    EXPECT_FALSE(QFile::exists(oldSecond));
    EXPECT_FALSE(QFile::exists(oldLeftOver));
    EXPECT_TRUE(QFile::exists(recent)) << "six days old stays";
    EXPECT_TRUE(QFile::exists(foreign)) << "not a name the reports give";
    EXPECT_TRUE(QFile::exists(foreignLike));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "a link is not our file";
    EXPECT_EQ(test::readFile(target), QByteArray("keep"));
}

TEST_F(SpreadsheetTest, VisibleBeforeTheWorkbookShowsItOnRelease)
{
    Spreadsheet app;
    app.setVisible(true);
    EXPECT_TRUE(opened_.isEmpty()) << "no workbook yet";
    app.workbooksAdd();
    app.worksheet(1).setCell(1, 1, u"Количество организаций по отраслям"_s);
    app.worksheet(1).setBold(2, 1);
    EXPECT_TRUE(opened_.isEmpty()) << "the sheet is shown once it is filled";
    app.release();
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_TRUE(QFileInfo(opened_.front()).fileName().startsWith(u"Лист1-"_s));
    const auto book = rt::xlsx::Workbook::open(opened_.front());
    EXPECT_EQ(book.sheet(0).cell(1, 1).text, u"Количество организаций по отраслям"_s);
    EXPECT_TRUE(book.sheet(0).isBold(2, 1));
}

TEST_F(SpreadsheetTest, WritingInTheBackgroundIsShownOnceAndLaterCallsWaitForIt)
{
    {
        Spreadsheet app;
        app.setVisible(true);
        app.workbooksAdd();
        app.worksheet(1).setCell(1, 1, u"до"_s);
        app.showInBackground();
        EXPECT_TRUE(opened_.isEmpty()) << "opened by the next call or on release";
    }
    ASSERT_EQ(opened_.size(), 1);
    EXPECT_EQ(rt::xlsx::Workbook::open(opened_.front()).sheet(0).cell(1, 1).text, u"до"_s);

    // A change made afterwards waits for the writing and is shown on release.
    opened_.clear();
    {
        Spreadsheet app;
        app.setVisible(true);
        app.workbooksAdd();
        app.showInBackground();
        app.worksheet(1).setCell(1, 1, u"после"_s);
        EXPECT_EQ(opened_.size(), 1);
    }
    ASSERT_EQ(opened_.size(), 2);
    EXPECT_EQ(rt::xlsx::Workbook::open(opened_.front()).sheet(0).cell(1, 1).type, CellType::Empty);
    EXPECT_EQ(rt::xlsx::Workbook::open(opened_.back()).sheet(0).cell(1, 1).text, u"после"_s);

    // A failure of the background writing reaches the caller of the next call.
    opened_.clear();
    QFile blocker(Spreadsheet::reportsFolder());
    QDir(Spreadsheet::reportsFolder()).removeRecursively();
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)) << "a file where the folder should be";
    blocker.close();
    Spreadsheet app;
    app.setVisible(true);
    app.workbooksAdd();
    app.showInBackground();
    EXPECT_THROW(app.release(), AutomationError);
    EXPECT_TRUE(opened_.isEmpty());
    QFile::remove(Spreadsheet::reportsFolder());
}

TEST_F(SpreadsheetTest, AHiddenInstanceShowsNothing)
{
    {
        Spreadsheet app;
        app.setVisible(false);
        app.workbooksAdd();
        app.worksheet(1).setCell(1, 1, 5);
    }
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(reportFiles().isEmpty());
}

TEST_F(SpreadsheetTest, WorkbooksShownInTheSameSecondGetDistinctFiles)
{
    for (int i = 0; i < 3; ++i) {
        Spreadsheet app;
        app.workbooksAdd();
        app.worksheet(1).setName(u"Список организаций"_s);
        app.setVisible(true);
    }
    ASSERT_EQ(opened_.size(), 3);
    EXPECT_EQ(QSet<QString>(opened_.begin(), opened_.end()).size(), 3);
    EXPECT_EQ(reportFiles().size(), 3);
}

TEST_F(SpreadsheetTest, CellsTakeDatasetValuesWithTheirTypes)
{
    struct Case {
        const char* label;
        QVariant value;
        CellType type;
        double number;
        QString text;
    };
    const Case cases[] = {
        {"text", QVariant(u"Ромашка"_s), CellType::Text, 0, u"Ромашка"_s},
        {"empty text leaves no cell", QVariant(QString(u""_s)), CellType::Empty, 0, QString()},
        {"integer", QVariant(qlonglong(2024)), CellType::Number, 2024, {}},
        {"32-bit integer", QVariant(int(-7)), CellType::Number, -7, {}},
        {"double", QVariant(0.25), CellType::Number, 0.25, {}},
        {"date", QVariant(QDate(2023, 3, 15)), CellType::Number, 45000, {}},
        {"invalid is empty", QVariant(), CellType::Empty, 0, {}},
        {"null is empty", QVariant(QMetaType::fromType<qlonglong>()), CellType::Empty, 0, {}},
        {"null date is empty", QVariant(QDate()), CellType::Empty, 0, {}},
    };
    Spreadsheet app;
    app.workbooksAdd();
    int row = 1;
    for (const Case& c : cases) {
        app.worksheet(1).setCell(row, 1, u"было"_s);
        app.worksheet(1).setCell(row++, 1, c.value);
    }
    row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto v = app.workbook(1).sheet(0).cell(static_cast<unsigned>(row), 1);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.number, c.number);
        EXPECT_EQ(v.text, c.text);
        ++row;
    }
    EXPECT_EQ(app.workbook(1).sheet(0).numberFormat(6, 1), u"dd\\.mm\\.yyyy"_s);
    EXPECT_THROW(app.worksheet(1).setCell(1, 2, QVariant(QByteArray("blob"))), AutomationError);
}

TEST_F(SpreadsheetTest, FailingOperationsRaiseAutomationErrors)
{
    Spreadsheet app;
    EXPECT_THROW(app.worksheet(1), AutomationError) << "no workbook yet";
    EXPECT_THROW(app.workbooksAdd(-4100), AutomationError);
    try {
        app.workbooksAdd(QDir(tmp_.path()).filePath(u"summary.xls"_s));
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_TRUE(e.message().contains(u"summary.xls"_s)) << e.what();
    }
    app.workbooksAdd();
    EXPECT_THROW(app.worksheet(2), AutomationError);
    EXPECT_THROW(app.worksheet(2, 1), AutomationError);
    auto sheet = app.worksheet(1);
    EXPECT_THROW(sheet.setCell(0, 1, 1), AutomationError);
    EXPECT_THROW(sheet.setCell(1, 16385, 1), AutomationError);
    EXPECT_THROW(sheet.setName(u"a/b"_s), AutomationError);
    EXPECT_THROW(sheet.setColumnWidth(1, 300), AutomationError);
    EXPECT_THROW(sheet.setBold(1048577, 1), AutomationError);

    openerResult_ = false;
    EXPECT_THROW(app.setVisible(true), AutomationError);
    // The report got the error; releasing the object does not repeat the
    // attempt (nor report it a second time).
    EXPECT_NO_THROW(app.release());
}

TEST_F(SpreadsheetTest, AShowingThatFailsOnReleaseReachesTheErrorDisplay)
{
    rt::DialogScript script;
    script.answerMessage(rt::MsgButton::Ok);
    openerResult_ = false;
    {
        Spreadsheet app;
        app.setVisible(true);
        app.workbooksAdd();
    }
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages().front().text.contains(u"Не удалось открыть книгу"_s));
}

TEST_F(SpreadsheetTest, TemplatesAreFoundAndCopied)
{
    test::ScopedWorkDir work;
    EXPECT_EQ(Spreadsheet::templatePath(u"list"_s), work.file(u"list.xlsx"_s)) << "missing: the .xlsx name";
    test::writeFile(work.file(u"list.xls"_s), "legacy");
    EXPECT_EQ(Spreadsheet::templatePath(u"list"_s), work.file(u"list.xls"_s));
    xlsxtest::writeZip(work.file(u"list.xlsx"_s), xlsxtest::templateParts());
    EXPECT_EQ(Spreadsheet::templatePath(u"list"_s), work.file(u"list.xlsx"_s));

    Spreadsheet app;
    app.workbooksAdd(Spreadsheet::templatePath(u"list"_s));
    EXPECT_EQ(app.worksheet(2).engine().name(), u"Второй"_s);
    EXPECT_THROW(app.worksheet(3), AutomationError);
    app.worksheet(1).setCell(5, 2, u"строка"_s);
    EXPECT_EQ(app.workbook(1).sheet(0).cell(5, 2).text, u"строка"_s);
}

TEST_F(SpreadsheetTest, LegacyTemplateWithoutLibreOfficeAsksForXlsx)
{
    test::ScopedWorkDir work;
    test::writeFile(work.file(u"summary.xls"_s), "legacy");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tmp_.path()));
    Spreadsheet app;
    try {
        app.workbooksAdd(work.file(u"summary.xls"_s));
        ADD_FAILURE() << "added";
    } catch (const AutomationError& e) {
        EXPECT_TRUE(e.message().contains(u".xlsx"_s)) << e.what();
    }
    qputenv("PATH", path);
}

} // namespace
