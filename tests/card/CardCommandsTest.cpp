// The card's buttons: re-assigning the organisation to a sub-branch and
// composing the addresses in the address dialog.
#include "CardFixture.h"

#include "ui/card/AddressFormUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

QTreeWidgetItem* branchNode(quint16 id)
{
    QList<QTreeWidgetItem*> todo;
    for (int i = 0; i < BranchFrm->tvBranch->topLevelItemCount(); ++i)
        todo << BranchFrm->tvBranch->topLevelItem(i);
    while (!todo.isEmpty()) {
        QTreeWidgetItem* n = todo.takeFirst();
        if (n->parent() && NodeNumber(n) == id)
            return n;
        if (IsBranchUnloaded(n))
            n->setExpanded(true);
        for (int i = 0; i < n->childCount(); ++i)
            todo << n->child(i);
    }
    return nullptr;
}

class ReassignTest : public CardTest {
protected:
    // The branch choice dialog answers with the node chosen (id 0 and root:
    // the root; -1: none) and the result.
    void answerBranch(int id, int result = QDialog::Accepted)
    {
        script.answerModal([id, result](QDialog* d) {
            d->show(); // fills the tree
            QTreeWidgetItem* n = id < 0    ? nullptr
                                 : id == 0 ? BranchFrm->tvBranch->topLevelItem(0)
                                           : branchNode(quint16(id));
            BranchFrm->tvBranch->setCurrentItem(n);
            if (!n)
                BranchFrm->tvBranch->clearSelection();
            d->hide();
            return result;
        });
    }
    QString classification() const
    {
        return u"%1/%2/%3/%4"_s.arg(rt::asText(orgs().value(u"branch"_s)),
                                    rt::asText(orgs().value(u"subbranch"_s)),
                                    rt::asText(orgs().value(u"num"_s)), rt::asText(orgs().value(u"code"_s)));
    }
};

TEST_P(ReassignTest, ASubBranchGivesTheNextNumberAndItsCode)
{
    const struct {
        int node;
        QString after;
    } cases[] = {
        {3, u"1/3/8/01.02-8"_s}, // another sub-branch: one more than its highest number
        {2, u"1/2/3/01.01-3"_s}, // its own: a new number all the same
        {5, u"4/5/1/02.01-1"_s}, // an empty sub-branch starts at 1
    };
    for (const auto& k : cases) {
        openOrg(1, [&](TOrgFrm& c) {
            answerBranch(k.node);
            test::trigger(c.edCode->editButton());
            EXPECT_EQ(classification(), k.after);
            EXPECT_EQ(c.edCode->text(), k.after.section(u'/', 3));
            EXPECT_EQ(orgs().state(), rt::DatasetState::Edit);
            c.btnCancel->click();
        });
        EXPECT_EQ(stored(u"SELECT code FROM organisations WHERE id = 1"_s).toString(), u"01.01-1"_s);
    }
    // Saved, it stays; a new row stays a new row.
    openOrg(1, [&](TOrgFrm& c) {
        answerBranch(5);
        test::trigger(c.edCode->editButton());
        c.btnOk->click();
    });
    EXPECT_EQ(stored(u"SELECT code || ' ' || subbranch || ' ' || branch FROM organisations WHERE id = 1"_s)
                  .toString(),
              u"02.01-1 5 4"_s);
    openNew([&](TOrgFrm& c) {
        answerBranch(3);
        test::trigger(c.edCode->editButton());
        EXPECT_EQ(orgs().state(), rt::DatasetState::Insert);
        EXPECT_EQ(classification(), u"1/3/8/01.02-8"_s);
        c.btnCancel->click();
    });
    EXPECT_TRUE(script.messages().isEmpty());
}

// Only a sub-branch classifies an organisation: the root, a branch or no
// choice at all is refused with a message and changes nothing.
TEST_P(ReassignTest, ANodeThatIsNoSubBranchIsRefused)
{
    for (const int node : {0, 1, -1}) {
        openOrg(1, [&](TOrgFrm& c) {
            answerBranch(node);
            script.answerMessage(rt::MsgButton::Ok);
            test::trigger(c.edCode->editButton());
            EXPECT_EQ(classification(), u"1/2/1/01.01-1"_s) << node;
            EXPECT_EQ(orgs().state(), rt::DatasetState::Browse) << node;
            c.btnCancel->click();
        });
        ASSERT_FALSE(script.messages().isEmpty());
        EXPECT_EQ(script.messages().last().caption, u"Внимание"_s);
        EXPECT_EQ(script.messages().last().icon, rt::MsgIcon::Warning);
        EXPECT_TRUE(script.messages().last().text.contains(u"подотрасль"_s));
    }
    // The dialog closed without OK: nothing at all.
    openOrg(1, [&](TOrgFrm& c) {
        answerBranch(3, QDialog::Rejected);
        test::trigger(c.edCode->editButton());
        EXPECT_EQ(classification(), u"1/2/1/01.01-1"_s);
        c.btnCancel->click();
    });
    EXPECT_EQ(script.messages().size(), 3);
}

