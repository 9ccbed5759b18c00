#include "Commands.h"
#include "OpenRegister.h"

#include "data/ChangeLog.h"

using namespace Qt::Literals::StringLiterals;

namespace admin {

namespace {

// A logged value of the entry's field as the card shows it, on one line:
// line breaks of a memo shown as "\n".
QString oneLine(const data::ChangeEntry& entry, const QVariant& logged)
{
    QString text = data::displayedValue(entry.table, entry.field, logged);
    text.replace(u"\\"_s, u"\\\\"_s)
        .replace(u"\r\n"_s, u"\\n"_s)
        .replace(u'\n', u"\\n"_s)
        .replace(u'\r', u"\\n"_s);
    return text.isEmpty() ? u"(пусто)"_s : text;
}

} // namespace

int history(const QStringList& args)
{
    if (args.size() != 1 && args.size() != 2)
        return support::usage(u"history DB [CODE]"_s);
    try {
        rt::Connection db;
        support::openRegister(db, args[0]);
        if (!data::hasChangeLog(db)) {
            QTextStream(stderr) << u"Журнал изменений не ведётся (talven-admin upgrade)\n"_s;
            return 1;
        }
        data::ChangeFilter filter;
        if (args.size() == 2)
            filter.orgCode = args[1];
        QTextStream out(stdout);
        for (const data::ChangeEntry& e : data::readChanges(db, filter)) {
            const QString user = e.role.isEmpty() ? e.user : e.user + u" ("_s + e.role + u')';
            const QString code = e.orgCode.isEmpty() ? u"-"_s : e.orgCode;
            const QString field = data::tableTitle(e.table) + u": "_s + e.label;
            const QString change = oneLine(e, e.oldValue) + u" → "_s + oneLine(e, e.newValue);
            out << QStringList{e.when, user, code, field, change}.join(u"  "_s) << u'\n';
        }
        return 0;
    } catch (const rt::Error& e) {
        return support::printError(e);
    }
}

} // namespace admin
