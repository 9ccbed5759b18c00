// The storage-conditions panel: at any window size the window allows, with or
// without the details panel, its labels, drop-downs and buttons never overlap
// and are never squashed; conditions that do not fit scroll into view.
#include "mainwindow/MainWindowFixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QWheelEvent>

namespace {

// A widget's rectangle in the coordinates of another (an ancestor).
QRect rectIn(const QWidget* widget, const QWidget* ancestor)
{
    return {widget->mapTo(ancestor, QPoint()), widget->size()};
}

} // namespace

TEST_P(MainWindowTest, StoragePanelFieldsNeverOverlapAndScrollIntoView)
{
    start();
    w().N38->trigger(); // "Отбор ..."
    ASSERT_TRUE(w().gbSelect->isVisible());
    auto* scroll = w().gbSelect->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* conditions = scroll->widget();
    const QList<QComboBox*> combos{w().cbStorage, w().cbHeating, w().cbFire,    w().cbIntruders,
                                   w().cbRegime,  w().cbReading, w().cbStellage};
    QList<QWidget*> fields;
    for (QComboBox* combo : combos) {
        QLabel* label = nullptr;
        for (QLabel* l : conditions->findChildren<QLabel*>())
            if (l->buddy() == combo)
                label = l;
        ASSERT_NE(label, nullptr) << combo->objectName().toStdString();
        fields << label << combo;
    }

    const QSize sizes[] = {{745, 250}, {745, 300}, {745, 546}, {776, 546}, {900, 400}, {1920, 1080}};
    for (bool detailsShown : {false, true}) {
        w().gbDetails->setVisible(detailsShown);
        for (const QSize& size : sizes) {
            for (int tree : {50, 180, 400}) {
                w().resize(size);
                w().Splitter1->setSizes({tree, size.width()});
                QCoreApplication::processEvents();
                SCOPED_TRACE(u"%1 x %2, tree %3, details %4"_s.arg(size.width())
                                 .arg(size.height())
                                 .arg(tree)
                                 .arg(detailsShown ? u"shown"_s : u"hidden"_s)
                                 .toStdString());
                ASSERT_EQ(w().size(), size);
                EXPECT_EQ(w().gbSelect->width(), 166);
                const QRect panel = rectIn(w().gbSelect, &w());
                EXPECT_LE(panel.bottom(), rectIn(w().stbStatus, &w()).top() - 1) << "under the status bar";
                EXPECT_LE(panel.right(), w().width() - 1);

                // The buttons: inside the panel, apart from the conditions, their texts whole.
                const QRect inside = w().gbSelect->contentsRect();
                for (QPushButton* button : {w().btnOk, w().btnClose}) {
                    EXPECT_TRUE(inside.contains(button->geometry())) << button->text().toStdString();
                    EXPECT_FALSE(button->geometry().intersects(scroll->geometry()));
                    EXPECT_GE(button->height(), button->minimumSizeHint().height());
                    EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 8);
                }
                EXPECT_FALSE(w().btnOk->geometry().intersects(w().btnClose->geometry()));

                // The conditions: none squashed, none over another, none wider than the panel shows.
                const int shownWidth = scroll->viewport()->width();
                for (qsizetype i = 0; i < fields.size(); ++i) {
                    const QRect a = fields[i]->geometry();
                    const std::string name = fields[i]->objectName().isEmpty()
                                                 ? static_cast<QLabel*>(fields[i])->text().toStdString()
                                                 : fields[i]->objectName().toStdString();
                    EXPECT_GE(a.height(), fields[i]->minimumSizeHint().height()) << name << " is squashed";
                    EXPECT_GE(a.left(), 0) << name;
                    EXPECT_LE(a.right(), shownWidth - 1) << name << " is cut at the right";
                    for (qsizetype j = i + 1; j < fields.size(); ++j)
                        EXPECT_FALSE(a.intersects(fields[j]->geometry()))
                            << name << " overlaps the next field";
                }
                if (conditions->height() > scroll->viewport()->height()) {
                    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the rest cannot be reached";
                }
                // Each field scrolls into view whole.
                for (QWidget* field : fields) {
                    scroll->ensureWidgetVisible(field, 0, 0);
                    EXPECT_TRUE(scroll->viewport()->rect().contains(rectIn(field, scroll->viewport())));
                }
                scroll->verticalScrollBar()->setValue(0);
            }
        }
    }

    // At the design size every condition shows at once.
    w().gbDetails->setVisible(false);
    w().resize(776, 546);
    QCoreApplication::processEvents();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    for (QWidget* field : fields)
        EXPECT_TRUE(scroll->viewport()->rect().contains(rectIn(field, scroll->viewport())));
}

// In a panel that scrolls, the wheel over a drop-down the user has not chosen
// scrolls the panel and changes no condition; the focused drop-down steps.
TEST_P(MainWindowTest, TheWheelScrollsTheStoragePanelAndChangesNoConditionByTheWay)
{
    start();
    w().N38->trigger();
    w().resize(745, 250);
    QCoreApplication::processEvents();
    auto* scroll = w().gbSelect->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    w().MainGrid->setFocus();
    auto wheelDown = [](QComboBox* combo) {
        const QPointF at = combo->rect().center();
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(combo, &wheel);
    };
    const QString filter = DBMod->myOrgs->filter();
    wheelDown(w().cbHeating);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the panel scrolled";
    EXPECT_EQ(w().cbHeating->currentText(), u"не учитывать"_s);
    EXPECT_EQ(DBMod->myOrgs->filter(), filter);
    EXPECT_EQ(w().filterParts()->size(), 0);

    w().cbHeating->setFocus();
    w().cbHeating->setCurrentIndex(0);
    wheelDown(w().cbHeating);
    EXPECT_EQ(w().cbHeating->currentIndex(), 1) << "the focused drop-down steps to the next item";
}
