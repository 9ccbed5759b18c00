#include "reports/spreadsheet/Spreadsheet.h"

#include "runtime/core/SystemErrors.h"
#include "runtime/ui/ErrorDisplay.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace reports {

namespace {

// Runs an engine call, turning its errors into the application's errors.
template <typename F> decltype(auto) automation(F&& body)
{
    try {
        return std::forward<F>(body)();
    } catch (const AutomationError&) {
        throw;
    } catch (const rt::Error& e) {
        throw AutomationError(e.message());
    } catch (const std::exception& e) {
        throw AutomationError(QString::fromUtf8(e.what()));
    }
}

void checkPositive(int value, const QString& what)
{
    if (value < 1)
        throw AutomationError(u"Неверный номер %1: %2"_s.arg(what).arg(value));
}

constexpr int kConvertTimeoutMs = 120000;

} // namespace

std::function<bool(const QUrl&)> Spreadsheet::opener = [](const QUrl& url) {
    return QDesktopServices::openUrl(url);
};

// ---------------------------------------------------------------------------

rt::xlsx::Worksheet& SpreadsheetSheet::engine() const
{
    return automation([&]() -> rt::xlsx::Worksheet& { return app_->workbook(book_).sheet(index_ - 1); });
}

void SpreadsheetSheet::setName(const QString& name)
{
    automation([&] { engine().setName(name); });
    app_->touch();
}

