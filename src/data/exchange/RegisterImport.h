// A register workbook (the form RegisterWorkbook writes) taken into a
// register: first a check of the whole file that writes nothing and lists
// every row that cannot be taken, then, when there is none, the import in one
// transaction.
#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace rt {
class Connection;
class Progress;
} // namespace rt

namespace exchange {

struct ImportProblem {
    QString sheet;
    int row = 0; // the sheet's row number, 1 for the header
    QString reason;
};

struct ImportPlan {
    int newOrganisations = 0;
    int updatedOrganisations = 0; // the same code and the same name up to the search's rule
    int newBranches = 0;
    int newSupervisors = 0;
    QMap<QString, int> detailRows; // rows each detail table gains
    QList<ImportProblem> problems;
};

// "лист names, строка 7: …" for a list a person reads.
QString problemText(const ImportProblem& problem);

class RegisterImport {
public:
    explicit RegisterImport(rt::Connection& db);
    ~RegisterImport();
    RegisterImport(const RegisterImport&) = delete;
    RegisterImport& operator=(const RegisterImport&) = delete;

    // Reads and checks the workbook against the register; writes nothing.
    // A file that cannot be read at all raises rt::Error.
    ImportPlan check(const QString& path, rt::Progress* progress = nullptr);
    // Imports what the last check planned, all or nothing. Refused when that
    // check found problems or the register changed since.
    void run(rt::Progress* progress = nullptr);

    struct State; // the parsed workbook between check and run

private:
    rt::Connection& db_;
    std::unique_ptr<State> state_;
};

} // namespace exchange
