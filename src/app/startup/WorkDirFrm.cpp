#include "app/startup/WorkDirFrm.h"

#include "app/startup/WorkDirChoice.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/ProgressDisplay.h"
#include "ui/common/Command.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCaption = u"Тальвен"_s;

// "~" and "~/..." as a shell would read them.
QString expandHome(const QString& text)
{
    if (text == u"~")
        return QDir::homePath();
    if (text.startsWith(u"~/"))
        return QDir::homePath() + text.mid(1);
    return text;
}

} // namespace

TWorkDirFrm::TWorkDirFrm(const QString& notice, const QString& proposed, QString adminTool, QWidget* parent)
    : QDialog(parent), adminTool_(std::move(adminTool))
{
    setObjectName(u"WorkDirFrm"_s);
    setWindowTitle(u"Рабочая папка реестра"_s);
    setModal(true);

    lblNotice = new QLabel(notice, this);
    lblNotice->setObjectName(u"lblNotice"_s);
    lblNotice->setWordWrap(true);
    lblFolder = new QLabel(u"Папка:"_s, this);
    lblFolder->setObjectName(u"lblFolder"_s);
    edFolder = new QLineEdit(QDir::toNativeSeparators(proposed), this);
    edFolder->setObjectName(u"edFolder"_s);
    edFolder->setMinimumWidth(320);
    rt::nameByLabel(lblFolder, edFolder);
    btnBrowse = new QPushButton(u"Обзор..."_s, this);
    btnBrowse->setObjectName(u"btnBrowse"_s);
    btnOpen = new QPushButton(u"Открыть"_s, this);
    btnOpen->setObjectName(u"btnOpen"_s);
    btnOpen->setDefault(true);
    btnExit = new QPushButton(u"Выход"_s, this);
    btnExit->setObjectName(u"btnExit"_s);

    auto* folder = new QHBoxLayout;
    folder->addWidget(lblFolder);
    folder->addWidget(edFolder, 1);
    folder->addWidget(btnBrowse);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNotice);
    layout->addLayout(folder);
    layout->addLayout(buttons);

    ui::connectCommand(btnBrowse, &QPushButton::clicked, this, &TWorkDirFrm::btnBrowseClick);
    ui::connectCommand(btnOpen, &QPushButton::clicked, this, &TWorkDirFrm::btnOpenClick);
    ui::connectCommand(btnExit, &QPushButton::clicked, this, [this] { reject(); });
}

void TWorkDirFrm::btnBrowseClick()
{
    const QString start = expandHome(edFolder->text().trimmed());
    const QString dir = rt::Dialogs::existingFolder(this, u"Папка реестра"_s,
                                                    QFileInfo(start).isDir() ? start : QDir::homePath());
    if (!dir.isEmpty())
        edFolder->setText(QDir::toNativeSeparators(dir));
}

void TWorkDirFrm::btnOpenClick()
{
    const QString typed = expandHome(edFolder->text().trimmed());
    if (typed.isEmpty()) {
        rt::Dialogs::message(this, kCaption, u"Укажите папку реестра."_s, rt::MsgIcon::Warning);
        return;
    }
    const QString dir = QDir(typed).absolutePath();
    if (!app::holdsRegister(dir)) {
        const QString question = u"В папке «%1» нет реестра. Создать в ней новый пустой реестр?"_s.arg(
            QDir::toNativeSeparators(dir));
        if (rt::Dialogs::message(this, kCaption, question, rt::MsgIcon::Question,
                                 rt::MsgButton::Yes | rt::MsgButton::No) != rt::MsgButton::Yes)
            return;
        const rt::BusyCursor busy;
        app::createWorkDir(dir, adminTool_);
    }
    chosen_ = dir;
    accept();
}