void SpreadsheetSheet::setCell(int row, int column, const QVariant& value)
{
    checkPositive(row, u"строки"_s);
    checkPositive(column, u"столбца"_s);
    const auto r = static_cast<unsigned>(row);
    const auto c = static_cast<unsigned>(column);
    automation([&] {
        rt::xlsx::Worksheet& sheet = engine();
        if (!value.isValid() || value.isNull()) {
            sheet.clear(r, c);
            return;
        }
        switch (value.metaType().id()) {
        case QMetaType::QString: {
            // The text held, not a copy of it: a report writes hundreds of thousands.
            const QString& text = *static_cast<const QString*>(value.constData());
            // An empty text is an empty field: no cell, as for an empty number.
            if (text.isEmpty())
                sheet.clear(r, c);
            else
                sheet.setText(r, c, text);
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sheet.setInteger(r, c, value.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            const qulonglong u = value.toULongLong();
            if (u > static_cast<qulonglong>(std::numeric_limits<long long>::max()))
                sheet.setNumber(r, c, static_cast<double>(u));
            else
                sheet.setInteger(r, c, static_cast<long long>(u));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            sheet.setNumber(r, c, value.toDouble());
            break;
        case QMetaType::QDate:
            sheet.setDate(r, c, value.toDate());
            break;
        case QMetaType::QDateTime:
            sheet.setDate(r, c, value.toDateTime().date());
            break;
        default:
            throw AutomationError(
                u"Значение типа %1 нельзя записать в ячейку"_s.arg(QString::fromUtf8(value.typeName())));
        }
    });
    app_->touch();
}

void SpreadsheetSheet::setCellUtf8(int row, int column, QByteArrayView utf8)
{
    checkPositive(row, u"строки"_s);
    checkPositive(column, u"столбца"_s);
    const auto r = static_cast<unsigned>(row);
    const auto c = static_cast<unsigned>(column);
    automation([&] {
        // An empty text is an empty field, as in setCell.
        if (utf8.isEmpty())
            engine().clear(r, c);
        else
            engine().setTextUtf8(r, c, std::string_view(utf8.data(), static_cast<size_t>(utf8.size())));
    });
    app_->touch();
}

void SpreadsheetSheet::setBold(int row, int column)
{
    checkPositive(row, u"строки"_s);
    checkPositive(column, u"столбца"_s);
    automation([&] { engine().setBold(static_cast<unsigned>(row), static_cast<unsigned>(column)); });
    app_->touch();
}

void SpreadsheetSheet::setRowBold(int row)
{
    checkPositive(row, u"строки"_s);
    automation([&] { engine().setRowBold(static_cast<unsigned>(row)); });
    app_->touch();
}

void SpreadsheetSheet::setColumnWidth(int column, int characters)
{
    checkPositive(column, u"столбца"_s);
    automation([&] { engine().setColumnWidth(static_cast<unsigned>(column), characters); });
    app_->touch();
}

void SpreadsheetSheet::setWrapText(int column)
{
    checkPositive(column, u"столбца"_s);
    automation([&] { engine().setColumnWrap(static_cast<unsigned>(column)); });
    app_->touch();
}

void SpreadsheetSheet::streamRows(int first, int last, int lastColumn, std::function<void(int row)> fill)
{
    checkPositive(first, u"строки"_s);
    checkPositive(last, u"строки"_s);
    checkPositive(lastColumn, u"столбца"_s);
    automation([&] {
        engine().streamRows(static_cast<unsigned>(first), static_cast<unsigned>(last),
                            static_cast<unsigned>(lastColumn),
                            [fill = std::move(fill)](unsigned row) { fill(static_cast<int>(row)); });
    });
    app_->touch();
}

void SpreadsheetSheet::setCellWrap(int row, int column)
{
    checkPositive(row, u"строки"_s);
    checkPositive(column, u"столбца"_s);
    automation([&] { engine().setCellWrap(static_cast<unsigned>(row), static_cast<unsigned>(column)); });
    app_->touch();
}

void SpreadsheetSheet::setPageSetup(const rt::xlsx::PageSetup& setup)
{
    automation([&] { engine().setPageSetup(setup); });
    app_->touch();
}

// ---------------------------------------------------------------------------

Spreadsheet::Spreadsheet()
{
    removeOldReports(QDateTime::currentDateTime());
}

Spreadsheet::~Spreadsheet()
{
    if (!released_ || writing_.valid())
        rt::guarded([&] { release(); });
}

void Spreadsheet::setVisible(bool visible)
{
    settle();
    visible_ = visible;
    if (visible_ && !books_.empty())
        show();
}

void Spreadsheet::workbooksAdd(int kind)
{
    settle();
    if (kind != kWorksheetTemplate)
        throw AutomationError(u"Неподдерживаемый вид новой книги: %1"_s.arg(kind));
    books_.push_back(automation([] { return rt::xlsx::Workbook::blank(); }));
    touch();
}

void Spreadsheet::workbooksAdd(const QString& templatePath)
{
    settle();
    const QFileInfo info(templatePath);
    if (!info.isFile())
        throw AutomationError(u"Файл шаблона не найден: %1"_s.arg(QDir::toNativeSeparators(templatePath)));
    if (info.suffix().compare(u"xls"_s, Qt::CaseInsensitive) == 0) {
        QTemporaryDir out;
        if (!out.isValid())
            throw AutomationError(u"Не удалось создать временную папку: %1"_s.arg(out.errorString()));
        const QString converted = convertLegacy(templatePath, out.path());
        books_.push_back(automation([&] { return rt::xlsx::Workbook::open(converted); }));
    } else {
        books_.push_back(automation([&] { return rt::xlsx::Workbook::open(templatePath); }));
    }
    touch();
}

rt::xlsx::Workbook& Spreadsheet::workbook(int book)
{
    settle();
    if (book < 1 || book > workbookCount())
        throw AutomationError(u"Нет книги с номером %1"_s.arg(book));
    return books_[static_cast<size_t>(book - 1)];
}

int Spreadsheet::truncatedTexts()
{
    settle();
    int count = 0;
    for (const rt::xlsx::Workbook& book : books_)
        count += book.truncatedTexts();
    return count;
}

SpreadsheetSheet Spreadsheet::worksheet(int book, int index)
{
    rt::xlsx::Workbook& wb = workbook(book);
    if (index < 1 || index > wb.sheetCount())
        throw AutomationError(u"В книге нет листа с номером %1"_s.arg(index));
    return SpreadsheetSheet(this, book, index);
}

void Spreadsheet::release()
{
    released_ = true;
    settle();
    if (visible_ && changed_ && !books_.empty())
        show();
}

QString Spreadsheet::reportsFolder()
{
    // One folder per user: the temporary directory is shared, and a folder
    // another user made first would let them read or swap the workbooks
    // before the spreadsheet program opens them.
    return QDir(QDir::tempPath()).filePath(u"talven-reports-%1"_s.arg(::getuid()));
}

namespace {

// The reports folder exists, is a real folder of this user and only theirs.
void ensurePrivateFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        throw AutomationError(u"Не удалось создать папку %1: %2"_s.arg(shown, rt::systemErrorText(errno)));
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw AutomationError(
            u"Папка %1 не является личной папкой пользователя: книга не записана"_s.arg(shown));
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        throw AutomationError(
            u"Не удалось закрыть доступ к папке %1: %2"_s.arg(shown, rt::systemErrorText(errno)));
}

} // namespace

void Spreadsheet::removeOldReports(const QDateTime& now)
{
    const QString folder = reportsFolder();
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    // Only a folder that is really this user's own is looked into.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return;
    // The names show() gives (sheet-yyyyMMdd-hhmmss[-n].xlsx) and the
    // temporary files a save interrupted by a crash leaves (.name.XXXXXX).
    static const QRegularExpression shown(u"^[^.].*-\\d{8}-\\d{6}(-\\d+)?\\.xlsx$"_s);
    static const QRegularExpression leftOver(u"^\\.[^.].*-\\d{8}-\\d{6}(-\\d+)?\\.xlsx\\.[A-Za-z0-9]{6}$"_s);
    const QDateTime limit = now.addDays(-kKeepReportsDays);
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!shown.match(name).hasMatch() && !leftOver.match(name).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(dir.filePath(name));
        struct stat fs {};
        if (::lstat(file.constData(), &fs) != 0 || !S_ISREG(fs.st_mode) || fs.st_uid != ::getuid())
            continue;
        if (QDateTime::fromSecsSinceEpoch(fs.st_mtime) >= limit)
            continue;
        // A file that cannot be removed is left for the next report: tidying
        // up must not stop the report the user asked for.
        ::unlink(file.constData());
    }
}

