#pragma once

#include "runtime/db/RowConflict.h"

#include <QList>
#include <QString>

class QWidget;

// What the user is asked when another program was first: a row changed or
// deleted since this program read it, or a lock held past the wait.
namespace ui {

enum class ConflictChoice { KeepMine, TakeStored, SaveAsNew, Cancel };

// The modal question "Внимание" about a row (subject: which one) another
// program changed (fields: its values and the user's) or deleted: "Записать
// мои", "Взять чужие", "Отмена"; for a deleted row "Сохранить как новую",
// "Отмена". The values of the row's table are shown as the card shows them.
ConflictChoice askConflict(QWidget* parent, const QString& subject, bool deleted,
                           const QList<rt::ConflictField>& fields, const QString& table = {});

// Asks about the conflict of a dataset's pending row and settles the row as
// the user chose (a delete that found the row gone only says so). True when
// the command that met it is to run again (the row is then posted again);
// false: the user goes on editing.
bool settleConflict(QWidget* parent, const rt::RowConflictError& conflict);

// A database error met because another program held the lock past the
// whole wait: the user is told and may try again ("Повторить"). True when
// the command is to run again.
bool askRetry(QWidget* parent, const rt::DbError& error);

// Installs the answers to other programs' work once: a busy cursor while a
// statement waits for another program's lock (it goes when the program is
// idle again), and the settler of every guarded handler that asks about a
// row changed or deleted meanwhile (settleConflict) and about a lock held
// past the wait (askRetry), running the handler again when the user chose so.
void installSharingAnswers();

} // namespace ui
