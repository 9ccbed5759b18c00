#include "ui/main/SPHTMLHelp.h"

#include "runtime/help/HtmlHelp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;
using rt::help::HelpCommand;
using rt::help::htmlHelp;

TSPHelpViewer* SPHelpViewer = nullptr;

QString TSPHelpViewer::viewerName() const
{
    return u"HtmlHelp"_s;
}

int TSPHelpViewer::understandsKeyword(const QString&)
{
    return 1;
}

QStringList TSPHelpViewer::helpStrings(const QString& keyword)
{
    return {u"HtmlHelp: "_s + keyword};
}

bool TSPHelpViewer::canShowTableOfContents()
{
    return true;
}

namespace {
QWidget* owner(const rt::HelpManager* manager)
{
    return manager ? manager->helpOwner() : nullptr;
}
} // namespace

void TSPHelpViewer::showTableOfContents()
{
    if (const QString f = HelpFile({}); !f.isEmpty())
        htmlHelp(owner(HelpManager), f, HelpCommand::DisplayToc, 0);
}

void TSPHelpViewer::showHelp(const QString& keyword)
{
    if (const QString f = HelpFile({}); !f.isEmpty())
        htmlHelp(owner(HelpManager), f, HelpCommand::DisplayIndex, keyword);
}

void TSPHelpViewer::notifyId(int viewerId)
{
    ViewerID = viewerId;
}

bool TSPHelpViewer::understandsTopic(const QString&)
{
    return true;
}

void TSPHelpViewer::displayTopic(const QString& topic)
{
    if (const QString f = HelpFile({}); !f.isEmpty())
        htmlHelp(owner(HelpManager), f + u" ::/"_s + topic, HelpCommand::DisplayTopic, 0);
}

bool TSPHelpViewer::understandsContext(int, const QString&)
{
    return true;
}

void TSPHelpViewer::displayHelpByContext(int context, const QString& helpFile)
{
    if (const QString f = HelpFile(helpFile); !f.isEmpty())
        htmlHelp(owner(HelpManager), f, HelpCommand::HelpContext, context);
}

void TSPHelpViewer::softShutDown()
{
    htmlHelp(nullptr, {}, HelpCommand::CloseAll, 0);
}

void TSPHelpViewer::shutDown()
{
    softShutDown();
    HelpManager = nullptr;
}

QString TSPHelpViewer::HelpFile(const QString& name) const
{
    QString result = !name.isEmpty() || !HelpManager ? name : HelpManager->currentHelpFile();
    if (result.isEmpty())
        result = rt::HelpSystem::helpFile();
    if (result.isEmpty() || !QFileInfo(result).isFile())
        return {};
    return result;
}

void SPHTMLHelpStartUp()
{
    if (SPHelpViewer)
        return;
    SPHelpViewer = new TSPHelpViewer;
    SPHelpViewer->HelpManager = rt::HelpSystem::registerViewer(SPHelpViewer);
    rt::HelpSystem::installF1(qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void SPHTMLHelpShutDown()
{
    if (!SPHelpViewer)
        return;
    if (SPHelpViewer->HelpManager) {
        htmlHelp(nullptr, {}, HelpCommand::CloseAll, 0);
        SPHelpViewer->HelpManager->release(SPHelpViewer->ViewerID);
        SPHelpViewer->HelpManager = nullptr;
    }
    delete SPHelpViewer;
    SPHelpViewer = nullptr;
}

QString ProgramHelpFile(const QString& programPath)
{
    const QFileInfo info(programPath);
    QString name = info.fileName();
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    const QString beside = info.dir().filePath(name + u".chm"_s);
    if (QFileInfo::exists(beside))
        return beside;
    // An installed program, or an unpacked copy of the package: bin/ and share/talven/.
    const QString installed = QDir::cleanPath(info.dir().filePath(u"../share/talven/"_s + name + u".chm"_s));
    return QFileInfo::exists(installed) ? installed : beside;
}
