// The supervisors dialog: adding, editing and deleting supervisors through
// myVisors, what OK and Отмена do with a pending row, and who sees the list.
#include "mainwindow/MainWindowFixture.h"
#include "runtime/widgets/controls/DBComboBox.h"
#include "runtime/widgets/controls/FullTextToolTips.h"
#include "ui/card/VisorFrmUnit.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace {

class VisorDialog : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        seedSample(db);
        // Nobody's supervisor yet; a name the database refuses.
        db.exec(
            u"INSERT INTO supervisors (id, name, position) VALUES (7, 'Яковлев', 'Ведущий специалист')"_s);
        db.exec(u"CREATE TRIGGER no_x BEFORE INSERT ON supervisors WHEN NEW.name = 'Отказ' "
                u"BEGIN SELECT RAISE(ABORT, 'имя запрещено'); END"_s);
    }

    TVisorFrm& d() const { return *VisorFrm; }
    rt::Dataset& visors() const { return *DBMod->myVisors; }

    // "Кураторы" with the script acting in the shown dialog; the result of
    // the modal window is whatever the actions closed it with.
    void open(const std::function<void()>& actions)
    {
        script.answerModal([=](QDialog* dialog) {
            dialog->show();
            actions();
            EXPECT_FALSE(dialog->isVisible()) << "the actions must close the dialog";
            return dialog->result();
        });
        test::trigger(w().N25);
    }

    // Types text into an edit (or an editable drop-down's edit) key by key.
    static void type(QWidget* control, const QString& text)
    {
        if (auto* combo = qobject_cast<QComboBox*>(control))
            control = combo->lineEdit();
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(control, &press);
        }
    }
    void choose(int row) const { d().DBGridEh1->setCurrentIndex(d().DBGridEh1->model()->index(row, 0)); }
    void ctrlDelete() const { QTest::keyClick(d().DBGridEh1, Qt::Key_Delete, Qt::ControlModifier); }

    // The names myVisors holds, in its order.
    QStringList listed() const
    {
        QStringList names;
        const int col = visors().columnIndex(u"name"_s);
        for (int r = 0; r < visors().recordCount(); ++r)
            names << rt::asText(visors().value(r, col));
        return names;
    }
    // What the table holds, name and position, ordered by id.
    QStringList stored() const
    {
        QStringList rows;
        rt::Statement q(DBMod->myServer, u"SELECT name, position FROM supervisors ORDER BY id"_s);
        while (q.step())
            rows << rt::asText(q.value(0)) + u'|' + rt::asText(q.value(1));
        return rows;
    }
    QStringList lookupItems(const QComboBox* combo) const
    {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    const QStringList seeded{u"Андреева|"_s, u"Сидоров|"_s, u"Петров|"_s, u"Яковлев|Ведущий специалист"_s};
};

TEST_F(VisorDialog, Layout)
{
    start();
    EXPECT_EQ(d().windowTitle(), u"Список кураторов"_s);
    EXPECT_EQ(d().size(), QSize(377, 264));
    EXPECT_EQ(d().DBGridEh1->columns().size(), 1);
    EXPECT_FALSE(d().DBGridEh1->horizontalHeader()->isVisibleTo(&d()));
    EXPECT_FALSE(d().DBGridEh1->hasRowIndicator());
    EXPECT_TRUE(d().DBGridEh1->isReadOnly());
    EXPECT_TRUE(d().cbPosition->isEditable());
    EXPECT_EQ(lookupItems(d().cbPosition), (QStringList{u"Главный специалист"_s, u"Ведущий специалист"_s,
                                                        u"Специалист 1-ой категории"_s}));
    EXPECT_EQ(d().GroupBox1->title(), u"Куратор"_s);
    EXPECT_EQ(d().edName->accessibleName(), u"ФИО"_s);
    EXPECT_EQ(d().cbPosition->accessibleName(), u"Должность"_s);
    EXPECT_EQ(d().btnAddVisor->text(), u"Добавить"_s);
    EXPECT_EQ(d().btnOk->text(), u"OK"_s);
    EXPECT_EQ(d().btnCancel->text(), u"Отмена"_s);
}

