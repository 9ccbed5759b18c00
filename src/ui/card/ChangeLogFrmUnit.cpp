#include "ui/card/ChangeLogFrmUnit.h"

#include "data/DBModUnit.h"
#include "reports/DBMod.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/HelpContext.h"
#include "runtime/ui/ProgressDisplay.h"
#include "ui/card/DialogFont.h"
#include "ui/common/Command.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// The earliest date of the date edits stands for "no limit".
const QDate NoDate(2000, 1, 1);

// A logged value of the entry's field as the card shows it, on one line.
QString oneLine(const data::ChangeEntry& entry, const QVariant& logged)
{
    QString text = data::displayedValue(entry.table, entry.field, logged);
    text.replace(u"\r\n"_s, u" ↵ "_s).replace(u'\n', u" ↵ "_s);
    return text;
}

} // namespace

void ChangeLogModel::setEntries(QList<data::ChangeEntry> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int ChangeLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

int ChangeLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChangeLogModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const data::ChangeEntry& e = entries_[index.row()];
    if (role == Qt::ToolTipRole && (index.column() == Old || index.column() == New))
        return data::displayedValue(e.table, e.field, index.column() == Old ? e.oldValue : e.newValue);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case When: {
        // Stored as yyyy-MM-dd HH:mm:ss, shown in the program's date format.
        const QDateTime when = QDateTime::fromString(e.when, u"yyyy-MM-dd HH:mm:ss"_s);
        return when.isValid() ? when.toString(u"dd.MM.yyyy HH:mm:ss"_s) : e.when;
    }
    case User:
        return e.role.isEmpty() ? e.user : e.user + u" ("_s + e.role + u')';
    case Code:
        return e.orgCode;
    case Organisation:
        return e.orgName;
    case Section:
        return data::tableTitle(e.table);
    case Action:
        return e.kind == data::ChangeKind::Insert   ? u"добавление"_s
               : e.kind == data::ChangeKind::Delete ? u"удаление"_s
                                                    : u"изменение"_s;
    case Field:
        return e.label;
    case Old:
        return oneLine(e, e.oldValue);
    case New:
        return oneLine(e, e.newValue);
    default:
        return {};
    }
}

QVariant ChangeLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char16_t* const titles[] = {u"Дата и время", u"Пользователь", u"Код",
                                             u"Организация",  u"Раздел",       u"Действие",
                                             u"Поле",         u"Было",         u"Стало"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(titles[section]) : QVariant();
}

TChangeLogFrm::TChangeLogFrm(QWidget* parent, const QVariant& orgId, const QString& orgTitle)
    : QDialog(parent), orgId_(orgId)
{
    setObjectName(u"ChangeLogFrm"_s);
    setWindowTitle(orgId.isValid() ? u"Журнал изменений: "_s + orgTitle : u"Журнал изменений"_s);
    setFont(DialogFont());
    setModal(true);
    rt::setHelpContext(this, 1220);
    if (parent)
        setFont(parent->font());
    createControls();
    resize(1000, 520);

    ui::connectCommand(cbField, &QComboBox::activated, this, &TChangeLogFrm::Reload);
    ui::connectCommand(dtFrom, &QDateEdit::dateChanged, this, &TChangeLogFrm::Reload);
    ui::connectCommand(dtTo, &QDateEdit::dateChanged, this, &TChangeLogFrm::Reload);
    ui::connectModalCommand(btnRevert, &QPushButton::clicked, this, &TChangeLogFrm::btnRevertClick);
    if (btnRestore)
        ui::connectModalCommand(btnRestore, &QPushButton::clicked, this, &TChangeLogFrm::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(grEntries->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateButtons(); });

    fillFields();
    Reload();
}

TChangeLogFrm::~TChangeLogFrm() = default;

