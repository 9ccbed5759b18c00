#include "RegisterCopy.h"

#include "backup/BatchInsert.h"

#include "data/ChangeLog.h"
#include "data/NameFolds.h"
#include "data/Schema.h"
#include "runtime/dump/TableReader.h"

#include <QCryptographicHash>

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// The branch classifier: a new register has it from init, and a copy
// replaces it with the source's.
const QString Classifier = u"branches"_s;

QStringList columnsOf(rt::Connection& db, const QString& table)
{
    rt::Statement st(db, u"SELECT * FROM "_s + rt::quotedSqlName(table));
    QStringList names;
    for (int c = 0; c < st.columnCount(); ++c)
        names << st.columnName(c);
    return names;
}

// The canonical form of the rows as they are read: each value its storage
// class, then its text (a text or a blob with its length first), so that no
// two different rows give the same bytes.
class RowHash {
public:
    void add(const rt::Statement& row, int columns)
    {
        cells_.resize(size_t(columns));
        row.readRow(cells_.data(), columns);
        QByteArray& b = buffer_;
        b.clear();
        for (const rt::Statement::Cell& x : cells_) {
            switch (x.type) {
            case rt::StorageClass::Null:
                b += 'n';
                break;
            case rt::StorageClass::Integer:
                b += 'i' + QByteArray::number(x.i);
                break;
            case rt::StorageClass::Real:
                b += 'r' + QByteArray::number(x.r, 'g', 17);
                break;
            case rt::StorageClass::Text:
            case rt::StorageClass::Blob:
                b += (x.type == rt::StorageClass::Text ? 't' : 'b') + QByteArray::number(x.len) + ':';
                b.append(x.p, x.len);
                break;
            }
            b += '\x1f';
        }
        b += '\x1e';
        hash_.addData(b);
        ++rows_;
    }
    TableSum result() const { return {rows_, hash_.result().toHex()}; }

private:
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    std::vector<rt::Statement::Cell> cells_;
    QByteArray buffer_;
    qlonglong rows_ = 0;
};

// The target refuses one of the rows sent together.
[[noreturn]] void refuseRows(const QString& table, const QString& firstKey, const QString& lastKey,
                             const rt::DbError& e)
{
    const QString keys = lastKey.isEmpty() ? u"начиная с ключа %1"_s.arg(firstKey)
                                           : u"с ключами от %1 до %2"_s.arg(firstKey, lastKey);
    throw rt::DbError(u"Таблица %1, одна из строк %2: %3"_s.arg(table, keys, e.message()), e.code());
}

qlonglong count(rt::Connection& db, const QString& table)
{
    rt::Statement st(db, u"SELECT count(*) FROM "_s + rt::quotedSqlName(table));
    return st.step() ? st.int64(0) : 0;
}

} // namespace

TableSum tableSum(rt::Connection& db, const QString& table, const QStringList& columns)
{
    rt::TableReader rows(db, table, columns);
    RowHash hash;
    while (rows.step())
        hash.add(rows.row(), int(columns.size()));
    return hash.result();
}

void requireEmptyRegister(rt::Connection& target)
{
    QStringList missing;
    for (const QString& table : data::requiredTables()) {
        if (!target.tableExists(table))
            missing << table;
    }
    if (!missing.isEmpty())
        throw CopyRefused{
            u"в базе данных %1 нет таблиц реестра %2"_s.arg(target.path(), missing.join(u", "_s))};
    for (const QString& table : data::requiredTables()) {
        if (table == Classifier)
            continue;
        if (const qlonglong rows = count(target, table); rows > 0)
            throw CopyRefused{u"в базе данных %1 уже есть строки реестра (в таблице %2 строк: %3); "
                              u"копировать можно только в реестр без строк"_s.arg(target.path(), table)
                                  .arg(rows)};
    }
}

std::vector<CopiedTable> copyRegister(rt::Connection& source, rt::Connection& target)
{
    // The register's tables, and its change log when the source keeps one.
    QStringList tables = data::requiredTables();
    if (data::hasChangeLog(source)) {
        if (!data::hasChangeLog(target))
            data::createChangeLog(target);
        tables << data::changeLogTable();
    }
    std::vector<CopiedTable> copied;
    std::vector<std::pair<QStringList, TableSum>> sums;
    for (const QString& table : std::as_const(tables)) {
        if (!source.tableExists(table))
            throw CopyRefused{u"%1 не реестр: в нём нет таблицы %2"_s.arg(source.path(), table)};
        const QStringList columns = columnsOf(source, table);
        const QStringList targetColumns = columnsOf(target, table);
        for (const QString& c : columns) {
            if (!targetColumns.contains(c, Qt::CaseInsensitive))
                throw CopyRefused{
                    u"в таблице %1 базы данных %2 нет столбца %3"_s.arg(table, target.path(), c)};
        }
        target.exec(u"DELETE FROM "_s + rt::quotedSqlName(table));
        BatchInsert insert(target, table, columns);
        rt::TableReader reader(source, table, columns);
        const int n = int(columns.size());
        RowHash hash;
        QString firstKey; // of the rows not yet sent
        while (reader.step()) {
            const rt::Statement& rows = reader.row();
            hash.add(rows, n);
            std::vector<QVariant> row;
            row.reserve(size_t(n));
            for (int c = 0; c < n; ++c)
                row.push_back(rows.value(c));
            if (insert.pending() == 0)
                firstKey = rows.text(0);
            try {
                insert.add(std::move(row));
            } catch (const rt::DbError& e) {
                refuseRows(table, firstKey, rows.text(0), e);
            }
        }
        try {
            insert.flush();
        } catch (const rt::DbError& e) {
            refuseRows(table, firstKey, QString(), e);
        }
        const TableSum sum = hash.result();
        copied.push_back({table, sum.rows});
        sums.emplace_back(columns, sum);
    }

    // The next new row of every table is numbered above the copied ones and
    // above every key the source has ever given.
    for (const QString& table : std::as_const(tables)) {
        const QStringList key = source.primaryKey(table);
        if (key.size() == 1)
            target.setHighestKey(table, key.first(), source.highestKeyEver(table, key.first()));
    }

    for (size_t t = 0; t < copied.size(); ++t) {
        const QString& table = copied[t].table;
        const TableSum& expected = sums[t].second;
        const TableSum got = tableSum(target, table, sums[t].first);
        if (got.rows != expected.rows)
            throw CopyMismatch{table, u"строк в источнике %1, в копии %2"_s.arg(expected.rows).arg(got.rows)};
        if (got.sha256 != expected.sha256)
            throw CopyMismatch{table,
                               u"строк поровну (%1), но контрольные суммы различаются"_s.arg(got.rows)};
    }

    // The folded names are not copied: the copy folds its own names.
    if (data::hasNameFolds(target))
        data::rebuildNameFolds(target);
    else if (data::hasNameFolds(source))
        data::createNameFolds(target);
    return copied;
}

} // namespace admin
