// Long work shows the wait cursor at once and, once it has run past the
// delay, a window with the count done; both go with the display.

#include "runtime/ui/ProgressDisplay.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

struct DelayGuard {
    explicit DelayGuard(int ms) { rt::ProgressDisplay::setDelayMs(ms); }
    ~DelayGuard() { rt::ProgressDisplay::setDelayMs(500); }
};

QString labelOf(QProgressDialog* d)
{
    const auto labels = d->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

TEST(ProgressDisplay, ShortWorkShowsOnlyTheWaitCursor)
{
    QWidget parent;
    {
        rt::ProgressDisplay progress(&parent, u"Экспорт списка организаций"_s);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        for (int i = 0; i < 1000; ++i)
            progress.advance(i, 1000);
        EXPECT_EQ(progress.window(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(ProgressDisplay, LongWorkShowsTheCountDoneOverItsWindow)
{
    const DelayGuard now(0);
    QWidget parent;
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    struct Case {
        qint64 done, total;
        QString count;
        int bar; // thousandths, -1: no bar value (the total is unknown)
    };
    const Case cases[] = {
        {12345, 100000, ru.toString(12345) + u" из "_s + ru.toString(100000) + u" строк"_s, 123},
        {7, -1, u"7 строк"_s, -1},
        {3000000000LL, 3000000000LL,
         ru.toString(3000000000LL) + u" из "_s + ru.toString(3000000000LL) + u" строк"_s, 1000},
    };
    for (const Case& c : cases) {
        rt::ProgressDisplay progress(&parent, u"Создание резервной копии"_s);
        progress.advance(c.done, c.total);
        QProgressDialog* w = progress.window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), &parent);
        EXPECT_EQ(labelOf(w), u"Создание резервной копии\n"_s + c.count);
        if (c.bar >= 0)
            EXPECT_EQ(w->value(), c.bar);
        else
            EXPECT_EQ(w->maximum(), 0);
    }
    EXPECT_TRUE(parent.findChildren<QProgressDialog*>().isEmpty());
}

} // namespace
