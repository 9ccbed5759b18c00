#include "runtime/ui/ErrorDisplay.h"
#include "runtime/core/Error.h"
#include "runtime/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;
using rt::DialogScript;
using rt::MsgButton;

namespace {

class ErrorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousTitle_ = QGuiApplication::applicationDisplayName();
        QGuiApplication::setApplicationDisplayName(u"Тальвен"_s);
    }
    void TearDown() override { QGuiApplication::setApplicationDisplayName(previousTitle_); }

private:
    QString previousTitle_;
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
        {"rt::Error", [] { throw rt::DbError(u"database is locked"_s, 5); }, u"database is locked."_s},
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
