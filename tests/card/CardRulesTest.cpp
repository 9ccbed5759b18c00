// The card's rules on its values: document kinds, storage period and hint,
// year edits, new-row flags, the stored codes, and a whole round trip.
#include "CardFixture.h"

#include "runtime/widgets/controls/DBEdit.h"

#include <QApplication>
#include <QGroupBox>
#include <QTest>

namespace {

TEST_P(CardTest, DocumentKindsShowTheBitSetAndStoreItOnLeavingTheGroup)
{
    const struct {
        qlonglong id;
        QList<int> checked;
    } shown[] = {{1, {0, 2}}, {2, {}}, {3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}};
    for (const auto& k : shown) {
        openOrg(k.id, [&](TOrgFrm& c) {
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(c.DocTypeBoxes[size_t(i)]->isChecked(), k.checked.contains(i))
                    << k.id << " box " << i;
            c.btnCancel->click();
        });
    }

    // Only "другие": entering the group edits the row, leaving it stores the sum.
    openOrg(1, [&](TOrgFrm& c) {
        QApplication::setActiveWindow(&c);
        c.edShortname->setFocus();
        c.DocTypeBoxes[9]->setFocus();
        EXPECT_EQ(orgs().state(), rt::DatasetState::Edit);
        for (size_t i = 0; i < 9; ++i)
            c.DocTypeBoxes[i]->setChecked(false);
        c.DocTypeBoxes[9]->setChecked(true);
        EXPECT_EQ(rt::asInt(orgs().value(u"doctypes"_s)), 5) << "the boxes reach the column on leaving";
        c.edDirector->setFocus();
        EXPECT_EQ(rt::asInt(orgs().value(u"doctypes"_s)), 512);
        c.btnOk->click();
    });
    EXPECT_EQ(storedInt(u"SELECT doctypes FROM organisations WHERE id = 1"_s), 512);

    // Closing with the focus in the group: the close box stores the boxes,
    // Esc drops them, and nothing is left pending once the card is closed.
    for (const bool escape : {true, false}) {
        openOrg(1, [&](TOrgFrm& c) {
            QApplication::setActiveWindow(&c);
            c.edShortname->setFocus();
            c.DocTypeBoxes[9]->setFocus();
            c.DocTypeBoxes[0]->setChecked(true);
            escape ? QTest::keyClick(c.DocTypeBoxes[0], Qt::Key_Escape) : void(c.close());
            EXPECT_FALSE(c.isVisible());
        });
        EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
        EXPECT_EQ(storedInt(u"SELECT doctypes FROM organisations WHERE id = 1"_s), escape ? 512 : 513);
    }
}

struct OwnershipCase {
    const char* label;
    bool newRow;
    int ownership;            // chosen
    qlonglong storeYears;     // stored afterwards
    bool periodEnabled;       // edStoreDue
    bool tillTerminatedShown; // "До ликвидации"
};

// The storage period follows the form of ownership chosen.
TEST_P(CardTest, TheStoragePeriodFollowsTheFormOfOwnership)
{
    const OwnershipCase cases[] = {
        {"federal, edited", false, 1, 15, false, false},
        {"subject, edited", false, 2, 10, false, false},
        {"municipal, edited", false, 3, 5, false, false},
        {"contract, edited: the period stays", false, 4, 5, true, true},
        {"contract, new row", true, 4, 3, true, true},
        {"subject, new row", true, 2, 10, false, false},
    };
    for (const auto& k : cases) {
        auto body = [&](TOrgFrm& c) {
            if (k.newRow)
                fillRequired(c);
            else
                c.edDirector->setValue(u"Иванов"_s); // the row is being edited
            c.cbOwnership->setCode(k.ownership);
            EXPECT_EQ(rt::asInt(orgs().value(u"store_years"_s)), k.storeYears) << k.label;
            EXPECT_EQ(c.edStoreDue->isEnabled(), k.periodEnabled) << k.label;
            EXPECT_EQ(!c.chbTillTerminated->isHidden(), k.tillTerminatedShown) << k.label;
            c.btnCancel->click();
        };
        k.newRow ? openNew(body) : openOrg(1, body);
    }
    // Browsing a row changes nothing stored.
    openOrg(3, [&](TOrgFrm& c) {
        EXPECT_FALSE(c.edStoreDue->isEnabled());
        EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
        c.btnCancel->click();
    });
}

TEST_P(CardTest, UntilLiquidationStores255AndComesBackChecked)
{
    openOrg(1, [&](TOrgFrm& c) {
        c.cbOwnership->setCode(4);
        ASSERT_TRUE(!c.chbTillTerminated->isHidden());
        c.chbTillTerminated->click();
        EXPECT_EQ(rt::asInt(orgs().value(u"store_years"_s)), 255);
        EXPECT_FALSE(c.edStoreDue->isEnabled());
        EXPECT_EQ(c.edStoreDue->text(), QString()) << "255 is never shown as a period";
        c.btnOk->click();
    });
    EXPECT_EQ(storedInt(u"SELECT store_years FROM organisations WHERE id = 1"_s), 255);

    // Checked again at the next opening; unchecking it stores the default
    // period of "Негосударственная" (a row not yet being edited too: 255
    // would stay and the box come back checked).
    openOrg(1, [&](TOrgFrm& c) {
        EXPECT_TRUE(c.chbTillTerminated->isChecked());
        EXPECT_FALSE(c.edStoreDue->isEnabled());
        c.chbTillTerminated->click();
        EXPECT_EQ(rt::asInt(orgs().value(u"store_years"_s)), 3);
        EXPECT_TRUE(c.edStoreDue->isEnabled());
        EXPECT_EQ(c.edStoreDue->text(), u"3"_s);
        c.btnOk->click();
    });
    EXPECT_EQ(storedInt(u"SELECT store_years FROM organisations WHERE id = 1"_s), 3);

    // A fixed-term form chosen while "До ликвидации" is checked clears it:
    // the term shown is the term stored.
    openOrg(2, [&](TOrgFrm& c) {
        EXPECT_TRUE(c.chbTillTerminated->isChecked());
        c.cbOwnership->setCode(2);
        EXPECT_FALSE(c.chbTillTerminated->isChecked());
        EXPECT_FALSE(!c.chbTillTerminated->isHidden());
        EXPECT_EQ(rt::asInt(orgs().value(u"store_years"_s)), 10);
        EXPECT_EQ(c.edStoreDue->text(), u"10"_s);
        EXPECT_FALSE(c.edStoreDue->isEnabled());
        c.btnOk->click();
    });
    EXPECT_EQ(storedInt(u"SELECT store_years FROM organisations WHERE id = 2"_s), 10);
}

TEST_P(CardTest, TheStorageHintNamesTheFormAndTheTerm)
{
    const struct {
        qlonglong id;
        QString hint;
    } cases[] = {
        {1, u"Форма собственности Муниципальная, срок хранения — 5 лет"_s},
        {2, u"Форма собственности Негосударственная, срок хранения — по договору"_s},
        {3, u"Форма собственности Гос. федеральная, срок хранения — 15 лет"_s},
    };
    for (const auto& k : cases) {
        openOrg(k.id, [&](TOrgFrm& c) {
            pickTab(c, TOrgFrm::PageArchive);
            EXPECT_EQ(c.gbStoreYears->toolTip(), k.hint);
            c.btnCancel->click();
        });
    }
}

TEST_P(CardTest, YearEditsStopAtTheCurrentYearAndFillItIn)
{
    openOrg(1, [&](TOrgFrm& c) {
        pickTab(c, TOrgFrm::PageArchive);
        QApplication::setActiveWindow(&c);
        for (rt::DBNumberEdit* edit : c.YearEdits()) {
            EXPECT_EQ(edit->maximum(), CurrentYear) << edit->objectName().toStdString();
            EXPECT_EQ(edit->minimum(), 0);
        }
        // The user entering an empty year edit fills in the current year.
        c.edDesc->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(rt::asInt(orgs().value(u"date_description"_s)), CurrentYear);
        EXPECT_EQ(orgs().state(), rt::DatasetState::Edit);
        // Typed beyond the limit: brought to it when editing ends.
        c.DBNumberEditEh1->setFocus();
        c.DBNumberEditEh1->clear();
        QTest::keyClicks(c.DBNumberEditEh1, u"9999"_s);
        c.edStaff->setFocus();
        EXPECT_EQ(rt::asInt(orgs().value(u"date_regulation"_s)), CurrentYear);
        c.btnCancel->click();
    });

    // A lagging description year turns pale yellow; transfer years never do.
    const QColor pale(255, 255, 223);
    openOrg(2, [&](TOrgFrm& c) {
        const struct {
            rt::DBNumberEdit* edit;
            qlonglong year;
            bool highlighted;
        } cases[] = {
            {c.edDesc, CurrentYear - 4, true},    {c.edDesc, CurrentYear - 3, false},
            {c.edDescLS, CurrentYear - 10, true}, {c.edDescLS, CurrentYear, false},
            {c.edTrans, CurrentYear - 10, false}, {c.edTransLS, CurrentYear - 10, false},
        };
        for (const auto& k : cases) {
            k.edit->setValue(k.year);
            EXPECT_EQ(rt::backgroundColor(k.edit) == pale, k.highlighted)
                << k.edit->objectName().toStdString();
        }
        c.edDesc->clear();
        EXPECT_NE(rt::backgroundColor(c.edDesc), pale);
        c.btnCancel->click();
    });
    // Shown on opening: 2000 and 2001 lag behind.
    openOrg(2, [&](TOrgFrm& c) {
        EXPECT_EQ(rt::backgroundColor(c.edDesc), pale);
        EXPECT_EQ(rt::backgroundColor(c.edDescLS), pale);
        c.btnCancel->click();
    });
}

TEST_P(CardTest, TheArchiveTabOfANewRowClearsTheFourFlags)
{
    openNew([&](TOrgFrm& c) {
        fillRequired(c);
        for (rt::DBCheckBox* box : c.DocTypeBoxes)
            box->setChecked(false); // the row stays unposted on leaving the first tab
        pickTab(c, TOrgFrm::PageArchive);
        for (const char* column : {"intr_signals", "fire_signals", "reading_hall", "th_regime"})
            EXPECT_EQ(orgs().value(QString::fromLatin1(column)), QVariant(qlonglong(0))) << column;
        c.chbFires->click();
        c.btnOk->click();
    });
    EXPECT_EQ(stored(u"SELECT intr_signals || fire_signals || reading_hall || th_regime FROM organisations "
                     u"WHERE shortname = 'Новый завод'"_s)
                  .toString(),
              u"0100"_s);
}

// The storage room and shelving drop-downs store the codes the list's filters
// compare, so a card saved with "Сырое-светлое" is found by that filter.
TEST_P(CardTest, StoredCodesAreTheOnesTheListFiltersFind)
{
    openOrg(3, [&](TOrgFrm& c) {
        pickTab(c, TOrgFrm::PageArchive);
        const auto choose = [](rt::DBCodeCombo* combo, const QString& text) {
            combo->setCurrentIndex(combo->findText(text));
            Q_EMIT combo->activated(combo->currentIndex());
        };
        choose(c.cbStorage, u"Сырое-светлое"_s);
        choose(c.cbStellage, u"Металлические"_s);
        choose(c.cbHeating, u"Печное"_s);
        choose(c.cbBoards, u"Дерев. и металлические"_s);
        c.btnOk->click();
    });
    EXPECT_EQ(
        stored(u"SELECT storage || '/' || stellage || '/' || heating || '/' || boards FROM organisations "
               u"WHERE id = 3"_s)
            .toString(),
        u"10/2/2/3"_s);
    const struct {
        QComboBox* combo;
        QString item;
    } filters[] = {{w().cbStorage, u"Сырое-светлое"_s}, {w().cbStellage, u"металлические"_s}};
    for (const auto& f : filters) {
        f.combo->setCurrentIndex(f.combo->findText(f.item));
        Q_EMIT f.combo->activated(f.combo->currentIndex());
    }
    EXPECT_EQ(names(), QStringList{u"ТЭЦ"_s});
}

// A new organisation typed into every field of the card and saved is found
// column by column after the data module starts again on the same file.
TEST_P(CardTest, EveryTypedValueIsStoredInItsColumn)
{
    expand(1);
    select(node(3));
    openNew([&](TOrgFrm& c) {
        c.edShortname->setValue(u"Круглый завод"_s);
        c.dtOrigin->setDate(QDate(1961, 4, 12));
        c.edAddress->setValue(u"ул. Мира, д. 1"_s);
        c.cbOwnership->setCode(4);
        c.cbProfile->setCode(5);
        c.cbFormR->setCode(3);
        c.edDirector->setValue(u"Гагарин"_s);
        c.edVicedir->setValue(u"Титов"_s);
        c.edRespons->setValue(u"Королёв"_s);
        c.edNotes->setValue(u"строка 1\nстрока 2"_s);
        c.lcbKurator->setKey(2);
        pickTab(c, TOrgFrm::PageArchive);
        c.edArchAddress->setValue(u"ул. Архивная, д. 2"_s);
        c.edFondsCount->setValue(12);
        c.edArea->setValue(45.5);
        c.edWorkload->setValue(70);
        c.edStaff->setValue(3);
        c.DBNumberEditEh1->setValue(2001);
        c.DBNumberEditEh2->setValue(2002);
        c.DBNumberEditEh4->setValue(2004);
        c.DBNumberEditEh3->setValue(2003);
        c.edDesc->setValue(2010);
        c.edDescLS->setValue(2011);
        c.edTrans->setValue(2012);
        c.edTransLS->setValue(2013);
        c.edStoreDue->setValue(7);
        c.cbStorage->setCode(8);
        c.cbHeating->setCode(1);
        c.cbStellage->setCode(3);
        c.cbBoards->setCode(2);
        c.chbIntruders->click();
        c.chbReading->click();
        pickTab(c, TOrgFrm::PageHistory);
        c.edHistRefer->setValue(u"История"_s);
        c.btnOk->click();
    });
    restart();
    rt::Statement st(DBMod->myServer, u"SELECT * FROM organisations WHERE shortname = 'Круглый завод'"_s);
    ASSERT_TRUE(st.step());
    QHash<QString, QString> row;
    for (int i = 0; i < st.columnCount(); ++i)
        row.insert(st.columnName(i), st.value(i).toString());
    const QList<std::pair<const char*, QString>> expected{
        {"branch", u"1"_s},
        {"subbranch", u"3"_s},
        {"num", u"8"_s},
        {"code", u"01.02-8"_s},
        {"date_of_origin", u"1961-04-12"_s},
        {"address", u"ул. Мира, д. 1"_s},
        {"ownership", u"4"_s},
        {"profile", u"5"_s},
        {"form_recieve", u"3"_s},
        {"director", u"Гагарин"_s},
        {"vicedirector", u"Титов"_s},
        {"arch_responsible", u"Королёв"_s},
        {"notes", u"строка 1\nстрока 2"_s},
        {"doctypes", u"3"_s},
        {"kurator_id", u"2"_s},
        {"arch_address", u"ул. Архивная, д. 2"_s},
        {"arch_fondcount", u"12"_s},
        {"arch_area", u"45.5"_s},
        {"arch_workload", u"70"_s},
        {"arch_staff", u"3"_s},
        {"date_regulation", u"2001"_s},
        {"date_komission", u"2002"_s},
        {"date_instruction", u"2004"_s},
        {"date_nomenclature", u"2003"_s},
        {"date_description", u"2010"_s},
        {"year_description_ls", u"2011"_s},
        {"date_movement", u"2012"_s},
        {"year_transfer_ls", u"2013"_s},
        {"store_years", u"7"_s},
        {"storage", u"8"_s},
        {"heating", u"1"_s},
        {"stellage", u"3"_s},
        {"boards", u"2"_s},
        {"intr_signals", u"1"_s},
        {"fire_signals", QString()}, // the row was stored on leaving the first tab: no new-row flags
        {"reading_hall", u"1"_s},
        {"th_regime", QString()},
        {"hist_refer", u"История"_s},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(row.value(QString::fromLatin1(column)), value) << column;
}

} // namespace
