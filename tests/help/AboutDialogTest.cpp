// The About dialog.
#include "HelpFixture.h"

#include "../mainwindow/MainWindowFixture.h"

#include "runtime/ui/Shell.h"
#include "ui/main/AboutFrmUnit.h"

#include <QAction>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class AboutDialogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
        previous_ = rt::Shell::opener;
        rt::Shell::opener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    void TearDown() override
    {
        rt::Shell::opener = previous_;
        MainWindowTest::TearDown();
    }
    QList<QUrl> opened;

private:
    std::function<bool(const QUrl&)> previous_;
};

TEST_F(AboutDialogTest, ShowsTheProgramsNameMakerLinksAndVersion)
{
    script.answerModal([](QDialog* d) {
        auto* f = qobject_cast<TAboutFrm*>(d);
        EXPECT_NE(f, nullptr);
        if (!f)
            return 0;
        EXPECT_EQ(f->windowTitle(), u"О программе «Тальвен»"_s);
        EXPECT_EQ(f->size(), QSize(347, 199));
        EXPECT_EQ(f->minimumSize(), f->maximumSize());
        EXPECT_EQ(f->Memo1->toPlainText(), u"Тальвен"_s);
        EXPECT_TRUE(f->Memo1->isReadOnly());
        EXPECT_TRUE(f->Memo1->font().bold());
        EXPECT_EQ(f->lblCompany->text(), u"Разработка:"_s);
        EXPECT_EQ(f->lblCompanyName->text(), TAboutFrm::CompanyName());
        EXPECT_EQ(f->lblURL->text(), u"Web-сайт:"_s);
        EXPECT_EQ(f->lblEmail->text(), u"E-mail:"_s);
        EXPECT_EQ(f->lblVersion->text(), u"Версия: 1.5 от 14.02.2014 г."_s);
        EXPECT_EQ(f->Button1->text(), u"ОК"_s);
        EXPECT_EQ(f->Image1->pixmap().size(), QSize(124, 124));
        EXPECT_EQ(f->Bevel1->size(), QSize(128, 128));
        for (QLabel* link : {f->lblWeb, f->lblEmailAddress}) {
            EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
            EXPECT_TRUE(link->font().underline());
            EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
        }
        EXPECT_EQ(f->lblEmailAddress->toolTip(), u"Связаться с автором"_s);
        EXPECT_TRUE(f->lblWeb->toolTip().isEmpty());
        return 1;
    });
    test::trigger(w().N5);
    EXPECT_EQ(script.modalCount(), 1);
    // Created for the showing and gone after it.
    EXPECT_TRUE(w().findChildren<TAboutFrm*>().isEmpty());
}

TEST_F(AboutDialogTest, TheLinksOpenTheSiteAndANewMessage)
{
    TAboutFrm f(&w());
    f.show();
    QTest::mouseClick(f.lblWeb, Qt::LeftButton);
    QTest::mouseClick(f.lblEmailAddress, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl(TAboutFrm::WebAddress()));
    EXPECT_EQ(opened[0].scheme(), u"https"_s);
    EXPECT_EQ(opened[1], QUrl(u"mailto:"_s + TAboutFrm::SupportEmail()));
    EXPECT_EQ(f.lblWeb->text(), QUrl(TAboutFrm::WebAddress()).host());
    EXPECT_EQ(f.lblEmailAddress->text(), TAboutFrm::SupportEmail());
}

TEST_F(AboutDialogTest, EveryTextFitsItsPlaceAndNothingCoversTheButton)
{
    TAboutFrm f(&w());
    f.show();
    for (QLabel* l : f.findChildren<QLabel*>()) {
        if (l == f.Image1)
            continue;
        SCOPED_TRACE(l->objectName().toStdString());
        if (!l->wordWrap())
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width());
        else
            EXPECT_LE(l->heightForWidth(l->width()), l->height());
        EXPECT_FALSE(l->geometry().intersects(f.Button1->geometry()));
        EXPECT_TRUE(f.rect().contains(l->geometry()));
    }
    EXPECT_EQ(f.Button1->geometry().center().x(), f.width() / 2);
}

TEST_F(AboutDialogTest, EnterAndEscPressOk)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        TAboutFrm f(&w());
        f.show();
        ASSERT_TRUE(f.isVisible());
        QTest::keyClick(&f, key);
        EXPECT_FALSE(f.isVisible()) << key;
        EXPECT_EQ(f.result(), QDialog::Accepted) << key;
    }
}

} // namespace
