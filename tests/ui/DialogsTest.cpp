#include "runtime/ui/Dialogs.h"
#include "runtime/core/Error.h"
#include "runtime/help/HelpSystem.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/ui/MaskedInputBox.h"
#include "support/ApplicationTitle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using rt::Dialogs;
using rt::DialogScript;
using rt::MaskedInputBox;
using rt::MsgButton;
using rt::MsgIcon;

TEST(DialogScriptTest, AnswersInOrderAndRecords)
{
    DialogScript script;
    script.answerMessage(MsgButton::Yes);
    script.answerMessage(MsgButton::No);
    script.answerInput(u"Финансы"_s);
    script.answerInputCancel();
    script.answerSaveFile(u"/tmp/copy"_s);
    script.answerSaveFile(u"/tmp/copy.txt"_s);
    script.answerSaveFile(QString());
    QDialog* seen = nullptr;
    script.answerModal([&seen](QDialog* d) {
        seen = d;
        return 1;
    });
    EXPECT_EQ(script.pendingAnswers(), 8);

    EXPECT_EQ(Dialogs::message(nullptr, u"Тальвен"_s, u"Удалить?"_s, MsgIcon::Question,
                               MsgButton::Yes | MsgButton::No),
              MsgButton::Yes);
    EXPECT_EQ(Dialogs::message(nullptr, u"C"_s, u"T"_s, MsgIcon::Warning), MsgButton::No);
    EXPECT_EQ(Dialogs::input(nullptr, u"Название отрасли"_s, u"Введите"_s, u"Новая отрасль"_s), u"Финансы"_s);
    EXPECT_EQ(Dialogs::input(nullptr, u"Название отрасли"_s, u"Введите 2"_s, u"Новая отрасль"_s),
              u"Новая отрасль"_s);

    const Dialogs::SaveFileRequest request{
        u"Выберите"_s, u"Файлы SQL|*.sql"_s, u"sql"_s, u"Копия"_s, false, {}};
    EXPECT_EQ(Dialogs::saveFileName(nullptr, request), u"/tmp/copy.sql"_s); // default suffix added
    EXPECT_EQ(Dialogs::saveFileName(nullptr, request), u"/tmp/copy.txt"_s); // own suffix kept
    EXPECT_EQ(Dialogs::saveFileName(nullptr, request), QString());          // Cancel

    QDialog dialog;
    EXPECT_EQ(Dialogs::execModal(&dialog), 1);
    EXPECT_EQ(seen, &dialog);

    ASSERT_EQ(script.messages().size(), 2);
    EXPECT_EQ(script.messages()[0].caption, u"Тальвен"_s);
    EXPECT_EQ(script.messages()[0].text, u"Удалить?"_s);
    EXPECT_EQ(script.messages()[0].icon, MsgIcon::Question);
    EXPECT_EQ(script.messages()[0].buttons, MsgButton::Yes | MsgButton::No);
    EXPECT_EQ(script.messages()[1].buttons, rt::MsgButtons(MsgButton::Ok));
    EXPECT_EQ(script.inputPrompts(), (QList<QString>{u"Введите"_s, u"Введите 2"_s}));
    ASSERT_EQ(script.saveRequests().size(), 3);
    EXPECT_EQ(script.saveRequests()[0].filter, u"Файлы SQL|*.sql"_s);
    EXPECT_FALSE(script.saveRequests()[0].confirmOverwrite);
    EXPECT_EQ(script.modalCount(), 1);
    EXPECT_EQ(script.pendingAnswers(), 0);
    EXPECT_TRUE(script.unanswered().isEmpty());
}

TEST(DialogScriptTest, UnansweredCallRaisesAndIsRemembered)
{
    DialogScript script;
    QDialog dialog;
    dialog.setWindowTitle(u"Параметры"_s);
    const Dialogs::SaveFileRequest request{u"Выберите"_s, {}, {}, {}, true, {}};
    const std::function<void()> calls[] = {
        [] { Dialogs::message(nullptr, u"Тальвен"_s, u"Текст"_s, MsgIcon::Information); },
        [] { Dialogs::input(nullptr, u"Заголовок"_s, u"Подсказка"_s, u"x"_s); },
        [&request] { Dialogs::saveFileName(nullptr, request); },
        [&dialog] { Dialogs::execModal(&dialog); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "an unanswered dialog returned";
        } catch (const rt::Error& e) {
            EXPECT_TRUE(e.message().startsWith(u"Unanswered dialog: "_s)) << e.what();
        }
    }
    ASSERT_EQ(script.unanswered().size(), 4);
    EXPECT_TRUE(script.unanswered()[0].contains(u"Текст"_s));
    EXPECT_TRUE(script.unanswered()[1].contains(u"Подсказка"_s));
    EXPECT_TRUE(script.unanswered()[2].contains(u"Выберите"_s));
    EXPECT_TRUE(script.unanswered()[3].contains(u"Параметры"_s));
    // What was asked is still recorded.
    EXPECT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.modalCount(), 1);
}

