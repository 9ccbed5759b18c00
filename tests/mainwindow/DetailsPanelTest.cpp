// The details panel: its fields never overlap, at any window size the window
// allows, with or without the storage-conditions panel beside it; its values
// read at full contrast, cannot be changed there, and show in full as a
// tooltip where they are cut.
#include "mainwindow/MainWindowFixture.h"
#include "runtime/widgets/controls/FullTextToolTips.h"
#include "runtime/widgets/grid/GridHeaderView.h"

#include <QHelpEvent>
#include <QImage>
#include <QSplitter>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The panel's labels and controls (the parts a user reads).
QList<QWidget*> fieldsOf(const QGroupBox* box)
{
    QList<QWidget*> fields;
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisibleTo(box))
            fields << child;
    return fields;
}

// The relative luminance of a colour and the contrast of two (1 to 21).
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast of the darkest pixel drawn (the text) against the most common
// one (the background) in a picture of the widget.
double drawnContrast(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    std::map<QRgb, int> counts;
    QRgb darkest = qRgb(255, 255, 255);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) | 0xff000000u;
            ++counts[c];
            if (luminance(c) < luminance(darkest))
                darkest = c;
        }
    const QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                return a.second < b.second;
                            })->first;
    const double a = luminance(background), b = luminance(darkest);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

TEST_P(MainWindowTest, DetailsPanelFieldsNeverOverlap)
{
    start();
    w().N38->trigger(); // "Отбор ..." hides the details panel...
    w().N31->trigger(); // ...and "Подробнее" shows it again beside the storage panel
    ASSERT_TRUE(w().gbSelect->isVisible());
    ASSERT_TRUE(w().gbDetails->isVisible());

    const QSize sizes[] = {{745, 250}, {745, 546}, {776, 546}, {900, 300}, {1024, 768}, {1920, 1080}};
    const int treeWidths[] = {50, 180, 400};
    for (bool selectShown : {true, false}) {
        w().gbSelect->setVisible(selectShown);
        for (const QSize& size : sizes) {
            for (int tree : treeWidths) {
                w().resize(size);
                w().Splitter1->setSizes({tree, size.width()});
                QCoreApplication::processEvents();
                const QString where = u"%1 x %2, tree %3, storage panel %4"_s.arg(size.width())
                                          .arg(size.height())
                                          .arg(tree)
                                          .arg(selectShown ? u"shown"_s : u"hidden"_s);
                SCOPED_TRACE(where.toStdString());
                EXPECT_EQ(w().size(), size) << "the window keeps the size it was given";
                EXPECT_GE(w().tvNavTree->width(), 50);
                const QRect inside = w().gbDetails->contentsRect();
                const QList<QWidget*> fields = fieldsOf(w().gbDetails);
                ASSERT_EQ(fields.size(), 12);
                for (qsizetype i = 0; i < fields.size(); ++i) {
                    const QRect a = fields[i]->geometry();
                    EXPECT_TRUE(inside.contains(a))
                        << fields[i]->objectName().toStdString() << " leaves the panel";
                    for (qsizetype j = i + 1; j < fields.size(); ++j)
                        EXPECT_FALSE(a.intersects(fields[j]->geometry()))
                            << fields[i]->objectName().toStdString() << " overlaps "
                            << fields[j]->objectName().toStdString();
                }
                const QRect grid(w().MainGrid->mapTo(&w(), QPoint()), w().MainGrid->size());
                const QRect details(w().gbDetails->mapTo(&w(), QPoint()), w().gbDetails->size());
                EXPECT_FALSE(grid.intersects(details)) << "the panel overlaps the list";
                const QRect status(w().stbStatus->mapTo(&w(), QPoint()), w().stbStatus->size());
                EXPECT_LT(details.bottom(), status.top()) << "the panel goes under the status bar";
                EXPECT_GE(w().MainGrid->height(), w().MainGrid->gridHeader()->height())
                    << "the list keeps its titles";
            }
        }
    }
}

// The sample with long names of the people in charge.
class DetailsPanelTest : public MainWindowTest {
protected:
    void seed(rt::Connection& db) override
    {
        seedSample(db);
        db.exec(u"UPDATE organisations SET director = 'Иванов Михаил Михайлович, генеральный директор', "
                u"arch_responsible = 'Комарова Ольга Ивановна, заведующая архивом'"_s);
    }
};

