#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class QDialog;

namespace rt {

enum class MsgIcon { None, Information, Warning, Error, Question };

enum class MsgButton { None = 0, Ok = 1, Cancel = 2, Yes = 4, No = 8 };
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

// What a message box showed (kept by the test script for checks).
struct ShownMessage {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons;
    int helpContext = 0;
    QStringList choices; // the buttons' texts of a choice (Dialogs::choose)
};

// The one seam for every modal interaction of the program: message boxes,
// the input box, the file-save dialog and modal windows. In the program each
// call shows the real dialog; a test installs a DialogScript that answers.
// A box given a help context number carries it (rt::setHelpContext), so F1
// inside it opens that topic; with 0 F1 there asks for nothing.
class Dialogs {
public:
    // The application title: the caption of the runtime's own boxes (the
    // general error display, a grid's delete question). It is kept here, not
    // as Qt's application display name, which Qt would append to the caption
    // of every window ("Внимание — Тальвен"): captions are exactly as given.
    static void setApplicationTitle(const QString& title);
    static QString applicationTitle();

    // Shows a modal message box; returns the button pressed.
    static MsgButton message(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon,
                             MsgButtons buttons = MsgButton::Ok, int helpContext = 0);

    // A modal message box with buttons of the program's own texts
    // ("Записать мои", "Повторить"...), the first the default; Esc and the
    // title-bar button answer escapeChoice. Returns the number of the
    // button pressed.
    static int choose(QWidget* parent, const QString& caption, const QString& text, MsgIcon icon,
                      const QStringList& choices, int escapeChoice);

    // The input box: returns the text typed, or the initial text on Cancel.
    static QString input(QWidget* parent, const QString& caption, const QString& prompt,
                         const QString& initial, int helpContext = 0);

    // The masked input box (a password): text above the edit box, label
    // beside it naming it, OK and Отмена. Returns the text typed, or nothing
    // on Отмена. The typed text is cleared from the box before it returns.
    static std::optional<QString> maskedInput(QWidget* parent, const QString& caption, const QString& text,
                                              const QString& label, int helpContext = 0);

    struct SaveFileRequest {
        QString title;
        QString filter;        // "Description|*.ext" form, as the program declares it
        QString defaultSuffix; // without dot
        QString proposedName;  // file name proposed in the dialog
        bool confirmOverwrite = true;
        QString directory; // the folder the dialog starts in (empty: the working directory)
        int helpContext = 0;
    };
    // The file-save dialog: the chosen path (with the default suffix added
    // when the name has none), or empty on Cancel.
    static QString saveFileName(QWidget* parent, const SaveFileRequest& request);

    struct OpenFileRequest {
        QString title;
        QString filter;    // "Description|*.ext" form, as the program declares it
        QString directory; // the folder the dialog starts in (empty: the working directory)
        int helpContext = 0;
    };
    // The file-open dialog for an existing file: its path, or empty on Cancel.
    static QString openFileName(QWidget* parent, const OpenFileRequest& request);

    // The folder-choice dialog, opened on start: the folder chosen, or empty on Cancel.
    static QString existingFolder(QWidget* parent, const QString& title, const QString& start);

    // Shows a window modally (exec) and returns its result code.
    static int execModal(QDialog* dialog);
};

// A test's script of answers. While one is installed (constructing it installs
// it, destroying it removes it), the seam shows nothing: each call takes the
// next answer queued for its kind and records what it was asked. A call with
// no answer queued is remembered in unanswered() and raises rt::Error
// ("Unanswered dialog: ..."), so the command stops and the test sees it.
// Scripts nest: the innermost one answers, and destroying it restores the
// one installed before.
class DialogScript {
public:
    DialogScript();
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    void answerMessage(MsgButton button);
    // The text of the button to press in the next choice (Dialogs::choose);
    // a text the choice does not offer raises rt::Error there.
    void answerChoice(const QString& choice);
    void answerInput(const QString& text); // typed text; use answerInputCancel for Cancel
    void answerInputCancel();
    void answerMaskedInput(const QString& text); // typed text of a masked input box
    void answerMaskedInputCancel();
    void answerSaveFile(const QString& path); // empty: Cancel
    void answerFolder(const QString& path);   // empty: Cancel
    void answerOpenFile(const QString& path); // empty: Cancel
    // Runs for the next modal window instead of exec(); returns its result code.
    void answerModal(std::function<int(QDialog*)> handler);

    const QList<ShownMessage>& messages() const { return messages_; }
    const QList<QString>& inputPrompts() const { return inputPrompts_; }
    // The help context number each input box was asked with, in order.
    const QList<int>& inputHelpContexts() const { return inputHelpContexts_; }
    // The masked input boxes asked: caption, text and help context each.
    const QList<ShownMessage>& maskedInputs() const { return maskedInputs_; }
    const QList<Dialogs::SaveFileRequest>& saveRequests() const { return saveRequests_; }
    const QList<Dialogs::OpenFileRequest>& openRequests() const { return openRequests_; }
    int modalCount() const { return modalCount_; }
    // Answers queued but not used yet (a test usually expects 0 at its end).
    int pendingAnswers() const;
    // Dialogs that were asked with no answer queued (a test expects none).
    const QList<QString>& unanswered() const { return unanswered_; }

    static DialogScript* current();

private:
    friend class Dialogs;
    QList<MsgButton> messageAnswers_;
    QList<QString> choiceAnswers_;
    QList<std::optional<QString>> inputAnswers_;
    QList<std::optional<QString>> maskedAnswers_;
    QList<QString> saveAnswers_;
    QList<QString> folderAnswers_;
    QList<QString> openAnswers_;
    QList<std::function<int(QDialog*)>> modalAnswers_;
    QList<ShownMessage> messages_;
    QList<QString> inputPrompts_;
    QList<int> inputHelpContexts_;
    QList<ShownMessage> maskedInputs_;
    QList<Dialogs::SaveFileRequest> saveRequests_;
    QList<Dialogs::OpenFileRequest> openRequests_;
    QList<QString> unanswered_;
    int modalCount_ = 0;
    DialogScript* previous_ = nullptr;
};

} // namespace rt
