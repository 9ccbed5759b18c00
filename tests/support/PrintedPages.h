#pragma once

// A workbook as it prints: converted to PDF by LibreOffice (headless, with a
// private profile), each page read back as text with its size.

#include <QString>
#include <QStringList>

#include <vector>

namespace test {

struct PrintedPage {
    QString text;                 // pdftotext -layout: words in their lines and columns
    double width = 0, height = 0; // points
    bool landscape() const { return width > height; }
};

// Whether soffice, pdftotext and pdfinfo are installed.
bool canPrintWorkbooks();
// The pages of the workbook printed to PDF (every sheet, in order); fails the
// test and returns none when LibreOffice writes no PDF.
std::vector<PrintedPage> printWorkbook(const QString& path);

// Which pages lack one of the words: 1-based page numbers.
QList<int> pagesWithout(const std::vector<PrintedPage>& pages, const QStringList& words);

} // namespace test