void Spreadsheet::show()
{
    // One attempt per change: a failure is raised to the report here, and
    // releasing the object afterwards must not try (and report) it again.
    changed_ = false;
    for (const rt::xlsx::Workbook& book : books_) {
        // Rows filled while a workbook is written (streamRows) are in its
        // file, or failed with it: they are no change still to show.
        QString path;
        try {
            path = write(book);
        } catch (...) {
            changed_ = false;
            throw;
        }
        changed_ = false;
        open(path);
    }
}

void Spreadsheet::showInBackground()
{
    settle();
    if (!visible_ || !changed_ || books_.empty())
        return;
    changed_ = false;
    // Nothing touches the workbooks until settle() has waited for this.
    writing_ = std::async(std::launch::async, [this] {
        QList<QString> paths;
        for (const rt::xlsx::Workbook& book : books_)
            paths << write(book);
        return paths;
    });
}

void Spreadsheet::settle()
{
    if (!writing_.valid())
        return;
    std::future<QList<QString>> writing = std::move(writing_);
    for (const QString& path : writing.get())
        open(path);
}

QString Spreadsheet::write(const rt::xlsx::Workbook& book) const
{
    const QString folder = reportsFolder();
    ensurePrivateFolder(folder);
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    const QString base = book.sheet(0).name() + u'-' + stamp;
    // Reserve a name no other report took; saving then replaces the empty file.
    QString path;
    for (int n = 0; path.isEmpty(); ++n) {
        const QString candidate =
            QDir(folder).filePath(n == 0 ? base + u".xlsx"_s : u"%1-%2.xlsx"_s.arg(base).arg(n));
        QFile reserve(candidate);
        if (reserve.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            path = candidate;
        else if (!reserve.exists() || n > 1000)
            throw AutomationError(u"Не удалось создать файл %1: %2"_s.arg(candidate, reserve.errorString()));
    }
    try {
        automation([&] { book.save(path); });
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

void Spreadsheet::open(const QString& path)
{
    shown_.append(path);
    if (!opener(QUrl::fromLocalFile(path)))
        throw AutomationError(u"Не удалось открыть книгу %1 в программе электронных таблиц"_s.arg(
            QDir::toNativeSeparators(path)));
}

QString Spreadsheet::templatePath(const QString& baseName)
{
    const QDir dir = QDir::current();
    const QString xlsx = dir.filePath(baseName + u".xlsx"_s);
    if (QFileInfo(xlsx).isFile())
        return xlsx;
    const QString xls = dir.filePath(baseName + u".xls"_s);
    if (QFileInfo(xls).isFile())
        return xls;
    return xlsx;
}

QString Spreadsheet::convertLegacy(const QString& xlsPath, const QString& outDir)
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        throw AutomationError(
            u"Шаблон %1 нужно сохранить в формате .xlsx: для чтения файлов .xls нужен LibreOffice"_s.arg(
                QDir::toNativeSeparators(xlsPath)));
    QTemporaryDir profile;
    if (!profile.isValid())
        throw AutomationError(u"Не удалось создать временную папку: %1"_s.arg(profile.errorString()));
    QProcess process;
    process.setProgram(soffice);
    process.setArguments({u"--headless"_s, u"--norestore"_s,
                          u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(),
                          u"--convert-to"_s, u"xlsx:Calc MS Excel 2007 XML"_s, u"--outdir"_s, outDir,
                          QFileInfo(xlsPath).absoluteFilePath()});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted())
        throw AutomationError(u"Не удалось запустить LibreOffice: %1"_s.arg(process.errorString()));
    if (!process.waitForFinished(kConvertTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        throw AutomationError(
            u"LibreOffice не успел преобразовать шаблон %1"_s.arg(QDir::toNativeSeparators(xlsPath)));
    }
    const QString result = QDir(outDir).filePath(QFileInfo(xlsPath).completeBaseName() + u".xlsx"_s);
    // LibreOffice exits with 0 even when it could not read the file: the output decides.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
        !QFileInfo(result).isFile())
        throw AutomationError(u"Не удалось преобразовать шаблон %1: %2"_s.arg(
            QDir::toNativeSeparators(xlsPath), QString::fromLocal8Bit(process.readAll()).trimmed()));
    return result;
}

} // namespace reports