// A full name wider than the list, and than the name field.
class LongVisorName : public VisorDialog {
protected:
    void seed(rt::Connection& db) override
    {
        VisorDialog::seed(db);
        db.exec(
            u"UPDATE supervisors SET name = 'Константинопольская Александра Владиславовна' WHERE id = 2"_s);
    }
};

TEST_F(LongVisorName, ACutNameShowsWholeAsATooltip)
{
    start();
    const QString full = u"Константинопольская Александра Владиславовна"_s;
    open([&] {
        rt::DBGrid* list = d().DBGridEh1;
        auto at = [&](int row) { return list->visualRect(list->model()->index(row, 0)).center(); };
        // The tooltip shown where the mouse rests (empty: none).
        auto tip = [](QWidget* widget, QPoint pos) {
            QToolTip::hideText();
            QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
            QCoreApplication::sendEvent(widget, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        ASSERT_EQ(listed().first(), full);
        choose(0);
        EXPECT_EQ(tip(list->viewport(), at(0)), full);
        EXPECT_EQ(tip(d().edName, d().edName->rect().center()), full);
        choose(1);
        EXPECT_EQ(rt::fullTextToolTip(list, at(1)), QString()) << "«Петров» fits";
        EXPECT_EQ(rt::fullTextToolTip(d().edName), QString());
        QToolTip::hideText();
        d().btnCancel->click();
    });
}

TEST_F(VisorDialog, ANewSupervisorIsStoredAndListedInNameOrderAtOnce)
{
    start();
    const QStringList filterAtStart = lookupItems(w().cbVisors);
    open([&] {
        d().btnAddVisor->click();
        EXPECT_EQ(d().focusWidget(), d().edName);
        type(d().edName, u"Борисова"_s);
        // A position typed that is not in the list is stored as typed.
        type(d().cbPosition, u"Архивист"_s);
        d().btnOk->click();
    });
    EXPECT_EQ(d().result(), TVisorFrm::ResultOk);
    EXPECT_EQ(stored(), seeded + QStringList{u"Борисова|Архивист"_s});
    EXPECT_EQ(listed(), (QStringList{u"Андреева"_s, u"Борисова"_s, u"Петров"_s, u"Сидоров"_s, u"Яковлев"_s}));
    EXPECT_EQ(visors().state(), rt::DatasetState::Browse);
    // A supervisor lookup over myVisors (here the details panel's) lists it in its place.
    EXPECT_EQ(lookupItems(w().lcbKurator), listed());
    // The main window's filter lists it only after the next start.
    EXPECT_EQ(lookupItems(w().cbVisors), filterAtStart);
    restart();
    EXPECT_TRUE(lookupItems(w().cbVisors).contains(u"Борисова"_s));
}

TEST_F(VisorDialog, EditingChoosingAndAddingStoreAsTheyGo)
{
    start();
    open([&] {
        choose(listed().indexOf(u"Петров"_s));
        // A position chosen from the list is stored as its text.
        d().cbPosition->setCurrentIndex(0);
        Q_EMIT d().cbPosition->activated(0);
        EXPECT_EQ(visors().state(), rt::DatasetState::Edit);
        choose(0); // moving on stores the change
        EXPECT_EQ(visors().state(), rt::DatasetState::Browse);
        // Two "Добавить" without typing: the first empty row is dropped.
        d().btnAddVisor->click();
        d().btnAddVisor->click();
        EXPECT_EQ(visors().recordCount(), 5);
        type(d().edName, u"Абрамов"_s);
        d().btnAddVisor->click(); // stores Абрамов, starts another
        EXPECT_EQ(listed().mid(0, 2), (QStringList{u"Абрамов"_s, u"Андреева"_s}));
        // OK with a new row left untouched stores no empty supervisor.
        d().btnOk->click();
    });
    EXPECT_EQ(stored(), (QStringList{u"Андреева|"_s, u"Сидоров|"_s, u"Петров|Главный специалист"_s,
                                     u"Яковлев|Ведущий специалист"_s, u"Абрамов|"_s}));
    EXPECT_EQ(visors().recordCount(), 5);
}

TEST_F(VisorDialog, CancelDropsThePendingChangeOnly)
{
    struct Case {
        const char* label;
        std::function<void(TVisorFrm&)> close;
    };
    const Case closings[] = {
        {"Отмена", [](TVisorFrm& f) { f.btnCancel->click(); }},
        {"Esc", [](TVisorFrm& f) { QTest::keyClick(f.edName, Qt::Key_Escape); }},
        {"close box", [](TVisorFrm& f) { f.close(); }},
    };
    for (const Case& c : closings) {
        SCOPED_TRACE(c.label);
        restart();
        open([&] {
            d().btnAddVisor->click();
            type(d().edName, u"Борисова"_s);
            d().btnAddVisor->click(); // Борисова is stored here
            type(d().edName, u"Новиков"_s);
            c.close(d());
        });
        EXPECT_EQ(d().result(), TVisorFrm::ResultCancel);
        EXPECT_EQ(stored(), seeded + QStringList{u"Борисова|"_s});
        EXPECT_EQ(listed(),
                  (QStringList{u"Андреева"_s, u"Борисова"_s, u"Петров"_s, u"Сидоров"_s, u"Яковлев"_s}));
        EXPECT_EQ(visors().state(), rt::DatasetState::Browse);
        // A renamed supervisor gets its name back.
        open([&] {
            choose(listed().indexOf(u"Сидоров"_s));
            d().edName->selectAll();
            type(d().edName, u"Смирнов"_s);
            c.close(d());
        });
        EXPECT_TRUE(listed().contains(u"Сидоров"_s));
        EXPECT_EQ(stored().value(1), u"Сидоров|"_s);
        // The run stored Борисова: the next case starts from the seeded rows.
        DBMod->myServer.exec(u"DELETE FROM supervisors WHERE name = 'Борисова'"_s);
    }
}

TEST_F(VisorDialog, ARefusedPostIsShownAndTheDialogStillClosesWithOk)
{
    start();
    script.answerMessage(rt::MsgButton::Ok);
    open([&] {
        d().btnAddVisor->click();
        type(d().edName, u"Отказ"_s);
        d().btnOk->click();
    });
    EXPECT_EQ(d().result(), TVisorFrm::ResultOk);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_TRUE(script.messages()[0].text.contains(u"имя запрещено"_s))
        << script.messages()[0].text.toStdString();
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Error);
    EXPECT_EQ(visors().state(), rt::DatasetState::Insert) << "the row stays pending";
    EXPECT_EQ(stored(), seeded);
}

TEST_F(VisorDialog, TheDeleteKeyRefusesASupervisorOrganisationsStillName)
{
    start();
    script.answerMessage(rt::MsgButton::Ok);     // the refusal
    script.answerMessage(rt::MsgButton::Cancel); // "Delete record?" for Яковлев: no
    script.answerMessage(rt::MsgButton::Ok);     // and again: yes
    open([&] {
        choose(listed().indexOf(u"Петров"_s));
        ctrlDelete();
        choose(listed().indexOf(u"Яковлев"_s));
        ctrlDelete();
        EXPECT_EQ(visors().recordCount(), 4);
        ctrlDelete();
        EXPECT_EQ(visors().recordCount(), 3);
        d().btnOk->click();
    });
    ASSERT_EQ(script.messages().size(), 3);
    EXPECT_EQ(script.messages()[0].caption, u"Удаление"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Warning);
    EXPECT_TRUE(script.messages()[0].text.contains(u"Петров"_s));
    EXPECT_TRUE(script.messages()[0].text.contains(u"(2)"_s)) << "two organisations name him";
    EXPECT_EQ(script.messages()[1].text, u"Delete record?"_s);
    EXPECT_EQ(stored(), seeded.mid(0, 3)) << "Яковлев is gone";
}

} // namespace
