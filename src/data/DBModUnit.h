#pragma once

#include "runtime/core/Error.h"
#include "runtime/db/Dataset.h"
#include "runtime/dump/SqlDumpWriter.h"
#include "runtime/sqlite/Sqlite.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace data {
class ChangeLog;
class NameFoldKeeper;
struct ChangeEntry;
} // namespace data
namespace rt {
class IniFile;
class Progress;
} // namespace rt
// A command that would need a number the register cannot hold (a 256th
// branch code, an organisation number past 65535). Nothing is stored; the
// window shows it as a warning.
class LimitError : public rt::Error {
public:
    using rt::Error::Error;
};

// The SQL dump component of the backup copy, over the data module's
// connection: the whole database as a script of DELETE and INSERT statements.
class TDumpComponent {
public:
    explicit TDumpComponent(rt::Connection& connection) : connection_(connection) {}
    // Writes the script and its checksum file (FILE.sha256); an existing file
    // is replaced only by a complete one.
    // progress, when given, is told the count of rows written.
    void WriteBackup(const QString& fileName, rt::Progress* progress = nullptr);
    // The script's header names the program's data-access layer (its name and
    // version), and its checksum file is written beside it; talven-admin's
    // backup writes the same.
    static rt::SqlDumpWriter::Options ScriptOptions();

private:
    rt::Connection& connection_;
};

// The data module's data part: the one owner of the database connection, the
// settings file and one dataset per table, with the look-ups, the branch and
// numbering operations, the detail-list commands and the record rules. Every
// window reads and edits the register through its datasets and data sources.
// The reports layer completes it with the report operations: the program's
// data module is TDBMod (reports/DBMod.h), reached through DBMod.
class TDBModData : public QObject {
    Q_OBJECT
public:
    // Runs DataModuleCreate: settings file, connection, my_lower, default
    // profile. askPassword asks for the password of a database server that
    // wants one libpq's own files do not give; without it such a server
    // cannot be reached.
    explicit TDBModData(QObject* parent = nullptr, rt::Connection::PasswordFunction askPassword = {});
    ~TDBModData() override;

    rt::Connection myServer;
    TDumpComponent myTalven{myServer};

    rt::Dataset* myOrgs = nullptr;
    rt::DataSource* srcOrgs = nullptr;
    rt::Dataset* myDocs = nullptr;
    rt::DataSource* srcDocs = nullptr;
    rt::Dataset* myVisors = nullptr;
    rt::DataSource* srcVisors = nullptr;
    rt::Dataset* myBranch = nullptr;
    rt::DataSource* srcBranch = nullptr;
    rt::Dataset* myNames = nullptr;
    rt::DataSource* srcNames = nullptr;
    rt::Dataset* myChecks = nullptr;
    rt::DataSource* srcChecks = nullptr;
    rt::Dataset* myLosses = nullptr;
    rt::DataSource* srcLosses = nullptr;
    rt::Dataset* mySeminars = nullptr;
    rt::DataSource* srcSeminars = nullptr;

    quint8 DefaultProfile = 2;
    bool ConnectFailed = false;
    // Why a database server named in talven.ini could not be reached (the
    // server named without its password), empty for a file.
    QString ConnectProblem;
    // The register opened but cannot be written: the file or its folder is
    // not writable (or OpenReadOnly is set). The windows then offer no
    // command that writes.
    bool ReadOnly = false;
    // Why the register opened read-only when the file is not the cause (empty
    // otherwise): a fault of the register that every write would meet.
    QString ReadOnlyReason;
    // The register has the change log's table: every row the data module
    // stores or deletes is logged (data/ChangeLog.h).
    bool HasChangeLog = false;
    // The register keeps the folded names (data/NameFolds.h): the data module
    // keeps them up to date with every name it stores, and the name search
    // reads them.
    bool HasNameFolds = false;
    // The name search's condition for a typed text (data/NameRules.h).
    QString NameSearchCondition(const QString& text) const;

    // How long start-up waits after a failed open (tests shorten it).
    static int ConnectFailedDelayMs;
    // How long a statement waits in all for another program's lock (tests shorten it).
    static int BusyRetryMs;
    // The organisations list shows this many rows and the count before it
    // has read the rest (rt::Dataset::setFirstRows; tests lower it).
    static int FirstRows;
    // Opens the register read-only, as the engine does by itself with a file
    // the user may not write. Tests use it: file modes do not stop root.
    static bool OpenReadOnly;

    // Look-ups.
    QStringList GetVisorNames();
    int GetVisorId(const QString& name);
    bool LocateOrgByName(const QString& text);
    // How many organisations name this supervisor as theirs (kurator_id).
    int CountVisorOrgs(const QVariant& visorId);

