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
    ImportProblem() = default;
    ImportProblem(QString sheet_, int row_, QString reason_, QString file_ = {}, QString element_ = {})
        : sheet(std::move(sheet_)), row(row_), reason(std::move(reason_)), file(std::move(file_)),
          element(std::move(element_))
    {
    }
    QString sheet; // empty for an authority record
    int row = 0;   // the sheet's row number, 1 for the header; a record's line, 0 when none
    QString reason;
    QString file;    // an authority record's file, empty for a workbook
    QString element; // the record's element, when there is one
};

struct ImportPlan {
    int newOrganisations = 0;
    int updatedOrganisations = 0; // the same code and the same name up to the search's rule
    int newBranches = 0;
    int newSupervisors = 0;
    QMap<QString, int> detailRows; // rows each detail table gains
    QList<ImportProblem> problems;
};

// "лист names, строка 7: …" or "файл 01.03-1.xml, строка 12, элемент
// nameEntry: …" for a list a person reads.
QString problemText(const ImportProblem& problem);

class RegisterImport {
public:
    explicit RegisterImport(rt::Connection& db);
    ~RegisterImport();
    RegisterImport(const RegisterImport&) = delete;
    RegisterImport& operator=(const RegisterImport&) = delete;

    // Reads and checks the source against the register; writes nothing. The
    // source is a workbook, or EAC-CPF records: a .zip of them or a folder of
    // .xml files. A file that cannot be read at all raises rt::Error.
    ImportPlan check(const QString& path, rt::Progress* progress = nullptr);
    // Imports what the last check planned, all or nothing, and returns what
    // it did (problems empty). Refused when that check found problems or the
    // register changed since. Where the register keeps a change log every
    // stored field is logged in the same transaction.
    ImportPlan run(rt::Progress* progress = nullptr);

    struct State; // the parsed workbook between check and run

private:
    rt::Connection& db_;
    std::unique_ptr<State> state_;
};

} // namespace exchange
