#pragma once

// A data module on a small register with the repository's report templates
// in its working directory, the shown workbooks noted instead of opened.
#include "datamodule/DataModuleFixture.h"
#include "reports/DBMod.h"
#include "runtime/xlsx/Workbook.h"
#include "support/OpenerSpy.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

class ReportTest : public DataModuleTestOf<TDBMod> {
protected:
    // Copies templates/<name> of the repository into the working directory.
    void useTemplate(const QString& name)
    {
        const QString from = QStringLiteral(TALVEN_TEMPLATES_DIR "/") + name;
        ASSERT_TRUE(QFile::copy(from, work.file(name))) << from.toStdString();
    }

    rt::xlsx::Workbook shown()
    {
        EXPECT_EQ(spy.opened.size(), 1);
        return rt::xlsx::Workbook::open(spy.opened.value(0));
    }

    test::OpenerSpy spy;
};

// LibreOffice headless with a private profile; empty when it is not installed.
class LibreOffice {
public:
    LibreOffice() : soffice_(QStandardPaths::findExecutable(QStringLiteral("soffice"))) {}
    bool available() const { return !soffice_.isEmpty(); }

    // Converts file with the filter into the output folder; returns the new file's path.
    QString convert(const QString& file, const QString& filter, const QString& extension)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(soffice_,
                {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                 QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile_.path()).toString(),
                 QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), out_.path(), file});
        EXPECT_TRUE(p.waitForFinished(120000)) << "soffice did not finish";
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        return out_.filePath(QFileInfo(file).completeBaseName() + extension);
    }

    // The displayed values of the named sheets as CSV rows (UTF-8, comma-separated).
    QList<QStringList> csvSheets(const QString& file, const QStringList& sheetNames)
    {
        convert(
            file,
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
            QStringLiteral(".csv"));
        QList<QStringList> sheets;
        const QString base = QFileInfo(file).completeBaseName();
        for (const QString& name : sheetNames) {
            QFile f(out_.filePath(base + u'-' + name + QStringLiteral(".csv")));
            if (!f.exists())
                f.setFileName(out_.filePath(base + QStringLiteral(".csv")));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "no CSV of sheet " << name.toStdString();
            sheets << QString::fromUtf8(f.readAll()).split(u'\n');
        }
        return sheets;
    }

    QString outDir() const { return out_.path(); }

private:
    QString soffice_;
    QTemporaryDir out_;
    QTemporaryDir profile_;
};
