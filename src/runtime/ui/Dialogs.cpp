#include "runtime/ui/Dialogs.h"

#include "runtime/core/Error.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/ui/MaskedInputBox.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace rt {

namespace {

DialogScript* g_current = nullptr;

QString& applicationTitleStore()
{
    static QString title;
    return title;
}

QMessageBox::Icon toQtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Error:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(MsgButtons buttons)
{
    QMessageBox::StandardButtons result;
    if (buttons.testFlag(MsgButton::Yes))
        result |= QMessageBox::Yes;
    if (buttons.testFlag(MsgButton::No))
        result |= QMessageBox::No;
    if (buttons.testFlag(MsgButton::Ok))
        result |= QMessageBox::Ok;
    if (buttons.testFlag(MsgButton::Cancel))
        result |= QMessageBox::Cancel;
    if (result == QMessageBox::NoButton)
        result = QMessageBox::Ok;
    return result;
}

MsgButton fromQtButton(int button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MsgButton::Yes;
    case QMessageBox::No:
        return MsgButton::No;
    case QMessageBox::Ok:
        return MsgButton::Ok;
    case QMessageBox::Cancel:
        return MsgButton::Cancel;
    default:
        return MsgButton::None;
    }
}

// The program declares filters as "Description|pattern[|Description|pattern...]";
// Qt wants "Description (pattern)" entries separated by ";;". Several patterns
// of one entry are separated by ';' in the program's form and by ' ' in Qt's.
QString toQtFilter(const QString& filter)
{
    if (filter.isEmpty())
        return {};
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString description = parts.at(i);
        const QString pattern = i + 1 < parts.size() ? parts.at(i + 1) : u"*"_s;
        QString patterns = pattern;
        patterns.replace(u';', u' ');
        entries << description + u" ("_s + patterns.trimmed() + u')';
    }
    return entries.join(u";;"_s);
}

// Adds ".suffix" when the chosen file name has no extension of its own.
QString withDefaultSuffix(const QString& path, const QString& suffix)
{
    if (path.isEmpty() || suffix.isEmpty())
        return path;
    const QString name = QFileInfo(path).fileName();
    if (name.contains(u'.'))
        return path;
    return path + u'.' + suffix;
}

// Wide enough for its caption in the title bar (the window manager's font is
// usually larger and bold, and the buttons of the bar take room too) and for
// the current text in the edit box, within the screen.
void fitInputBox(QInputDialog& dialog, const QString& caption, const QString& text)
{
    dialog.ensurePolished();
    const QFontMetrics metrics(dialog.font());
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    const int forCaption = QFontMetrics(titleFont).horizontalAdvance(caption) + 140;
    const int forText = metrics.horizontalAdvance(text) + 80;
    int width = std::max({dialog.sizeHint().width(), forCaption, forText, 320});
    const QScreen* screen = dialog.screen();
    if (screen)
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    dialog.resize(width, dialog.sizeHint().height());
}

[[noreturn]] void unanswered(QList<QString>& list, const QString& what)
{
    list.append(what);
    throw Error(u"Unanswered dialog: "_s + what);
}

} // namespace

void Dialogs::setApplicationTitle(const QString& title)
{
    applicationTitleStore() = title;
}

QString Dialogs::applicationTitle()
{
    return applicationTitleStore();
}

MsgButton Dialogs::message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon,
                           MsgButtons buttons, int helpContext)
{
    if (DialogScript* script = g_current) {
        script->messages_.append(ShownMessage{caption, text, icon, buttons, helpContext, {}});
        if (script->messageAnswers_.isEmpty())
            unanswered(script->unanswered_, u"message \""_s + caption + u"\": "_s + text);
        return script->messageAnswers_.takeFirst();
    }
    QMessageBox box(toQtIcon(icon), caption, text, toQtButtons(buttons), parent);
    if (buttons.testFlag(MsgButton::Yes))
        box.setDefaultButton(QMessageBox::Yes);
    setHelpContext(&box, helpContext);
    return fromQtButton(box.exec());
}

int Dialogs::choose(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon,
                    const QStringList& choices, int escapeChoice)
{
    if (DialogScript* script = g_current) {
        script->messages_.append(ShownMessage{caption, text, icon, MsgButton::None, 0, choices});
        if (script->choiceAnswers_.isEmpty())
            unanswered(script->unanswered_, u"choice \""_s + caption + u"\": "_s + text);
        const QString answer = script->choiceAnswers_.takeFirst();
        const qsizetype index = choices.indexOf(answer);
        if (index < 0)
            throw Error(u"The choice offers no button \""_s + answer + u"\": "_s + choices.join(u", "_s));
        return int(index);
    }
    QMessageBox box(toQtIcon(icon), caption, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (const QString& choice : choices)
        buttons << box.addButton(choice, QMessageBox::ActionRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.constFirst()));
    if (escapeChoice >= 0 && escapeChoice < buttons.size())
        box.setEscapeButton(buttons.at(escapeChoice));
    box.exec();
    const qsizetype index = buttons.indexOf(box.clickedButton());
    return index < 0 ? escapeChoice : int(index);
}

