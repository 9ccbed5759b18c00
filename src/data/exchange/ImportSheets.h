// Internal to the register import: what each sheet of a register workbook
// holds and how its cells become values of the register.
#pragma once

#include "data/CodeLists.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace rt::xlsx {
class Worksheet;
struct CellValue;
} // namespace rt::xlsx

namespace exchange::detail {

enum class Type {
    Text,
    Integer,
    Real,
    Date,      // written as yyyy-mm-dd
    AsEntered, // a number stays a number, a text a text
    Flag,
    Code,         // a value of a code list
    BranchRef,    // "01": a first-level branch
    SubbranchRef, // "01.02": a sub-branch
    Supervisor,   // a supervisor's name
    OrgCode,      // the code of an organisation of the workbook or the register
    BranchCode,   // the branches sheet's own code text
};

struct ColumnSpec {
    const char* name; // the sheet's column title
    Type type;
    const char* target; // the register's column, null when the value is a link resolved on import
    const codes::List& (*list)() = nullptr;
    bool required = false;
};

struct SheetSpec {
    const char* name;
    const char* table;
    std::vector<ColumnSpec> columns;
};

const std::vector<SheetSpec>& sheetSpecs();

// One cell as a value of its column's type: null for an empty cell, or the
// reason in Russian why it cannot be one.
struct CellResult {
    CellResult() = default;
    CellResult(QVariant v, QString reason = {}) : value(std::move(v)), problem(std::move(reason)) {}
    QVariant value;
    QString problem;
};
CellResult readValue(const rt::xlsx::CellValue& cell, const ColumnSpec& spec);

// "01" -> {1}, "01.02" -> {1, 2}; empty for any other text.
std::vector<qlonglong> branchPath(const QString& codeText);

} // namespace exchange::detail
