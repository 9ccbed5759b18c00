#include "app/startup/WorkDirChoice.h"

#include "app/startup/WorkDirFrm.h"
#include "runtime/core/Error.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace app {

namespace {

const QString kKey = u"desktop/workdir"_s;

} // namespace

QString workDirSettingsPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(u"talven/talven.conf"_s);
}

QString rememberedWorkDir(const QString& settingsPath)
{
    return QSettings(settingsPath, QSettings::IniFormat).value(kKey).toString();
}

void rememberWorkDir(const QString& settingsPath, const QString& dir)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    settings.setValue(kKey, dir);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw rt::IoError(u"Не удается записать файл %1"_s.arg(QDir::toNativeSeparators(settingsPath)));
}

bool holdsRegister(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    const QDir folder(dir);
    if (QFileInfo(folder.filePath(u"talvendata.sdb"_s)).isFile())
        return true;
    // A register on a database server: the folder's talven.ini names it.
    const QString settings = folder.filePath(u"talven.ini"_s);
    return QFileInfo(settings).isFile() &&
           !rt::IniFile(settings).readString(u"DATABASE"_s, u"server"_s, QString()).trimmed().isEmpty();
}

QString defaultWorkDir(const QString& home)
{
    return QDir(home).filePath(u"Тальвен"_s);
}

WorkDirStart workDirAtStart(const QString& remembered, const QString& home)
{
    if (remembered.isEmpty())
        return {WorkDirStart::Kind::Ask, defaultWorkDir(home),
                u"Выберите папку, в которой хранится реестр, или укажите новую папку: в ней будет создан "
                u"пустой реестр."_s};
    if (holdsRegister(remembered))
        return {WorkDirStart::Kind::Use, remembered, {}};
    const QString shown = QDir::toNativeSeparators(remembered);
    if (!QFileInfo(remembered).isDir())
        return {WorkDirStart::Kind::Ask, remembered,
                u"Папка реестра «%1» не найдена. Если она на сетевом диске, подключите его и нажмите "
                u"«Открыть», или выберите другую папку."_s.arg(shown)};
    return {WorkDirStart::Kind::Ask, remembered,
            u"В папке «%1» нет реестра (файла talvendata.sdb). Выберите другую папку или создайте в этой "
            u"новый реестр."_s.arg(shown)};
}

void createWorkDir(const QString& dir, const QString& adminTool)
{
    QProcess tool;
    tool.start(adminTool, {u"init"_s, dir});
    if (!tool.waitForStarted())
        throw rt::IoError(
            u"Не удается запустить %1: %2"_s.arg(QDir::toNativeSeparators(adminTool), tool.errorString()));
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        const QString said = QString::fromUtf8(tool.readAllStandardError()).trimmed();
        throw rt::IoError(said.isEmpty()
                              ? u"Не удается создать реестр в папке %1"_s.arg(QDir::toNativeSeparators(dir))
                              : said);
    }
}

DesktopStart DesktopStart::defaults()
{
    return {workDirSettingsPath(), QDir::homePath(),
            QDir(QCoreApplication::applicationDirPath()).filePath(u"talven-admin"_s)};
}

bool enterDesktopWorkDir(const DesktopStart& start)
{
    const WorkDirStart at = workDirAtStart(rememberedWorkDir(start.settingsPath), start.home);
    QString dir = at.dir;
    if (at.kind == WorkDirStart::Kind::Ask) {
        TWorkDirFrm frm(at.notice, at.dir, start.adminTool);
        if (rt::Dialogs::execModal(&frm) != QDialog::Accepted)
            return false;
        dir = frm.chosenFolder();
    }
    dir = QDir(dir).absolutePath();
    if (!QDir::setCurrent(dir))
        throw rt::IoError(u"Не удается перейти в папку %1"_s.arg(QDir::toNativeSeparators(dir)));
    // A folder that cannot be kept is asked for again next time; the program
    // still works in it now.
    rt::guarded([&] { rememberWorkDir(start.settingsPath, dir); });
    return true;
}

} // namespace app
