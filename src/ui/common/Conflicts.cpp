#include "ui/common/Conflicts.h"

#include "data/ChangeLog.h"
#include "runtime/db/Dataset.h"
#include "runtime/sqlite/EngineErrors.h"
#include "runtime/sqlite/Sqlite.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"
#include "runtime/ui/ProgressDisplay.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace ui {

namespace {

// A value as the card shows it: dates as dd.mm.yyyy, codes as their texts.
QString shown(const QString& table, const QString& column, const QVariant& v)
{
    const QString text = data::displayedValue(table, column, v);
    return text.isEmpty() ? u"(пусто)"_s : u"«"_s + text + u"»"_s;
}

} // namespace

ConflictChoice askConflict(QWidget* parent, const QString& subject, bool deleted,
                           const QList<rt::ConflictField>& fields, const QString& table)
{
    QString text = subject.isEmpty() ? QString() : subject + u"\n\n"_s;
    if (deleted) {
        text += u"Пока вы редактировали эти данные, другой пользователь их удалил."_s;
        const int choice = rt::Dialogs::choose(parent, u"Внимание"_s, text, rt::MsgIcon::Warning,
                                               {u"Сохранить как новую"_s, u"Отмена"_s}, 1);
        return choice == 0 ? ConflictChoice::SaveAsNew : ConflictChoice::Cancel;
    }
    text += u"Пока вы редактировали эти данные, другой пользователь изменил и сохранил:"_s;
    for (const rt::ConflictField& f : fields)
        text += u"\n• "_s + f.label + u": у другого пользователя "_s + shown(table, f.column, f.stored) +
                u", у вас "_s + shown(table, f.column, f.mine);
    text += u"\n\n«Записать мои» сохранит ваши значения вместо чужих, «Взять чужие» оставит значения "
            u"другого пользователя (ваши остальные изменения будут сохранены), «Отмена» вернёт "
            u"к редактированию."_s;
    const int choice = rt::Dialogs::choose(parent, u"Внимание"_s, text, rt::MsgIcon::Warning,
                                           {u"Записать мои"_s, u"Взять чужие"_s, u"Отмена"_s}, 2);
    switch (choice) {
    case 0:
        return ConflictChoice::KeepMine;
    case 1:
        return ConflictChoice::TakeStored;
    default:
        return ConflictChoice::Cancel;
    }
}

bool settleConflict(QWidget* parent, const rt::RowConflictError& conflict)
{
    if (conflict.inDelete()) {
        // What the user wanted is done already: only say so.
        rt::Dialogs::message(parent, u"Внимание"_s,
                             (conflict.subject().isEmpty() ? QString() : conflict.subject() + u"\n\n"_s) +
                                 u"Эти данные уже удалил другой пользователь."_s,
                             rt::MsgIcon::Warning, rt::MsgButton::Ok);
        return false;
    }
    rt::Dataset* ds = conflict.dataset();
    const ConflictChoice choice = askConflict(parent, conflict.subject(), conflict.deleted(),
                                              conflict.fields(), ds ? ds->tableName() : QString());
    if (!ds || !ds->isEditing())
        return false;
    switch (choice) {
    case ConflictChoice::KeepMine:
        ds->keepMine(conflict);
        return true;
    case ConflictChoice::TakeStored:
        ds->takeStored(conflict);
        return true;
    case ConflictChoice::SaveAsNew:
        ds->saveAsNew();
        return true;
    case ConflictChoice::Cancel:
        break;
    }
    return false;
}

bool askRetry(QWidget* parent, const rt::DbError& error)
{
    const QString text = rt::explainedEngineError(error.code(), error.message());
    return rt::Dialogs::choose(parent, rt::Dialogs::applicationTitle(), text, rt::MsgIcon::Warning,
                               {u"Повторить"_s, u"Отмена"_s}, 1) == 0;
}

void installSharingAnswers()
{
    static const bool installed = [] {
        // A wait of one statement (or one read) of the GUI thread: the timer
        // fires once it is over, whatever its outcome.
        const auto busyCursor = [] {
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
                return;
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            QTimer::singleShot(0, qApp, [] { QGuiApplication::restoreOverrideCursor(); });
        };
        rt::Connection::setBusyNotifier(busyCursor);
        // The rest of a long list read while the user waits: past half a
        // second the rows read (not over a view painting its rows).
        rt::Dataset::setWaitNotifier([busyCursor](bool inView) -> std::unique_ptr<rt::Progress> {
            if (inView || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
                busyCursor();
                return nullptr;
            }
            return std::make_unique<rt::ProgressDisplay>(QApplication::activeWindow(), u"Чтение списка"_s,
                                                         u"строк"_s);
        });
        // The rest of a list read in idle time: its error goes to the general display.
        rt::Dataset::setFetchErrorHandler(
            [](const std::exception_ptr& error) { rt::showException(error, QApplication::activeWindow()); });
        rt::setErrorSettler([](const std::exception_ptr& error, QWidget* parent) {
            try {
                std::rethrow_exception(error);
            } catch (const rt::RowConflictError& e) {
                return settleConflict(parent, e) ? rt::Settled::RunAgain : rt::Settled::Stop;
            } catch (const rt::DbError& e) {
                if (!rt::isBusyError(e.code()))
                    return rt::Settled::NotMine;
                return askRetry(parent, e) ? rt::Settled::RunAgain : rt::Settled::Stop;
            } catch (...) {
                return rt::Settled::NotMine;
            }
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace ui
