#include "ControlsFixture.h"

#include "runtime/widgets/controls/DBCodeCombo.h"
#include "runtime/widgets/controls/DBLookupCombo.h"

#include <QSignalSpy>
#include <QTest>

using rt::DatasetState;
using rt::StorageClass;

namespace {

const QList<rt::CodeItem> ownership = {
    {1, u"Гос. федеральная"_s},
    {2, u"Гос. субъекта федерации"_s},
    {3, u"Муниципальная"_s},
    {4, u"Негосударственная"_s},
};

} // namespace

TEST_F(ControlsTest, CodeComboShowsTheCaptionOfTheStoredCode)
{
    const struct {
        QVariant value;
        int index;
        QString caption;
    } cases[] = {
        {QVariant(qlonglong(2)), 1, u"Гос. субъекта федерации"_s},
        {QVariant(qlonglong(4)), 3, u"Негосударственная"_s},
        {QVariant(), -1, u""_s},
        {QVariant(qlonglong(9)), -1, u""_s}, // not in the list
        {QVariant(qlonglong(0)), -1, u""_s},
        {u"3"_s, 2, u"Муниципальная"_s}, // a code held as text
        {QVariant(1.0), 0, u"Гос. федеральная"_s},
        {QVariant(1.5), -1, u""_s},
    };
    for (const auto& c : cases)
        row(u"code"_s, c.value);
    open();
    rt::DBCodeCombo combo;
    combo.setItems(ownership);
    combo.bind(src.get(), u"code"_s);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ds->moveTo(i);
        EXPECT_EQ(combo.currentIndex(), cases[i].index) << i;
        EXPECT_EQ(combo.isSelected(), cases[i].index >= 0) << i;
        EXPECT_EQ(combo.currentText(), cases[i].caption) << i;
    }
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(ControlsTest, ChoosingACodeStoresItAsAnInteger)
{
    row(u"code"_s, QVariant());
    row(u"code"_s, QVariant(qlonglong(3)));
    open();
    rt::DBCodeCombo combo;
    combo.bind(src.get(), u"code"_s);
    combo.setItems(ownership);
    QSignalSpy edited(&combo.link(), &rt::FieldLink::valueEdited);
    QSignalSpy changed(&combo.link(), &rt::FieldLink::valueChanged);
    ASSERT_FALSE(combo.isSelected());

    QTest::keyClick(&combo, Qt::Key_Down); // the user steps onto the first entry
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_STORED(*ds, u"code"_s, qlonglong(1), StorageClass::Integer);
    EXPECT_EQ(edited.count(), 1);

    combo.setCode(4);
    EXPECT_STORED(*ds, u"code"_s, qlonglong(4), StorageClass::Integer);
    EXPECT_EQ(combo.code(), QVariant(qlonglong(4)));

    // Another row becoming current changes what is shown, without an edit.
    ds->post();
    edited.clear();
    changed.clear();
    ds->moveTo(1);
    EXPECT_EQ(combo.currentText(), u"Муниципальная"_s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_F(ControlsTest, LookupComboShowsTheDisplayOfTheKeyAndStoresTheKey)
{
    db.exec(u"INSERT INTO people (id, name) VALUES (7, 'Иванова'), (3, 'Петров'), (12, 'Сидоров')"_s);
    row(u"person"_s, QVariant(qlonglong(3)));
    row(u"person"_s, QVariant());
    row(u"person"_s, QVariant(qlonglong(99)));
    open();
    rt::Dataset people(db, u"SELECT id, name FROM people ORDER BY name"_s);
    rt::DataSource peopleSrc(&people);
    people.open();
    people.moveTo(2);

    rt::DBLookupCombo combo;
    combo.bind(src.get(), u"person"_s);
    combo.setList(&peopleSrc, u"id"_s, u"name"_s);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), u"Иванова"_s);
    EXPECT_EQ(combo.currentText(), u"Петров"_s);
    ds->moveTo(1);
    EXPECT_FALSE(combo.isSelected());
    ds->moveTo(2);
    EXPECT_FALSE(combo.isSelected()); // no supervisor with that key
    EXPECT_EQ(ds->state(), DatasetState::Browse);

    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), u"Иванова"_s);
    EXPECT_STORED(*ds, u"person"_s, qlonglong(7), StorageClass::Integer);
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_EQ(people.currentRow(), 2); // the list's own row never moves
}

TEST_F(ControlsTest, LookupComboFollowsTheListDataset)
{
    row(u"person"_s, QVariant(qlonglong(5)));
    open();
    rt::Dataset people(db, u"SELECT id, name FROM people"_s);
    rt::DataSource peopleSrc(&people);
    people.open();
    rt::DBLookupCombo combo;
    combo.bind(src.get(), u"person"_s);
    combo.setList(&peopleSrc, u"id"_s, u"name"_s);
    EXPECT_EQ(combo.count(), 0);
    QSignalSpy changed(&combo.link(), &rt::FieldLink::valueChanged);

    db.exec(u"INSERT INTO people (id, name) VALUES (5, 'Новый')"_s);
    people.refresh();
    EXPECT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.currentText(), u"Новый"_s);
    EXPECT_EQ(changed.count(), 1);

    people.close();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_FALSE(combo.isSelected());
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}
