#include "runtime/ui/Accessible.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

QAccessibleInterface* face(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// On the bus a drop-down goes by its label like every other control; its
// current item is its value. One without a name still goes by its item.
TEST(Accessible, ADropDownIsNamedByItsLabelAndValuedByItsItem)
{
    rt::installAccessibleInterfaces();
    QWidget form;
    auto* label = new QLabel(u"&Стеллажи"_s, &form);
    auto* shelving = new QComboBox(&form);
    shelving->addItems({u"Металлические"_s, u"Деревянные"_s});
    shelving->setCurrentIndex(1);
    rt::nameByLabel(label, shelving);
    auto* unnamed = new QComboBox(&form);
    unnamed->addItems({u"любая"_s});
    auto* editable = new QComboBox(&form);
    editable->setEditable(true);
    editable->setEditText(u"Тверь"_s);
    editable->setAccessibleName(u"Город/н.п."_s);

    const struct {
        QComboBox* combo;
        QString name;
        QString value;
        int children;
    } cases[] = {
        {shelving, u"Стеллажи"_s, u"Деревянные"_s, 1},
        {unnamed, u"любая"_s, u"любая"_s, 1},
        {editable, u"Город/н.п."_s, u"Тверь"_s, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* combo = face(c.combo);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->role(), QAccessible::ComboBox);
        EXPECT_EQ(combo->text(QAccessible::Name), c.name);
        EXPECT_EQ(combo->text(QAccessible::Value), c.value);
        ASSERT_EQ(combo->childCount(), c.children);
        EXPECT_EQ(combo->child(0)->object(), c.combo->view());
        EXPECT_EQ(combo->indexOfChild(combo->child(0)), 0);
        if (c.children == 2) {
            EXPECT_EQ(combo->child(1)->object(), c.combo->lineEdit());
        }
    }
    // The label is still the drop-down's label.
    const auto labelled = face(shelving)->relations(QAccessible::Label);
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.constFirst().first->object(), label);
}

TEST(Accessible, ADropDownsActionOpensAndClosesItsList)
{
    rt::installAccessibleInterfaces();
    QComboBox combo;
    combo.addItems({u"Сырое-темное"_s, u"Сухое-светлое"_s});
    combo.show();
    QAccessibleActionInterface* action = face(&combo)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), (QStringList{QAccessibleActionInterface::showMenuAction(),
                                                  QAccessibleActionInterface::pressAction()}));
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(combo.view()->isVisible());
    action->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(combo.view()->isVisible());
}

TEST(Accessible, ANameThatStandsTwiceCarriesItsGroup)
{
    QGroupBox described(u"Документы описаны по"_s);
    auto* label = new QLabel(u"Упр."_s, &described);
    auto* year = new QLineEdit(&described);
    rt::nameByLabel(label, year);
    rt::nameWithGroup(&described, year);
    EXPECT_EQ(year->accessibleName(), u"Документы описаны по: Упр."_s);
}
