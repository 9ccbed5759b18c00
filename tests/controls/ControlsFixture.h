#pragma once

#include "runtime/db/Dataset.h"
#include "runtime/sqlite/Sqlite.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <memory>

using namespace Qt::Literals::StringLiterals;

// A small table in a temporary database, opened as a dataset behind a data
// source; rows are inserted by the test as SQL before open().
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::Connection::Options o;
        o.create = true;
        db.open(work.file(u"controls.sdb"_s), o);
        db.exec(u"CREATE TABLE things (id INTEGER PRIMARY KEY, name TEXT, note TEXT, flag TEXT, code INTEGER,"
                " person INTEGER, amount INTEGER, area REAL, year INTEGER, day TEXT)"_s);
        db.exec(u"CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT)"_s);
        ds = std::make_unique<rt::Dataset>(db, u"SELECT * FROM things"_s);
        src = std::make_unique<rt::DataSource>(ds.get());
    }
    void TearDown() override
    {
        window.reset();
        src.reset();
        ds.reset();
    }

    // Inserts one row with a single column set (bound, so any storage class).
    void row(const QString& column, const QVariant& value)
    {
        rt::Statement st(db, u"INSERT INTO things (%1) VALUES (?)"_s.arg(column));
        st.bind(1, value);
        st.exec();
    }
    void open() { ds->open(); }

    // The value stored in the table for the current row (read back through SQL).
    QVariant stored(const QString& column)
    {
        rt::Statement st(db, u"SELECT %1 FROM things WHERE id = ?"_s.arg(column));
        st.bind(1, ds->value(u"id"_s));
        return st.step() ? st.value(0) : QVariant();
    }

    // A shown top-level window holding the controls, for focus and key tests.
    QWidget* host()
    {
        if (!window) {
            window = std::make_unique<QWidget>();
            window->resize(300, 200);
        }
        return window.get();
    }

    test::ScopedWorkDir work;
    rt::Connection db;
    std::unique_ptr<rt::Dataset> ds;
    std::unique_ptr<rt::DataSource> src;
    std::unique_ptr<QWidget> window;
};

// Types text into a widget key by key, as the user would (QTest::keyClicks
// handles only ASCII).
inline void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The dataset's value and storage class after a user action.
#define EXPECT_STORED(dataset, column, expected, klass)                                                      \
    do {                                                                                                     \
        const QVariant v_ = (dataset).value(column);                                                         \
        EXPECT_EQ(rt::storageClass(v_), klass) << qPrintable(column);                                        \
        EXPECT_EQ(v_, QVariant(expected)) << qPrintable(column);                                             \
    } while (0)