void TChangeLogFrm::createControls()
{
    auto* filters = new QHBoxLayout;
    auto* lblField = new QLabel(u"Поле"_s, this);
    cbField = new QComboBox(this);
    cbField->setObjectName(u"cbField"_s);
    cbField->setMinimumContentsLength(30);
    cbField->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* lblFrom = new QLabel(u"С"_s, this);
    auto* lblTo = new QLabel(u"по"_s, this);
    for (QDateEdit** edit : {&dtFrom, &dtTo}) {
        *edit = new QDateEdit(this);
        (*edit)->setCalendarPopup(true);
        (*edit)->setMinimumDate(NoDate);
        (*edit)->setSpecialValueText(u"—"_s);
        (*edit)->setDate(NoDate);
        (*edit)->setDisplayFormat(u"dd.MM.yyyy"_s);
    }
    dtFrom->setObjectName(u"dtFrom"_s);
    dtTo->setObjectName(u"dtTo"_s);
    rt::nameByLabel(lblField, cbField);
    rt::nameByLabel(lblFrom, dtFrom);
    rt::nameByLabel(lblTo, dtTo);
    dtFrom->setAccessibleName(u"С даты"_s);
    dtTo->setAccessibleName(u"По дату"_s);
    filters->addWidget(lblField);
    filters->addWidget(cbField, 1);
    filters->addSpacing(12);
    filters->addWidget(lblFrom);
    filters->addWidget(dtFrom);
    filters->addWidget(lblTo);
    filters->addWidget(dtTo);

    model_ = new ChangeLogModel(this);
    grEntries = new QTableView(this);
    grEntries->setObjectName(u"grEntries"_s);
    grEntries->setAccessibleName(u"Записи журнала"_s);
    grEntries->setModel(model_);
    grEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    grEntries->setSelectionMode(QAbstractItemView::SingleSelection);
    grEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grEntries->setWordWrap(false);
    grEntries->verticalHeader()->setVisible(false);
    grEntries->verticalHeader()->setDefaultSectionSize(grEntries->fontMetrics().height() + 6);
    grEntries->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {120, 75, 55, 140, 115, 80, 150, 100, 100};
    for (int c = 0; c < ChangeLogModel::ColumnCount; ++c)
        grEntries->setColumnWidth(c, widths[c]);
    // One organisation's window names it in its caption.
    if (orgId_.isValid()) {
        grEntries->setColumnHidden(ChangeLogModel::Code, true);
        grEntries->setColumnHidden(ChangeLogModel::Organisation, true);
    }

    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    btnRevert = new QPushButton(u"Вернуть значение"_s, this);
    btnRevert->setObjectName(u"btnRevert"_s);
    if (!orgId_.isValid()) {
        btnRestore = new QPushButton(u"Восстановить организацию"_s, this);
        btnRestore->setObjectName(u"btnRestore"_s);
    }
    btnClose = new QPushButton(u"Закрыть"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblCount, 1);
    buttons->addWidget(btnRevert);
    if (btnRestore)
        buttons->addWidget(btnRestore);
    buttons->addWidget(btnClose);
    for (QPushButton* b : {btnRevert, btnRestore, btnClose})
        if (b)
            b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grEntries, 1);
    layout->addLayout(buttons);
}

void TChangeLogFrm::fillFields()
{
    const QString current = cbField->currentData().toString();
    cbField->clear();
    cbField->addItem(u"Все поля"_s);
    for (const data::LoggedField& f : data::loggedFields(DBMod->myServer, orgId_)) {
        // The same label in two lists is told apart by the list.
        const QString text =
            f.table == u"organisations" ? f.label : f.label + u" — "_s + data::tableTitle(f.table);
        cbField->addItem(text, QString(f.table + u'.' + f.field));
    }
    const int at = cbField->findData(current);
    cbField->setCurrentIndex(at < 0 ? 0 : at);
}

void TChangeLogFrm::Reload()
{
    rt::BusyCursor busy;
    data::ChangeFilter filter;
    filter.orgId = orgId_;
    const QString field = cbField->currentData().toString();
    if (!field.isEmpty()) {
        filter.table = field.section(u'.', 0, 0);
        filter.field = field.section(u'.', 1);
    }
    if (dtFrom->date() != NoDate)
        filter.from = dtFrom->date();
    if (dtTo->date() != NoDate)
        filter.to = dtTo->date();
    model_->setEntries(data::readChanges(DBMod->myServer, filter));
    deleted_.clear();
    if (btnRestore) {
        for (const data::DeletedOrganisation& d : data::deletedOrganisations(DBMod->myServer))
            deleted_.insert(d.orgId);
    }
    lblCount->setText(u"Записей: "_s + QString::number(model_->rowCount()));
    if (model_->rowCount() > 0)
        grEntries->selectRow(0);
    updateButtons();
}

const data::ChangeEntry* TChangeLogFrm::currentEntry() const
{
    const QModelIndex at = grEntries->currentIndex();
    return at.isValid() ? &model_->entry(at.row()) : nullptr;
}

void TChangeLogFrm::updateButtons()
{
    const data::ChangeEntry* e = currentEntry();
    const bool writable = !DBMod->ReadOnly;
    const bool orgGone = e && e->orgId.isValid() && deleted_.contains(rt::asInt(e->orgId));
    btnRevert->setEnabled(writable && e && !orgGone);
    if (btnRestore)
        btnRestore->setEnabled(writable && orgGone);
}

void TChangeLogFrm::btnRevertClick()
{
    const data::ChangeEntry* e = currentEntry();
    if (!e)
        return;
    const data::ChangeEntry entry = *e;
    const QString question =
        entry.kind == data::ChangeKind::Delete
            ? u"Восстановить удалённую запись (%1)?"_s.arg(data::tableTitle(entry.table))
            : u"Вернуть полю «%1» значение «%2»?"_s.arg(entry.label, oneLine(entry, entry.oldValue));
    if (rt::Dialogs::message(this, u"Журнал изменений"_s, question, rt::MsgIcon::Question,
                             rt::MsgButton::Yes | rt::MsgButton::No, 1220) != rt::MsgButton::Yes)
        return;
    DBMod->RevertChange(entry);
    fillFields();
    Reload();
}

void TChangeLogFrm::btnRestoreClick()
{
    const data::ChangeEntry* e = currentEntry();
    if (!e || !e->orgId.isValid())
        return;
    const qlonglong id = rt::asInt(e->orgId);
    const QString name = e->orgCode.isEmpty() ? e->orgName : e->orgCode + u' ' + e->orgName;
    if (rt::Dialogs::message(
            this, u"Журнал изменений"_s, u"Восстановить организацию «%1» со всеми её списками?"_s.arg(name),
            rt::MsgIcon::Question, rt::MsgButton::Yes | rt::MsgButton::No, 1220) != rt::MsgButton::Yes)
        return;
    DBMod->RestoreOrganisation(id);
    fillFields();
    Reload();
}