TEST(DialogScriptTest, ScriptsNest)
{
    EXPECT_EQ(DialogScript::current(), nullptr);
    DialogScript outer;
    outer.answerMessage(MsgButton::Ok);
    {
        DialogScript inner;
        EXPECT_EQ(DialogScript::current(), &inner);
        inner.answerMessage(MsgButton::Cancel);
        EXPECT_EQ(Dialogs::message(nullptr, u"c"_s, u"t"_s, MsgIcon::None), MsgButton::Cancel);
        EXPECT_EQ(outer.messages().size(), 0);
    }
    EXPECT_EQ(DialogScript::current(), &outer);
    EXPECT_EQ(Dialogs::message(nullptr, u"c"_s, u"t"_s, MsgIcon::None), MsgButton::Ok);
    EXPECT_EQ(outer.messages().size(), 1);
}

// Without a script the seam shows the real Qt dialogs; these drive them
// offscreen from a timer to check what they are configured with.
namespace {

// Acts on the next modal widget of type W once it is shown; gives up (failing
// the test and closing whatever is modal) after a few seconds instead of hanging.
template <typename W, typename F> void whenShown(F&& act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, ticks = 0, act = std::forward<F>(act)]() mutable {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (auto* w = qobject_cast<W*>(modal)) {
                             timer->stop();
                             timer->deleteLater();
                             act(w);
                         } else if (++ticks > 500) {
                             timer->stop();
                             timer->deleteLater();
                             ADD_FAILURE() << "the expected dialog was not shown";
                             if (auto* d = qobject_cast<QDialog*>(modal))
                                 d->reject();
                         }
                     });
    timer->start();
}

} // namespace

TEST(DialogsRealTest, MessageBoxShowsCaptionTextIconAndButtons)
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(Dialogs::message(nullptr, u"Тальвен"_s, u"Удалить?"_s, MsgIcon::Question,
                               MsgButton::Yes | MsgButton::No),
              MsgButton::No);
    EXPECT_EQ(caption, u"Тальвен"_s);
    EXPECT_EQ(text, u"Удалить?"_s);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST(DialogsRealTest, InputBoxCancelReturnsInitialText)
{
    whenShown<QInputDialog>([](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Название отрасли"_s);
        EXPECT_EQ(d->labelText(), u"Введите название отрасли"_s);
        EXPECT_EQ(d->textValue(), u"Новая отрасль"_s);
        d->setTextValue(u"Другое"_s);
        d->reject();
    });
    EXPECT_EQ(
        Dialogs::input(nullptr, u"Название отрасли"_s, u"Введите название отрасли"_s, u"Новая отрасль"_s),
        u"Новая отрасль"_s);

    whenShown<QInputDialog>([](QInputDialog* d) {
        d->setTextValue(u"Финансы"_s);
        d->accept();
    });
    EXPECT_EQ(Dialogs::input(nullptr, u"c"_s, u"p"_s, u"Новая отрасль"_s), u"Финансы"_s);
}

// The caption stays as given (no application name appended by Qt), and the
// box is wide enough for it and for the current name in the edit box.
TEST(DialogsRealTest, InputBoxShowsItsWholeCaptionAndTheCurrentName)
{
    const test::ApplicationTitle title;
    const QString name = u"Промышленность, строительство и транспорт общего пользования"_s;
    whenShown<QInputDialog>([&](QInputDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Новое название отрасли"_s);
        QFont title = d->font();
        title.setBold(true);
        EXPECT_GT(d->width(), QFontMetrics(title).horizontalAdvance(d->windowTitle()) + 100);
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_GT(edit->width(), edit->fontMetrics().horizontalAdvance(name));
        d->reject();
    });
    Dialogs::input(nullptr, u"Новое название отрасли"_s, u"Введите название отрасли"_s, name);
}

