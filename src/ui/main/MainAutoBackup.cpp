// The day's automatic backup copy, made once the main window shows its list.
//
// The copy runs on the window's own thread and connection, after the list
// is painted, with the progress display. A copy read on a connection of its
// own in a worker thread would let the user go on reading, but not saving:
// a register file keeps a rollback journal, so the copy's read lock holds off
// every save for as long as it reads (about 20 s at a million organisations,
// past the wait after which a save gives up). On the window's thread the copy
// reads one snapshot, nothing can be saved between its tables and no edit
// waits on it.
#include "ui/main/Main.h"

#include "data/AutoBackup.h"
#include "reports/DBMod.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ErrorDisplay.h"
#include "runtime/ui/ProgressDisplay.h"
#include "runtime/ui/StatusNote.h"
#include "ui/common/Command.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

QString TMainFrm::AutoBackupFolder()
{
    const data::AutoBackupSettings settings = data::readAutoBackupSettings(*SettingsFile);
    const rt::Connection& db = DBMod->myServer;
    const QString base =
        db.kind() == rt::Connection::Kind::File ? QFileInfo(db.path()).absolutePath() : QDir::currentPath();
    return data::autoBackupFolder(settings, base);
}

QString TMainFrm::AutoBackupNote(const QString& fileName)
{
    return u"Автоматическая резервная копия: "_s + fileName;
}

QString TMainFrm::AutoBackupFailedNote()
{
    return u"Автоматическая резервная копия не создана"_s;
}

void TMainFrm::QueueAutoBackup()
{
    // A register open for reading only is copied by those who may change it.
    if (!AutoBackupAtStart || DBMod->ReadOnly || !SettingsFile)
        return;
    const data::AutoBackupSettings settings = data::readAutoBackupSettings(*SettingsFile);
    if (!settings.enabled || !data::AutoBackup(AutoBackupFolder(), settings, AutoBackupClock).due())
        return;
    QTimer::singleShot(0, this, [this] { ui::runCommand(this, [this] { RunAutoBackup(); }); });
}

void TMainFrm::RunAutoBackup()
{
    // The list is on the screen before the copy starts.
    repaint();
    const data::AutoBackup backup(AutoBackupFolder(), data::readAutoBackupSettings(*SettingsFile),
                                  AutoBackupClock);
    data::AutoBackup::Result result;
    try {
        rt::ProgressDisplay progress(this, u"Автоматическая резервная копия"_s);
        result = backup.run(
            [](const QString& fileName, rt::Progress* p) { DBMod->myTalven.WriteBackup(fileName, p); },
            &progress);
    } catch (const rt::Error&) {
        stbNote->add(AutoBackupFailedNote(), NoteMs);
        // The reason names the folder or the file.
        rt::Dialogs::message(this, u"Внимание"_s,
                             u"Не удалось создать автоматическую резервную копию.\n\n%1\n\n"
                             u"Прежние копии остались как были. Работа с реестром продолжается."_s.arg(
                                 rt::withFullStop(rt::errorText(std::current_exception()))),
                             rt::MsgIcon::Warning, rt::MsgButton::Ok);
        return;
    }
    stbNote->add(AutoBackupNote(QFileInfo(result.written).fileName()), NoteMs);
    if (!result.notRemoved.isEmpty())
        rt::Dialogs::message(this, u"Внимание"_s,
                             u"Автоматическая резервная копия создана, но старые копии не удалось удалить "
                             u"из папки %1:\n%2"_s.arg(QDir::toNativeSeparators(backup.folder()),
                                                       result.notRemoved.join(u'\n')),
                             rt::MsgIcon::Warning, rt::MsgButton::Ok);
}
