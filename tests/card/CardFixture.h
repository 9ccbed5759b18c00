#pragma once

#include "mainwindow/MainWindowFixture.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/widgets/controls/DBCheckBox.h"
#include "runtime/widgets/controls/DBDateEdit.h"
#include "runtime/widgets/controls/DBNumberEdit.h"
#include "runtime/widgets/controls/FieldLink.h"
#include "ui/card/OrgFrmUnit.h"

#include <QTabWidget>

#include <functional>

// The whole program on a register whose organisations have every required
// value; the card is driven through the dialog seam: each showing is queued
// with the actions to run while it is open.
class CardTest : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        db.exec(u"INSERT INTO branches (id, title, code, parent_id) VALUES "
                u"(1, 'Промышленность', 1, 0), (2, 'Машиностроение', 1, 1), (3, 'Энергетика', 2, 1), "
                u"(4, 'Культура', 2, 0), (5, 'Музеи', 1, 4)"_s);
        db.exec(u"INSERT INTO supervisors (id, name) VALUES (1, 'Петров'), (2, 'Андреева')"_s);
        db.exec(
            u"INSERT INTO organisations (id, branch, subbranch, num, code, shortname, ownership, profile, "
            u"form_recieve, doctypes, store_years, kurator_id, date_description, year_description_ls) "
            u"VALUES "
            u"(1, 1, 2, 1, '01.01-1', 'Завод', 3, 2, 1, 5, 5, 1, NULL, NULL), "
            u"(2, 1, 2, 2, '01.01-2', 'Фабрика', 4, 2, 2, 0, 255, 2, 2000, 2001), "
            u"(3, 1, 3, 7, '01.02-7', 'ТЭЦ', 1, 3, 3, 1023, 15, NULL, NULL, NULL)"_s);
        db.exec(u"INSERT INTO events (org_id, type, date) VALUES (1, 1, '2020-05-01')"_s);
        db.exec(u"INSERT INTO names (org_id, fullname) VALUES (1, 'Завод имени Ленина')"_s);
    }

    TOrgFrm& card() const { return *OrgFrm; }

    // The next showing of the card: it is shown, body runs while it is open,
    // and the card's result is returned. A card left open is closed without
    // any check afterwards (the test said what it expected while it was open).
    void onCard(std::function<void(TOrgFrm&)> body)
    {
        script.answerModal([body](QDialog* d) {
            d->show();
            body(*OrgFrm);
            const int result = d->result();
            if (d->isVisible())
                d->QDialog::done(0);
            return result;
        });
    }

    // Opens the card on the organisation with the id ("Карточка").
    int openOrg(qlonglong id, std::function<void(TOrgFrm&)> body)
    {
        EXPECT_TRUE(orgs().locate(u"id"_s, id)) << id;
        int result = -1;
        onCard([&](TOrgFrm& c) {
            body(c);
            result = c.result();
        });
        test::trigger(w().N20);
        return result;
    }

    // A new organisation from "Новая организация ..." with the tree as it is.
    int openNew(std::function<void(TOrgFrm&)> body)
    {
        int result = -1;
        onCard([&](TOrgFrm& c) {
            body(c);
            result = c.result();
        });
        test::trigger(w().N6);
        return result;
    }

    // The four required values of a new row.
    static void fillRequired(TOrgFrm& c, const QString& name = u"Новый завод"_s)
    {
        c.edShortname->setValue(name);
        c.cbOwnership->setCode(3);
        c.cbProfile->setCode(2);
        c.cbFormR->setCode(1);
    }

    // The user picks a tab.
    static void pickTab(TOrgFrm& c, int index) { c.PageControl1->setCurrentIndex(index); }

    QVariant stored(const QString& sql) const
    {
        rt::Statement st(DBMod->myServer, sql);
        return st.step() ? st.value(0) : QVariant();
    }
    qlonglong storedInt(const QString& sql) const { return rt::asInt(stored(sql)); }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
    }
};
