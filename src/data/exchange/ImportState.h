// Internal to the register import: a file read into sheets of values, the
// same for a workbook and for a set of EAC-CPF records, so that both go
// through one check, one plan and one run.
#pragma once

#include "data/exchange/ImportSheets.h"
#include "data/exchange/RegisterImport.h"

#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace rt::xlsx {
class Workbook;
class Worksheet;
} // namespace rt::xlsx

namespace exchange::detail {

// Where a row read from an authority record came from: its file and, for
// each column of its sheet, the element and line that gave the value.
struct RecordOrigin {
    QString file;
    int line = 0;                  // the record's root element
    std::vector<int> lines;        // by column; 0 where the record had no such element
    std::vector<QString> elements; // by column
};

struct Row {
    int sheetRow = 0;
    // One a column of the sheet's spec, null when absent or empty; empty for
    // a workbook's row, whose values are made from its cells when asked for.
    std::vector<QVariant> values;
    // A detail row of a record: the row of the organisations sheet it belongs
    // to, whatever its code (a record without a code has former names too).
    int owner = -1;
    std::shared_ptr<const RecordOrigin> origin; // null for a workbook row
};

struct ParsedSheet {
    const SheetSpec* spec = nullptr;
    std::vector<bool> present; // which of the spec's columns the sheet has
    std::vector<Row> rows;
    // A workbook's sheet: its cells stay in the workbook, checked once, and a
    // row's values are made from them again each time they are needed (a
    // value a cell beside the workbook's compact cells would double the
    // memory of an import). Null for records, whose rows hold their values.
    const rt::xlsx::Worksheet* cells = nullptr;
    std::vector<unsigned> cellColumn; // by column of the spec: the sheet's column, 0 when absent

    // A row's value in a column of the spec.
    QVariant value(const Row& r, size_t column) const;
    // All of a row's values: its own, or made in buffer.
    const std::vector<QVariant>& values(const Row& r, std::vector<QVariant>& buffer) const;
};

int columnOf(const SheetSpec& spec, const char* name);
const SheetSpec& sheetSpec(const char* name);

// A problem with a row: named by sheet and row, or for a record's row by its
// file, line and element.
ImportProblem rowProblem(const ParsedSheet& sheet, const Row& row, const char* column, const QString& reason);

using Sheets = std::map<QString, ParsedSheet>; // by sheet name

// What a source yields: its sheets and the problems found while reading.
struct ReadResult {
    Sheets sheets;
    QList<ImportProblem> problems;
    std::shared_ptr<const rt::xlsx::Workbook> book; // the cells of a workbook's sheets
};

// EAC-CPF records from a .zip or a folder of .xml files (EacRead.cpp). A file
// that cannot be read at all, or is past the caps, raises rt::Error.
ReadResult readEacRecords(const QString& path, rt::Progress* progress);

// True when path names a source of records rather than a workbook.
bool isRecordSource(const QString& path);

} // namespace exchange::detail
