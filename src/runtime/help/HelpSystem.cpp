#include "runtime/help/HelpSystem.h"

#include "runtime/ui/HelpContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace rt {

namespace {

class Manager;

struct State {
    QString helpFile;
    QPointer<QWidget> owner;
    std::vector<std::pair<HelpViewer*, std::unique_ptr<Manager>>> viewers;
    int nextId = 1;
    bool f1Installed = false;
};

State& state()
{
    static State s;
    return s;
}

class Manager final : public HelpManager {
public:
    explicit Manager(int id) : id_(id) {}
    QString currentHelpFile() const override { return state().helpFile; }
    QWidget* helpOwner() const override { return state().owner; }
    void release(int viewerId) override
    {
        auto& v = state().viewers;
        // The manager may be the one released: it is destroyed last.
        auto it = std::find_if(v.begin(), v.end(), [viewerId](auto& p) { return p.second->id_ == viewerId; });
        if (it != v.end()) {
            std::unique_ptr<Manager> self = std::move(it->second);
            v.erase(it);
        }
    }

private:
    int id_;
};

// Runs a request for the owner, with the current file set for the viewers.
template <typename F> bool request(QWidget* owner, F&& ask)
{
    state().owner = owner;
    // A copy: a viewer may release itself while it answers.
    std::vector<HelpViewer*> viewers;
    for (auto& p : state().viewers)
        viewers.push_back(p.first);
    for (HelpViewer* v : viewers)
        if (ask(v))
            return true;
    return false;
}

// F1 on a widget with no shortcut of its own for it.
class F1Filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        HelpSystem::f1Help(widget);
        return true;
    }
};

} // namespace

void HelpSystem::setHelpFile(const QString& path)
{
    state().helpFile = path;
}

QString HelpSystem::helpFile()
{
    return state().helpFile;
}

HelpManager* HelpSystem::registerViewer(HelpViewer* viewer)
{
    const int id = state().nextId++;
    auto manager = std::make_unique<Manager>(id);
    HelpManager* result = manager.get();
    state().viewers.emplace_back(viewer, std::move(manager));
    viewer->notifyId(id);
    return result;
}

int HelpSystem::viewerCount()
{
    return int(state().viewers.size());
}

bool HelpSystem::contextHelp(QWidget* owner, int context)
{
    if (context == 0)
        return false;
    return request(owner, [context](HelpViewer* v) {
        const QString file = state().helpFile;
        if (!v->understandsContext(context, file))
            return false;
        v->displayHelpByContext(context, file);
        return true;
    });
}

bool HelpSystem::keywordHelp(QWidget* owner, const QString& keyword)
{
    return request(owner, [&keyword](HelpViewer* v) {
        if (v->understandsKeyword(keyword) == 0)
            return false;
        v->showHelp(keyword);
        return true;
    });
}

bool HelpSystem::topicHelp(QWidget* owner, const QString& topic)
{
    return request(owner, [&topic](HelpViewer* v) {
        if (!v->understandsTopic(topic))
            return false;
        v->displayTopic(topic);
        return true;
    });
}

bool HelpSystem::showTableOfContents(QWidget* owner)
{
    return request(owner, [](HelpViewer* v) {
        if (!v->canShowTableOfContents())
            return false;
        v->showTableOfContents();
        return true;
    });
}

bool HelpSystem::f1Help(QWidget* focus)
{
    if (!focus)
        return false;
    // In an open menu the item under the cursor speaks first.
    if (auto* menu = qobject_cast<QMenu*>(focus); menu && menu->activeAction())
        if (const int c = helpContextOf(menu->activeAction()))
            return contextHelp(focus->window(), c);
    // On the tabs of a tab control, the page in front speaks for them.
    const QWidget* source = focus;
    if (auto* bar = qobject_cast<QTabBar*>(focus))
        if (auto* tabs = qobject_cast<QTabWidget*>(bar->parentWidget()); tabs && tabs->currentWidget())
            source = tabs->currentWidget();
    return contextHelp(focus->window(), windowHelpContextOf(source));
}

void HelpSystem::installF1(QApplication* app)
{
    if (state().f1Installed || !app)
        return;
    state().f1Installed = true;
    app->installEventFilter(new F1Filter(app));
}

void HelpSystem::shutDown()
{
    std::vector<HelpViewer*> viewers;
    for (auto& p : state().viewers)
        viewers.push_back(p.first);
    for (HelpViewer* v : viewers)
        v->shutDown();
    state().viewers.clear();
    state().owner = nullptr;
}

} // namespace rt