TEST_P(DetailsPanelTest, ValuesReadAtFullContrastFromTheirBeginningAndCannotBeChanged)
{
    start();
    w().resize(745, 400);
    w().Splitter1->setSizes({400, 745});
    QCoreApplication::processEvents();
    for (rt::DBEdit* edit : {w().edDirector, w().edResponsPerson}) {
        ASSERT_LT(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()));
        EXPECT_EQ(edit->cursorPosition(), 0) << "a long name shows its beginning";
    }
    orgs().next();
    EXPECT_EQ(w().edDirector->cursorPosition(), 0);
    orgs().first();

    ASSERT_EQ(w().dcbOwnership->currentText(), u"Муниципальная"_s);
    ASSERT_EQ(w().lcbKurator->currentText(), u"Петров"_s);
    // Before, the disabled look drew grey on grey at about 2:1.
    QList<QWidget*> shown{w().dcbOwnership, w().lcbKurator};
    for (QLabel* label : w().gbDetails->findChildren<QLabel*>())
        if (label->isVisibleTo(w().gbDetails))
            shown << label;
    ASSERT_EQ(shown.size(), 8);
    shown << w().edDirector;
    for (QWidget* widget : shown)
        EXPECT_GE(drawnContrast(widget), 7.0) << widget->objectName().toStdString();

    // Typing or stepping in the panel changes nothing.
    const QString director = w().edDirector->text();
    QTest::keyClicks(w().edDirector, u"abc"_s);
    QTest::keyClick(w().dcbOwnership, Qt::Key_Down);
    QTest::mouseClick(w().lcbKurator, Qt::LeftButton);
    EXPECT_EQ(w().edDirector->text(), director);
    EXPECT_EQ(w().dcbOwnership->currentText(), u"Муниципальная"_s);
    EXPECT_EQ(orgs().state(), rt::DatasetState::Browse);
}

// A supervisor whose full name is wider than the panel's drop-down.
class LongSupervisorTest : public DetailsPanelTest {
protected:
    void seed(rt::Connection& db) override
    {
        DetailsPanelTest::seed(db);
        db.exec(u"UPDATE supervisors SET name = 'Тарасова Елена Васильевна' WHERE id = 5"_s);
    }
};

TEST_P(LongSupervisorTest, CutFieldsShowTheirWholeTextAsATooltip)
{
    start();
    w().resize(776, 546);
    w().Splitter1->setSizes({180, 776});
    QCoreApplication::processEvents();
    orgs().first();
    ASSERT_EQ(w().lcbKurator->currentText(), u"Тарасова Елена Васильевна"_s);
    const std::pair<QWidget*, QString> cut[] = {
        {w().lcbKurator, u"Тарасова Елена Васильевна"_s},
        {w().edDirector, u"Иванов Михаил Михайлович, генеральный директор"_s},
        {w().edResponsPerson, u"Комарова Ольга Ивановна, заведующая архивом"_s},
    };
    for (const auto& [field, text] : cut) {
        SCOPED_TRACE(field->objectName().toStdString());
        // The mouse resting on the field (the panel is disabled: the field only displays).
        QHelpEvent help(QEvent::ToolTip, field->rect().center(), field->mapToGlobal(field->rect().center()));
        QCoreApplication::sendEvent(field, &help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), text);
        QToolTip::hideText();
    }
    // Texts that fit show none: a short supervisor name, the ownership, and
    // the people in charge once the window is wide enough for their names.
    EXPECT_EQ(rt::fullTextToolTip(w().dcbOwnership), QString());
    w().resize(1920, 1080);
    QCoreApplication::processEvents();
    EXPECT_EQ(rt::fullTextToolTip(w().edDirector), QString());
    EXPECT_EQ(rt::fullTextToolTip(w().edResponsPerson), QString());
    orgs().locate(u"kurator_id"_s, 2);
    ASSERT_EQ(w().lcbKurator->currentText(), u"Андреева"_s);
    EXPECT_EQ(rt::fullTextToolTip(w().lcbKurator), QString());
}

TALVEN_ON_BOTH_ENGINES(DetailsPanelTest);
TALVEN_ON_BOTH_ENGINES(LongSupervisorTest);
