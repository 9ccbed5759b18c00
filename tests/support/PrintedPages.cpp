#include "support/PrintedPages.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace test {

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(180000)) << program.toStdString() << " did not finish";
    return p.readAllStandardOutput();
}

} // namespace

bool canPrintWorkbooks()
{
    for (const QString& tool : {u"soffice"_s, u"pdftotext"_s, u"pdfinfo"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

std::vector<PrintedPage> printWorkbook(const QString& path)
{
    QTemporaryDir out, profile;
    run(u"soffice"_s, {u"--headless"_s, u"--norestore"_s,
                       u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(),
                       u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, out.path(), path});
    const QString pdf = out.filePath(QFileInfo(path).completeBaseName() + u".pdf"_s);
    // LibreOffice exits with 0 even when it could not read the file: the PDF decides.
    if (!QFileInfo(pdf).isFile()) {
        ADD_FAILURE() << "LibreOffice wrote no PDF for " << path.toStdString();
        return {};
    }
    std::vector<PrintedPage> pages;
    QStringList texts = QString::fromUtf8(run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s})).split(u'\f');
    if (!texts.isEmpty() && texts.back().trimmed().isEmpty())
        texts.removeLast(); // after the last page's form feed
    for (const QString& text : texts)
        pages.push_back({text, 0, 0});
    static const QRegularExpression size(u"Page +(\\d+) size: +([\\d.]+) x ([\\d.]+)"_s);
    const QString info =
        QString::fromUtf8(run(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, QString::number(pages.size()), pdf}));
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto i = m.captured(1).toULongLong() - 1;
        if (i < pages.size()) {
            pages[i].width = m.captured(2).toDouble();
            pages[i].height = m.captured(3).toDouble();
        }
    }
    return pages;
}

QList<int> pagesWithout(const std::vector<PrintedPage>& pages, const QStringList& words)
{
    QList<int> out;
    for (size_t i = 0; i < pages.size(); ++i) {
        for (const QString& w : words) {
            if (!pages[i].text.contains(w)) {
                out << static_cast<int>(i + 1);
                break;
            }
        }
    }
    return out;
}

} // namespace test
