#include "runtime/ui/ErrorDisplay.h"
#include "runtime/core/Error.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/ui/Dialogs.h"
#include "support/ApplicationTitle.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using rt::DialogScript;
using rt::MsgButton;

namespace {

class ErrorDisplayTest : public ::testing::Test {
    test::ApplicationTitle title_;
};

} // namespace

TEST_F(ErrorDisplayTest, FullStopAddedOnce)
{
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {u"Нет связи"_s, u"Нет связи."_s},
        {u"Нет связи."_s, u"Нет связи."_s},
        {u"Ошибка!"_s, u"Ошибка!"_s},
        {u"Что случилось?"_s, u"Что случилось?"_s},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        DialogScript script;
        script.answerMessage(MsgButton::Ok);
        rt::showError(c.text);
        ASSERT_EQ(script.messages().size(), 1);
        const rt::ShownMessage& m = script.messages().constFirst();
        EXPECT_EQ(m.text, c.shown);
        EXPECT_EQ(m.caption, u"Тальвен"_s);
        EXPECT_EQ(m.icon, rt::MsgIcon::Error);
        EXPECT_EQ(m.buttons, rt::MsgButtons(MsgButton::Ok));
    }
}

TEST_F(ErrorDisplayTest, GuardedShowsEveryKindOfError)
{
    const struct {
        const char* name;
        std::function<void()> body;
        QString shown;
    } cases[] = {
        {"rt::Error", [] { throw rt::Error(u"Запись не найдена"_s); }, u"Запись не найдена."_s},
        {"rt::DbError without a code", [] { throw rt::DbError(u"no such column: x"_s); },
         u"no such column: x."_s},
        {"std::exception", [] { throw std::runtime_error("Файл не найден."); }, u"Файл не найден."_s},
        {"other", [] { throw 42; }, u"Неизвестная ошибка."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script;
        script.answerMessage(MsgButton::Ok);
        bool after = false;
        EXPECT_FALSE(rt::guarded([&] {
            c.body();
            after = true;
        }));
        EXPECT_FALSE(after);
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_EQ(script.messages().constFirst().text, c.shown);
        EXPECT_EQ(script.messages().constFirst().caption, u"Тальвен"_s);
    }

    DialogScript script;
    int runs = 0;
    EXPECT_TRUE(rt::guarded([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(script.messages().isEmpty());
}

TEST_F(ErrorDisplayTest, FailingDisplayDoesNotEscapeGuarded)
{
    DialogScript script; // no answer queued: showing the error itself fails
    EXPECT_FALSE(rt::guarded([] { throw rt::Error(u"boom"_s); }));
    ASSERT_EQ(script.unanswered().size(), 1);
    EXPECT_TRUE(script.unanswered().constFirst().contains(u"boom."_s));
}

// Errors a user can meet from the engine are said in Russian only: the
// engine's English stays where there is no explanation, and under the
// explanation of a broken constraint (it names the constraint). A Russian
// text of the program's own is shown as it is, whatever its code.
TEST_F(ErrorDisplayTest, EngineErrorsAreSaidInRussian)
{
    const struct {
        int code;
        const char* text;
        const char* shown;
    } cases[] = {
        {5, "database is locked",
         "База данных занята другой программой: повторите команду, когда та её освободит."},
        {6, "database table is locked",
         "База данных занята другой программой: повторите команду, когда та её освободит."},
        {8, "attempt to write a readonly database",
         "Файл базы данных доступен только для чтения: изменения сохранить нельзя."},
        {13, "database or disk is full", "На диске не хватает места: изменения не сохранены."},
        {11, "database disk image is malformed",
         "Файл базы данных повреждён: восстановите его из резервной копии."},
        {26, "file is not a database", "Файл не является базой данных или повреждён."},
        {778, "disk I/O error", "Ошибка чтения или записи файла базы данных на диске."}, // SQLITE_IOERR_WRITE
        {19, "UNIQUE constraint failed: t.x",
         "Запись нарушает ограничение, заданное в базе данных.\n\nUNIQUE constraint failed: t.x."},
        {1, "near \"x\": syntax error", "near \"x\": syntax error."},
        {21, "bad parameter or other API misuse", "bad parameter or other API misuse."},
        {5, "Запись занята другим пользователем", "Запись занята другим пользователем."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DialogScript script;
        script.answerMessage(MsgButton::Ok);
        rt::guarded([&] { throw rt::DbError(QString::fromUtf8(c.text), c.code); });
        ASSERT_EQ(script.messages().size(), 1);
        EXPECT_EQ(script.messages().constFirst().text, QString::fromUtf8(c.shown));
    }
}

// The real thing: another program holds the database while a row is stored.
TEST_F(ErrorDisplayTest, ALockedDatabaseIsExplained)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"talvendata.sdb"_s);
    rt::Connection other;
    other.open(path, rt::Connection::Options{.create = true});
    other.exec(u"CREATE TABLE t(x); BEGIN IMMEDIATE; INSERT INTO t VALUES (1)"_s);
    rt::Connection ours;
    ours.open(path, rt::Connection::Options{});

    DialogScript script;
    script.answerMessage(MsgButton::Ok);
    EXPECT_FALSE(rt::guarded([&] { ours.exec(u"INSERT INTO t VALUES (2)"_s); }));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().constFirst().text,
              u"База данных занята другой программой: повторите команду, когда та её освободит."_s);
}

// A full database, made so by capping its pages: the engine's own error
// reaches the user in Russian only.
TEST_F(ErrorDisplayTest, AFullDatabaseIsSaidInRussian)
{
    QTemporaryDir dir;
    rt::Connection db;
    db.open(dir.filePath(u"talvendata.sdb"_s), rt::Connection::Options{.create = true});
    db.exec(u"CREATE TABLE t(x)"_s);
    rt::Statement pages(db, u"PRAGMA page_count"_s);
    ASSERT_TRUE(pages.step());
    db.exec(u"PRAGMA max_page_count = %1"_s.arg(pages.int64(0)));

    DialogScript script;
    script.answerMessage(MsgButton::Ok);
    EXPECT_FALSE(rt::guarded([&] {
        rt::Statement insert(db, u"INSERT INTO t VALUES (?1)"_s);
        insert.bind(1, QByteArray(100000, 'x'));
        insert.exec();
    }));
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().constFirst().text, u"На диске не хватает места: изменения не сохранены."_s);
}
