// The list shows its first rows and the count of all of them while it reads
// the rest in idle time: the status bar, the grid's rows, and the commands
// that need every row (order by a title, export, search) get the whole list.
#include "MainWindowFixture.h"

#include "support/OpenerSpy.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>

namespace {

class ListParts : public MainWindowTest {
protected:
    void SetUp() override
    {
        TDBMod::FirstRows = 3; // of the ten organisations of the sample
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        TDBMod::FirstRows = 2000;
    }
    static void chooseOwnership(const QString& text)
    {
        const int i = MainFrm->cbOwnership->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        MainFrm->cbOwnership->setCurrentIndex(i);
        Q_EMIT MainFrm->cbOwnership->activated(i);
    }
    // Started, the whole list read, narrowed to one form of ownership,
    // changed by another program, and back to "любая".
    void backToAllAfterAnotherProgramsChange()
    {
        start();
        waitForTheRest();
        chooseOwnership(u"Муниципальная"_s);
        rt::Connection other;
        reg->open(other);
        other.exec(u"UPDATE organisations SET shortname = 'Архив другой программы', "
                   u"director = COALESCE(director, '') || 'и' WHERE id = 9"_s);
        chooseOwnership(u"любая"_s);
    }
    void waitForTheRest() const
    {
        QElapsedTimer guard;
        guard.start();
        while (orgs().isFetching() && guard.elapsed() < 30'000)
            QCoreApplication::processEvents();
    }
    int gridRows() const { return w().MainGrid->model()->rowCount(); }
};

TEST_P(ListParts, TheCountAndTheFirstRowsShowBeforeTheRestIsRead)
{
    backToAllAfterAnotherProgramsChange();
    ASSERT_TRUE(orgs().isFetching());
    EXPECT_LT(orgs().rowsRead(), SampleCount);
    EXPECT_EQ(status(), u"Организаций: 10"_s);
    EXPECT_EQ(gridRows(), SampleCount);
    EXPECT_EQ(filter(), QString());

    waitForTheRest();
    EXPECT_EQ(orgs().rowsRead(), SampleCount);
    EXPECT_EQ(gridRows(), SampleCount);
    EXPECT_TRUE(names().contains(u"Архив другой программы"_s));
    EXPECT_EQ(status(), u"Организаций: 10"_s);
}

TEST_P(ListParts, CommandsThatNeedEveryRowGetTheWholeList)
{
    struct Case {
        const char* what;
        std::function<void()> command;
        std::function<void()> check;
    };
    test::OpenerSpy spy;
    const Case cases[] = {
        {"a title click orders every row", [&] { w().MainGrid->clickTitle(1); },
         [&] {
             EXPECT_EQ(orgs().orderText(), u"shortname DESC"_s);
             EXPECT_EQ(names().mid(0, 3),
                       (QStringList{u"O'Brien и партнёры"_s, u"Электросеть"_s, u"ТЭЦ-2"_s}));
         }},
        {"the export walks every row", [&] { test::trigger(w().N22); },
         [&] {
             EXPECT_EQ(spy.opened.size(), 1);
             EXPECT_EQ(orgs().currentRow(), SampleCount - 1) << "the export ends on the last organisation";
             EXPECT_EQ(orgs().rowsRead(), SampleCount);
         }},
        {"the search by name finds a row past the first ones",
         [&] { w().edSearch->setText(u"архив друг"_s); },
         [&] { EXPECT_EQ(orgs().value(u"id"_s), QVariant(qlonglong(9))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backToAllAfterAnotherProgramsChange();
        ASSERT_TRUE(orgs().isFetching());
        c.command();
        EXPECT_FALSE(orgs().isFetching());
        c.check();
        EXPECT_EQ(status(), u"Организаций: 10"_s);
        program.reset();
    }
}

TALVEN_ON_BOTH_ENGINES(ListParts);

} // namespace
