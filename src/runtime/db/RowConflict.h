#pragma once

#include "runtime/core/Error.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace rt {

class Dataset;

// A column of a pending row that another program changed since this one read
// it: the value stored now and the value this program was about to store.
struct ConflictField {
    QString column;
    QString label; // the column's label for the user (its name when it has none)
    QVariant stored;
    QVariant mine;
};

// A pending row was not stored because another program changed the columns
// it changes (fields) or deleted the row (deleted) since this program read
// it. The dataset keeps the row pending, as it was before the post. A
// delete meets only a row deleted meanwhile (inDelete).
class RowConflictError : public DbError {
public:
    RowConflictError(Dataset* dataset, QString subject, bool deleted, QList<ConflictField> fields,
                     bool inDelete = false)
        : DbError(deleted ? QStringLiteral("Запись удалена другим пользователем")
                          : QStringLiteral("Запись изменена другим пользователем")),
          dataset_(dataset), subject_(std::move(subject)), deleted_(deleted), inDelete_(inDelete),
          fields_(std::move(fields))
    {
    }

    // The dataset whose pending row it is (null once it is gone).
    Dataset* dataset() const { return dataset_.data(); }
    // What the row is, for the user ("организация «01.02-7 Архив»"); may be empty.
    const QString& subject() const { return subject_; }
    bool deleted() const { return deleted_; }
    bool inDelete() const { return inDelete_; }
    const QList<ConflictField>& fields() const { return fields_; }

private:
    QPointer<Dataset> dataset_;
    QString subject_;
    bool deleted_;
    bool inDelete_;
    QList<ConflictField> fields_;
};

} // namespace rt