class AddressCardTest : public CardTest {
protected:
    // The address dialog is filled and closed with its result.
    void answerAddress(const std::function<void(TAddressForm&)>& fill, int result = 1)
    {
        script.answerModal([fill, result](QDialog* d) {
            d->show();
            fill(*AddressForm);
            d->hide();
            return result;
        });
    }
};

TEST_P(AddressCardTest, TheButtonsComposeTheAddressesFromTheDialogsFields)
{
    openOrg(1, [&](TOrgFrm& c) {
        // The template alone: the street part and the empty town, each with ", ".
        answerAddress([](TAddressForm&) {});
        test::trigger(c.edAddress->editButton());
        EXPECT_EQ(c.edAddress->text(), u"ул.  , д.  , , "_s);
        EXPECT_EQ(orgs().value(u"address"_s).toString(), u"ул.  , д.  , , "_s);

        answerAddress([](TAddressForm& f) {
            f.AddrEdit->setText(u"ул. Мира, д. 1"_s);
            f.CityBox->setEditText(u"Тверь"_s);
            f.RegionBox->setCurrentIndex(f.RegionBox->findText(u"Тверская область"_s));
            f.IndexEdit->setText(u"170000"_s);
        });
        test::trigger(c.edAddress->editButton());
        EXPECT_EQ(c.edAddress->text(), u"ул. Мира, д. 1, Тверь, Тверская область, 170000"_s);

        // The archive's button: the dialog still holds the same parts.
        pickTab(c, TOrgFrm::PageArchive);
        answerAddress([](TAddressForm& f) { EXPECT_EQ(f.CityBox->currentText(), u"Тверь"_s); });
        test::trigger(c.edArchAddress->editButton());
        EXPECT_EQ(orgs().value(u"arch_address"_s).toString(),
                  u"ул. Мира, д. 1, Тверь, Тверская область, 170000"_s);

        // A district and no region; closed without "ОК" changes nothing.
        answerAddress([](TAddressForm& f) {
            f.RaionBox->setEditText(u"Кимрский район"_s);
            f.RegionBox->setEditText(QString());
        });
        test::trigger(c.edArchAddress->editButton());
        EXPECT_EQ(c.edArchAddress->text(), u"ул. Мира, д. 1, Тверь, Кимрский район, 170000"_s);
        answerAddress([](TAddressForm& f) { f.IndexEdit->setText(u"000000"_s); }, 2);
        test::trigger(c.edArchAddress->editButton());
        EXPECT_EQ(c.edArchAddress->text(), u"ул. Мира, д. 1, Тверь, Кимрский район, 170000"_s);
        c.btnOk->click();
    });
    EXPECT_EQ(stored(u"SELECT arch_address FROM organisations WHERE id = 1"_s).toString(),
              u"ул. Мира, д. 1, Тверь, Кимрский район, 170000"_s);
}

TEST_P(AddressCardTest, LeavingTheAddressFillsAnEmptyArchiveAddress)
{
    openOrg(1, [&](TOrgFrm& c) {
        QApplication::setActiveWindow(&c);
        c.edAddress->setFocus();
        c.edAddress->setValue(u"ул. Новая, 5"_s);
        c.edDirector->setFocus();
        EXPECT_EQ(c.edArchAddress->text(), u"ул. Новая, 5"_s);
        // An archive address with text stays.
        c.edAddress->setFocus();
        c.edAddress->setValue(u"ул. Другая, 7"_s);
        c.edDirector->setFocus();
        EXPECT_EQ(orgs().value(u"arch_address"_s).toString(), u"ул. Новая, 5"_s);
        c.btnCancel->click();
    });
    // Esc with the focus in the address: the card closes with nothing pending.
    openOrg(1, [&](TOrgFrm& c) {
        QApplication::setActiveWindow(&c);
        c.edAddress->setFocus();
        c.edAddress->setValue(u"ул. Новая, 5"_s);
        QTest::keyClick(c.edAddress, Qt::Key_Escape);
        EXPECT_FALSE(c.isVisible());
    });
    EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
    EXPECT_EQ(stored(u"SELECT arch_address FROM organisations WHERE id = 1"_s), QVariant());
}

} // namespace

TALVEN_ON_BOTH_ENGINES(ReassignTest);
TALVEN_ON_BOTH_ENGINES(AddressCardTest);
