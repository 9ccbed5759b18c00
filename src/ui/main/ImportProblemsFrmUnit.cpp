#include "ui/main/ImportProblemsFrmUnit.h"

#include "runtime/core/Error.h"
#include "runtime/ui/Accessible.h"
#include "runtime/ui/Dialogs.h"
#include "runtime/ui/HelpContext.h"
#include "ui/card/DialogFont.h"
#include "ui/common/Command.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TImportProblemsFrm::TImportProblemsFrm(const QStringList& problems, QWidget* parent)
    : QDialog(parent), problems_(problems)
{
    setObjectName(u"ImportProblemsFrm"_s);
    setWindowTitle(u"Получить данные"_s);
    setFont(DialogFont());
    rt::setHelpContext(this, 1300);
    resize(640, 420);

    lblProblems = new QLabel(u"Данные не получены: в файле есть данные, которые нельзя принять (%1). "
                             u"Исправьте их и получите данные "
                             u"снова."_s.arg(problems.size()),
                             this);
    lblProblems->setWordWrap(true);
    memProblems = new QPlainTextEdit(this);
    memProblems->setObjectName(u"memProblems"_s);
    memProblems->setReadOnly(true);
    memProblems->setPlainText(problems.join(u'\n'));
    rt::nameByLabel(lblProblems, memProblems);
    btnSave = new QPushButton(u"Сохранить в файл..."_s, this);
    btnSave->setObjectName(u"btnSave"_s);
    btnClose = new QPushButton(u"Закрыть"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    btnClose->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblProblems);
    layout->addWidget(memProblems, 1);
    layout->addLayout(buttons);

    ui::connectModalCommand(btnSave, &QPushButton::clicked, this, &TImportProblemsFrm::btnSaveClick);
    ui::connectCommand(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TImportProblemsFrm::btnSaveClick()
{
    rt::Dialogs::SaveFileRequest request;
    request.title = u"Сохранить список строк"_s;
    request.filter = u"Текстовые файлы|*.txt"_s;
    request.defaultSuffix = u"txt"_s;
    request.proposedName = u"Строки_с_ошибками"_s;
    request.directory = QDir::homePath();
    request.helpContext = 1300;
    const QString path = rt::Dialogs::saveFileName(this, request);
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray text = (problems_.join(u'\n') + u'\n').toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw rt::IoError(
            u"Не удалось записать файл %1: %2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
}