// The masked box: its text, the edit box showing dots and named by its label,
// OK and Отмена; the typed text comes back on OK and nothing on Отмена.
TEST(DialogsRealTest, MaskedInputBoxHidesTheTextAndNamesTheEditBox)
{
    whenShown<MaskedInputBox>([](MaskedInputBox* box) {
        EXPECT_EQ(box->windowTitle(), u"Пароль для подключения к серверу"_s);
        auto* text = box->findChild<QLabel*>(u"lbMaskedText"_s);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), u"Сервер просит пароль."_s);
        QLineEdit* edit = box->edit();
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(edit->accessibleName(), u"Пароль:"_s);
        EXPECT_EQ(box->focusWidget(), edit);
        QStringList buttons;
        for (QPushButton* b : box->findChildren<QPushButton*>())
            buttons << b->text();
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{u"OK"_s, u"Отмена"_s}));
        QTest::keyClicks(edit, u"secret 1"_s);
        box->accept();
    });
    EXPECT_EQ(Dialogs::maskedInput(nullptr, u"Пароль для подключения к серверу"_s, u"Сервер просит пароль."_s,
                                   u"Пароль:"_s),
              std::optional<QString>(u"secret 1"_s));

    whenShown<MaskedInputBox>([](MaskedInputBox* box) {
        QTest::keyClicks(box->edit(), u"secret 2"_s);
        box->reject();
    });
    EXPECT_EQ(Dialogs::maskedInput(nullptr, u"c"_s, u"t"_s, u"Пароль:"_s), std::nullopt);
}

TEST(DialogsRealTest, SaveDialogIsConfiguredFromTheRequest)
{
    QStringList filters;
    QString suffix;
    bool noConfirm = false;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QString directory;
    QTemporaryDir start;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), u"Выберите папку"_s);
        filters = d->nameFilters();
        suffix = d->defaultSuffix();
        noConfirm = d->testOption(QFileDialog::DontConfirmOverwrite);
        mode = d->acceptMode();
        directory = d->directory().absolutePath();
        QMetaObject::invokeMethod(d, "accept"); // the proposed name, as offered; accept() is protected
    });
    const Dialogs::SaveFileRequest request{
        u"Выберите папку"_s, u"Файлы SQL|*.sql"_s, u"sql"_s, u"Копия_Тальвен"_s, false, start.path()};
    const QString path = Dialogs::saveFileName(nullptr, request);
    EXPECT_EQ(path, start.path() + u"/Копия_Тальвен.sql"_s) << "in the folder it started in";
    EXPECT_EQ(directory, QDir(start.path()).absolutePath());
    EXPECT_EQ(filters, QStringList{u"Файлы SQL (*.sql)"_s});
    EXPECT_EQ(suffix, u"sql"_s);
    EXPECT_TRUE(noConfirm);
    EXPECT_EQ(mode, QFileDialog::AcceptSave);

    whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(Dialogs::saveFileName(nullptr, request), QString());
}

TEST(DialogsRealTest, ExecModalRunsTheDialog)
{
    QDialog dialog;
    whenShown<QDialog>([](QDialog* d) { d->done(7); });
    EXPECT_EQ(Dialogs::execModal(&dialog), 7);
}

namespace {

// A help viewer that notes the context numbers asked of it.
class ContextSpy final : public rt::HelpViewer {
public:
    ContextSpy() { rt::HelpSystem::registerViewer(this); }
    ~ContextSpy() override { rt::HelpSystem::shutDown(); }
    QString viewerName() const override { return u"spy"_s; }
    int understandsKeyword(const QString&) override { return 0; }
    QStringList helpStrings(const QString&) override { return {}; }
    bool canShowTableOfContents() override { return false; }
    void showTableOfContents() override {}
    void showHelp(const QString&) override {}
    void notifyId(int) override {}
    bool understandsTopic(const QString&) override { return false; }
    void displayTopic(const QString&) override {}
    bool understandsContext(int, const QString&) override { return true; }
    void displayHelpByContext(int context, const QString&) override { asked << context; }
    void softShutDown() override {}
    void shutDown() override {}

    QList<int> asked;
};

// F1 on what has the focus in a shown dialog (the dialog itself when nothing has).
void pressF1(QWidget* dialog)
{
    QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(focus, Qt::Key_F1);
}

} // namespace