    // Names (data/NameRules.h). An organisation whose current or former name
    // has the same data::nameKey as a given name.
    struct SameName {
        qlonglong id = 0;
        QString code;
        QString shortname;
        // The former name that matched; empty when the current one did.
        QString formerName;
    };
    // Up to limit organisations other than exceptId named as name, those
    // whose current name matches first. None for a name without a key.
    QList<SameName> FindSameNames(const QString& name, const QVariant& exceptId, int limit = 5);
    // The organisations named as name, for the list's row about to be
    // stored under it: a new row, or one stored under another name. None
    // when the row is stored under that name already.
    QList<SameName> SameNamesBeforePost(const QString& name);
    // The current organisation's former names that hold a word of the
    // searched text its current name lacks, each as "«name» (from – to)";
    // none when the current name holds every word.
    QStringList FormerNamesFound(const QString& searchText);

    // Branch classifier.
    QString GetBranchTitle(quint16 id);
    QString GetBranchCode(quint16 id);
    quint8 NextBranchCode(quint16 parent);
    quint16 AddBranch(const QString& title, quint16 parent);
    bool RenameBranch(quint16 id, const QString& title);
    // Renames only while the title is still the one read (expected): false
    // when the branch is gone; when another program renamed it meanwhile,
    // nothing is stored and the title stored now is in stored.
    enum class RenameResult { Renamed, Gone, RenamedMeanwhile };
    RenameResult RenameBranchFrom(quint16 id, const QString& expected, const QString& title, QString* stored);
    void DeleteBranch(quint16 id);
    QString GetSubBranchIds(quint16 id);

    // Numbering of organisations.
    void NewOrganisation(quint16 branch, quint16 subbranch, const QString& prefix);
    quint16 NextOrgNum(quint16 subbranch);
    // Reads the current organisation and its open detail lists afresh from
    // the register (another program may have changed them): false when it
    // is no longer stored.
    bool ReadOrgAfresh();
    // Deletes the current organisation together with its detail rows
    // (documents, losses, checks, seminars, renamings) in one transaction;
    // pending detail rows are dropped. A row not stored yet is only dropped.
    void DeleteOrganisation();
    // Deletes the organisation NewOrganisation appended, stored since, as
    // DeleteOrganisation does, and makes the organisation that was current
    // before it current again, as dropping the unstored row does.
    void DeleteNewOrganisation();

    // Detail lists of the card: each Add opens its dataset when closed and
    // appends a row of the current organisation; Post stores a pending row;
    // Delete deletes the current row (a new row is only dropped).
    void AddCheck();
    void PostCheck();
    void DeleteCheck();
    void AddSeminar();
    void PostSeminar();
    void DeleteSeminar();
    void AddRenaming();
    void PostRenaming();
    void DeleteRenaming();

    // Record rules.
    void myOrgsNewRecord();
    void myChecksAfterPost();
    // Before an organisation row is written, with the write lock held: a
    // number another program gave out meanwhile in the same sub-branch is
    // replaced by the next free one (the code follows it).
    void myOrgsBeforeWrite();
    // The current organisation for the user: its code and name.
    QString OrgSubject() const;

    // The change log (only with HasChangeLog). Putting a logged value back
    // and storing a deleted organisation again re-read the lists they touch;
    // both are refused (LimitError) while a row of the card is pending.
    data::ChangeLog& ChangeLog() { return *changeLog_; }
    void RevertChange(const data::ChangeEntry& entry);
    // Makes the restored organisation current.
    void RestoreOrganisation(qlonglong orgId);

private:
    rt::Connection::PasswordFunction AskPassword;

    void DataModuleCreate();
    rt::Dataset* makeDataset(const QString& sql, rt::DataSource*& source);
    void linkDetail(rt::Dataset* detail, const QString& title);
    void ensureOpen(rt::Dataset* ds);
    void addDetail(rt::Dataset* ds);
    static void postDetail(rt::Dataset* ds);
    QString rowKeyOf(const QString& table);

    void refuseWhilePending();
    void refreshDetails();
    void rereadAfterLogged(const QString& table, const QVariant& orgId);

    std::unique_ptr<data::ChangeLog> changeLog_;
    std::unique_ptr<data::NameFoldKeeper> nameFolds_;
    // The id of the organisation current when NewOrganisation appended a row
    // (invalid when there was none).
    QVariant orgBeforeNew_;
};

// The settings file talven.ini in the current directory.
extern rt::IniFile* SettingsFile;
// The calendar year at start-up; never refreshed while the program runs.
extern quint16 CurrentYear;

// Takes CurrentYear from the local date (before the first window exists).
void TakeCurrentYear();

// The lower case of a value as text, Cyrillic included; NULL gives "".
QString my_lower(const QVariant& value);
