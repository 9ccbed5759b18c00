// The commands that hand over to the data module: export and losses list
// (their failure message), and the backup copy's dialog and success message.
#include "MainWindowFixture.h"

#include "support/OpenerSpy.h"

#include "runtime/xlsx/Workbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

class HandOver : public MainWindowTest {
protected:
    test::OpenerSpy spy;
    QStringList& opened = spy.opened;
    bool& openerWorks = spy.works;
};

TEST_P(HandOver, ExportShowsTheWorkbookOrTheFailureMessage)
{
    start();
    test::trigger(w().N22);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(script.messages().isEmpty()) << "success shows nothing";
    // The list, its grid and the details panel end on the last organisation.
    EXPECT_EQ(orgs().currentRow(), count() - 1);
    EXPECT_EQ(w().MainGrid->currentIndex().row(), count() - 1);
    orgs().first();
    ASSERT_TRUE(w().dcbOwnership->isSelected()) << "the first organisation has a form of ownership";
    test::trigger(w().N22);
    EXPECT_FALSE(w().dcbOwnership->isSelected()) << "the last one has none, and the panel shows it";
    EXPECT_EQ(opened.size(), 2);

    openerWorks = false;
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N22);
    ASSERT_EQ(script.messages().size(), 1);
    const rt::ShownMessage& m = script.messages().constFirst();
    EXPECT_EQ(m.caption, u"Экспорт данных"_s);
    // The cause follows in a paragraph of its own.
    EXPECT_TRUE(
        m.text.startsWith(u"Во время передачи данных произошла ошибка.\n\nНе удалось открыть книгу "_s))
        << m.text.toStdString();
    EXPECT_TRUE(m.text.endsWith(u" в программе электронных таблиц."_s)) << m.text.toStdString();
    EXPECT_EQ(m.icon, rt::MsgIcon::Information);
    EXPECT_EQ(m.buttons, rt::MsgButtons(rt::MsgButton::Ok));
}

// Every write of the workbook file goes to /dev/full: the message names the
// cause, in Russian.
TEST_P(HandOver, ExportOnAFullDiskSaysWhy)
{
    start();
    rt::xlsx::Workbook::setWriteFunction([](int, const void* data, std::size_t size) -> ssize_t {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        const ssize_t written = ::write(full, data, size);
        const int error = errno;
        ::close(full);
        errno = error;
        return written;
    });
    const auto normalDisk = qScopeGuard([] { rt::xlsx::Workbook::setWriteFunction(nullptr); });
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N22);
    ASSERT_EQ(script.messages().size(), 1);
    const QString text = script.messages().constFirst().text;
    EXPECT_TRUE(text.startsWith(u"Во время передачи данных произошла ошибка.\n\nНе удалось записать файл "_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u": запись: на диске не хватает места."_s)) << text.toStdString();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(HandOver, ReportsFromTemplatesShowTheWholeListAfterwards)
{
    for (const QString& t : {u"list.xlsx"_s, u"summary.xlsx"_s})
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEN_TEMPLATES_DIR "/") + t, work.file(t)));
    start();
    const int all = count();
    for (QAction* report : {w().N18, w().N15}) {
        SCOPED_TRACE(report->text().toStdString());
        orgs().setFilter(u"id = 1"_s);
        w().ShowOrgCount();
        ASSERT_EQ(status(), u"Организаций: 1"_s);
        opened.clear();
        test::trigger(report);
        EXPECT_EQ(opened.size(), 1);
        EXPECT_TRUE(script.messages().isEmpty());
        EXPECT_EQ(count(), all);
        EXPECT_EQ(w().MainGrid->model()->rowCount(), all) << "the grid follows the list again";
        EXPECT_EQ(status(), u"Организаций: %1"_s.arg(all));
    }

    // Without its template a report stops with the error display, the list untouched.
    QFile::remove(work.file(u"list.xlsx"_s));
    orgs().setFilter(u"id = 1"_s);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N18);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Тальвен"_s);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Error);
    EXPECT_TRUE(script.messages()[0].text.startsWith(u"Файл шаблона не найден: "_s))
        << script.messages()[0].text.toStdString();
    EXPECT_EQ(count(), 1);
}

TEST_P(HandOver, LossesListWithoutLossesSaysSo)
{
    start();
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().N23);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages().constFirst().text, u"Утрат не обнаружено"_s);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_P(HandOver, BackupAsksForTheFileAndReportsWhereItWent)
{
    start();
    const QString target = work.file(u"Копия_Тальвен.sql"_s);
    test::writeFile(target, "old contents");
    script.answerSaveFile(target);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().miBackup);

    ASSERT_EQ(script.saveRequests().size(), 1);
    const rt::Dialogs::SaveFileRequest& r = script.saveRequests().constFirst();
    EXPECT_EQ(r.title, u"Выберите папку для сохранения резервной копии"_s);
    EXPECT_EQ(r.filter, u"Файлы SQL|*.sql"_s);
    EXPECT_EQ(r.defaultSuffix, u"sql"_s);
    EXPECT_EQ(r.proposedName, u"Копия_Тальвен"_s);
    EXPECT_FALSE(r.confirmOverwrite) << "an existing file is replaced without a question";
    EXPECT_EQ(r.directory, TMainFrm::DocumentsFolder()) << "it starts in the user's documents";
    EXPECT_NE(r.directory, QDir::currentPath());

    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].caption, u"Резервная копия успешно создана"_s);
    EXPECT_EQ(script.messages()[0].text, u"Резервная копия данных сохранена в файле "_s + target);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Information);
    const QByteArray written = test::readFile(target);
    EXPECT_TRUE(written.startsWith("-- Talven data access version: 1.0\r\n"));
    EXPECT_TRUE(written.contains("\r\n-- Database: talvendata.sdb\r\n"));
    EXPECT_TRUE(written.contains("\r\nDELETE FROM organisations;\r\nINSERT INTO organisations VALUES (1, "));
    // Its checksum file beside it, naming it as it is called in its folder.
    EXPECT_EQ(test::readFile(target + u".sha256"_s),
              QCryptographicHash::hash(written, QCryptographicHash::Sha256).toHex() + "  "_ba +
                  QFile::encodeName(u"Копия_Тальвен.sql"_s) + "\n"_ba);
}

TEST_P(HandOver, BackupCancelledWritesNothing)
{
    start();
    script.answerSaveFile(QString());
    test::trigger(w().miBackup);
    EXPECT_TRUE(script.messages().isEmpty());
    EXPECT_EQ(QDir(work.path()).entryList({u"*.sql"_s}).size(), 0);
}

TEST_P(HandOver, FailedBackupShowsTheErrorAndNoSuccess)
{
    start();
    const QString blocker = work.file(u"not-a-folder"_s);
    test::writeFile(blocker, "a file where a folder should be");
    script.answerSaveFile(blocker + u"/copy.sql"_s);
    script.answerMessage(rt::MsgButton::Ok);
    test::trigger(w().miBackup);
    ASSERT_EQ(script.messages().size(), 1);
    EXPECT_EQ(script.messages()[0].icon, rt::MsgIcon::Error)
        << "the general error display, not the success box";
    EXPECT_EQ(script.messages()[0].caption, u"Тальвен"_s);
}

} // namespace

TALVEN_ON_BOTH_ENGINES(HandOver);
