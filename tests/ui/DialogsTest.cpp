#include "runtime/ui/Dialogs.h"
#include "runtime/core/Error.h"
#include "support/ApplicationTitle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using rt::Dialogs;
using rt::DialogScript;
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