// F1 inside the real boxes the seam shows asks for the number the box was
// given; a box given none asks for nothing, not for the number of the window
// it was opened from.
TEST(DialogsRealTest, F1InABoxAsksForItsOwnHelpContext)
{
    rt::HelpSystem::installF1(qApp);
    ContextSpy spy;
    QWidget owner;
    rt::setHelpContext(&owner, 1030);
    const Dialogs::SaveFileRequest save{
        u"Выберите папку"_s, u"Файлы SQL|*.sql"_s, u"sql"_s, u"Копия"_s, false, QDir::tempPath(), 1170};
    const struct {
        const char* name;
        std::function<void()> show;
        QList<int> asked;
    } cases[] = {
        {"message",
         [&] {
             whenShown<QMessageBox>([](QMessageBox* box) {
                 pressF1(box);
                 box->button(QMessageBox::No)->click();
             });
             Dialogs::message(&owner, u"Удаление"_s, u"Удалить?"_s, MsgIcon::Warning,
                              MsgButton::Yes | MsgButton::No, 1190);
         },
         {1190}},
        {"message without a topic",
         [&] {
             whenShown<QMessageBox>([](QMessageBox* box) {
                 pressF1(box);
                 box->button(QMessageBox::Ok)->click();
             });
             Dialogs::message(&owner, u"Внимание"_s, u"Текст"_s, MsgIcon::Warning);
         },
         {}},
        {"input",
         [&] {
             whenShown<QInputDialog>([](QInputDialog* d) {
                 pressF1(d);
                 d->reject();
             });
             Dialogs::input(&owner, u"Название отрасли"_s, u"Введите"_s, u"Новая отрасль"_s, 1180);
         },
         {1180}},
        {"masked input",
         [&] {
             whenShown<MaskedInputBox>([](MaskedInputBox* box) {
                 pressF1(box);
                 box->reject();
             });
             Dialogs::maskedInput(&owner, u"Пароль"_s, u"Текст"_s, u"Пароль:"_s, 1210);
         },
         {1210}},
        {"save file",
         [&] {
             whenShown<QFileDialog>([](QFileDialog* d) {
                 EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
                 pressF1(d);
                 d->reject();
             });
             Dialogs::saveFileName(&owner, save);
         },
         {1170}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh list, not clear(): Qt 6.4 compares a cleared list's kept
        // buffer with an empty list's null one through memcmp, which UBSan refuses.
        spy.asked = {};
        c.show();
        EXPECT_EQ(spy.asked, c.asked);
    }
}

TEST(DialogScriptTest, RecordsTheHelpContextEachBoxWasAskedWith)
{
    DialogScript script;
    script.answerMessage(MsgButton::Yes);
    script.answerInputCancel();
    script.answerSaveFile(QString());
    script.answerMaskedInput(u"тайна"_s);
    script.answerMaskedInputCancel();
    Dialogs::message(nullptr, u"c"_s, u"t"_s, MsgIcon::Question, MsgButton::Yes | MsgButton::No, 1190);
    EXPECT_EQ(Dialogs::maskedInput(nullptr, u"Пароль для подключения"_s, u"Сервер"_s, u"Пароль:"_s, 1210),
              std::optional<QString>(u"тайна"_s));
    EXPECT_EQ(Dialogs::maskedInput(nullptr, u"c"_s, u"t"_s, u"Пароль:"_s), std::nullopt);
    Dialogs::input(nullptr, u"c"_s, u"p"_s, u"x"_s, 1180);
    Dialogs::SaveFileRequest save;
    save.helpContext = 1170;
    Dialogs::saveFileName(nullptr, save);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].helpContext, 1190);
    EXPECT_EQ(script.inputHelpContexts(), QList<int>{1180});
    ASSERT_EQ(script.saveRequests().size(), 1);
    EXPECT_EQ(script.saveRequests()[0].helpContext, 1170);
    ASSERT_EQ(script.maskedInputs().size(), 2);
    EXPECT_EQ(script.maskedInputs()[0].caption, u"Пароль для подключения"_s);
    EXPECT_EQ(script.maskedInputs()[0].text, u"Сервер"_s);
    EXPECT_EQ(script.maskedInputs()[0].helpContext, 1210);
    EXPECT_EQ(script.pendingAnswers(), 0);
}