QString Dialogs::input(QWidget* parent, const QString& caption, const QString& prompt, const QString& initial,
                       int helpContext)
{
    if (DialogScript* script = g_current) {
        script->inputPrompts_.append(prompt);
        script->inputHelpContexts_.append(helpContext);
        if (script->inputAnswers_.isEmpty())
            unanswered(script->unanswered_, u"input \""_s + caption + u"\": "_s + prompt);
        const std::optional<QString> answer = script->inputAnswers_.takeFirst();
        return answer ? *answer : initial;
    }
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    setHelpContext(&dialog, helpContext);
    fitInputBox(dialog, caption, initial);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : initial;
}

std::optional<QString> Dialogs::maskedInput(QWidget* parent, const QString& caption, const QString& text,
                                            const QString& label, int helpContext)
{
    if (DialogScript* script = g_current) {
        script->maskedInputs_.append(
            ShownMessage{caption, text, MsgIcon::None, MsgButton::None, helpContext, {}});
        if (script->maskedAnswers_.isEmpty())
            unanswered(script->unanswered_, u"masked input \""_s + caption + u"\": "_s + text);
        return script->maskedAnswers_.takeFirst();
    }
    MaskedInputBox box(caption, text, label, parent);
    setHelpContext(&box, helpContext);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString typed = box.value();
    box.forget();
    return typed;
}

QString Dialogs::saveFileName(QWidget* parent, const SaveFileRequest& request)
{
    if (DialogScript* script = g_current) {
        script->saveRequests_.append(request);
        if (script->saveAnswers_.isEmpty())
            unanswered(script->unanswered_, u"save file \""_s + request.title + u'"');
        return withDefaultSuffix(script->saveAnswers_.takeFirst(), request.defaultSuffix);
    }
    QFileDialog dialog(parent, request.title);
    // Qt's own dialog, not the desktop's: F1 reaches the program only there.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    setHelpContext(&dialog, request.helpContext);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString filter = toQtFilter(request.filter);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    if (!request.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return {};
    return withDefaultSuffix(files.constFirst(), request.defaultSuffix);
}

QString Dialogs::openFileName(QWidget* parent, const OpenFileRequest& request)
{
    if (DialogScript* script = g_current) {
        script->openRequests_.append(request);
        if (script->openAnswers_.isEmpty())
            unanswered(script->unanswered_, u"open file \""_s + request.title + u'"');
        return script->openAnswers_.takeFirst();
    }
    QFileDialog dialog(parent, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    setHelpContext(&dialog, request.helpContext);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString filter = toQtFilter(request.filter);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (!request.directory.isEmpty())
        dialog.setDirectory(request.directory);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

QString Dialogs::existingFolder(QWidget* parent, const QString& title, const QString& start)
{
    if (DialogScript* script = g_current) {
        if (script->folderAnswers_.isEmpty())
            unanswered(script->unanswered_, u"folder \""_s + title + u'"');
        return script->folderAnswers_.takeFirst();
    }
    return QFileDialog::getExistingDirectory(parent, title, start);
}

int Dialogs::execModal(QDialog* dialog)
{
    if (DialogScript* script = g_current) {
        ++script->modalCount_;
        if (script->modalAnswers_.isEmpty())
            unanswered(script->unanswered_,
                       u"modal window \""_s + (dialog ? dialog->windowTitle() : QString()) + u'"');
        const std::function<int(QDialog*)> handler = script->modalAnswers_.takeFirst();
        return handler ? handler(dialog) : 0;
    }
    return dialog ? dialog->exec() : 0;
}

DialogScript::DialogScript() : previous_(g_current)
{
    g_current = this;
}

DialogScript::~DialogScript()
{
    // Scripts nest like scopes; restore whichever one was active before this.
    if (g_current == this)
        g_current = previous_;
}

void DialogScript::answerMessage(MsgButton button)
{
    messageAnswers_.append(button);
}
void DialogScript::answerChoice(const QString& choice)
{
    choiceAnswers_.append(choice);
}
void DialogScript::answerInput(const QString& text)
{
    inputAnswers_.append(text);
}
void DialogScript::answerInputCancel()
{
    inputAnswers_.append(std::nullopt);
}
void DialogScript::answerMaskedInput(const QString& text)
{
    maskedAnswers_.append(text);
}
void DialogScript::answerMaskedInputCancel()
{
    maskedAnswers_.append(std::nullopt);
}
void DialogScript::answerSaveFile(const QString& path)
{
    saveAnswers_.append(path);
}
void DialogScript::answerOpenFile(const QString& path)
{
    openAnswers_.append(path);
}
void DialogScript::answerFolder(const QString& path)
{
    folderAnswers_.append(path);
}
void DialogScript::answerModal(std::function<int(QDialog*)> handler)
{
    modalAnswers_.append(std::move(handler));
}

int DialogScript::pendingAnswers() const
{
    return int(messageAnswers_.size() + choiceAnswers_.size() + inputAnswers_.size() + maskedAnswers_.size() +
               saveAnswers_.size() + folderAnswers_.size() + openAnswers_.size() + modalAnswers_.size());
}

DialogScript* DialogScript::current()
{
    return g_current;
}

} // namespace rt
