"""The program as assistive technology reaches it through the desktop's
accessibility bus (AT-SPI): finding the application and its windows, giving
a command of a menu or of a list's popup menu, timing how long the bus takes
to answer, and closing a window again. Used by scripts/accessibility-tree.py
and by the tests that drive the program on the bus.

A command is named by a path: "Список/Новая организация ..." is an item of
the main menu; "Список организаций/Карточка" is an item of the popup menu of
the list (table or tree) with that name in the main window.
"""
import time

import pyatspi
from gi.repository import GLib

# Buttons that close a window without changing anything, in the order tried.
CLOSING_BUTTONS = ("Отменить", "Отмена", "Закрыть", "ОК", "OK")
# Keys pressed through the bus (X key symbols).
KEY_DOWN = 0xFF54


class BusError(Exception):
    pass


def wait_for(predicate, timeout, what):
    """Polls predicate until it returns something true; raises BusError after timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = predicate()
        except GLib.Error:
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise BusError("no %s after %.0f s" % (what, timeout))
        pump(0.05)


def pump(seconds):
    """Lets the bus deliver its events for a while (the listeners run here)."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def children(node):
    try:
        count = node.childCount
    except GLib.Error:
        return []
    result = []
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except GLib.Error:
            continue
        if child is not None:
            result.append(child)
    return result


def role(node):
    try:
        return node.getRoleName()
    except GLib.Error:
        return ""


def name(node):
    try:
        return node.name or ""
    except GLib.Error:
        return ""


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except GLib.Error:
        return False


def application(wanted="talven", timeout=30.0):
    """The application once its main window is on the bus with its menu bar."""
    desktop = pyatspi.Registry.getDesktop(0)

    def ready():
        for app in children(desktop):
            if name(app) == wanted and any(find(w, "menu bar") for w in windows(app)):
                return app
        return None

    try:
        return wait_for(ready, timeout, "application %r with a main window on the bus" % wanted)
    except BusError:
        names = ", ".join(sorted(name(a) for a in children(desktop)))
        raise BusError("no application %r on the accessibility bus (there are: %s)" % (wanted, names or "none"))


def windows(app):
    return [w for w in children(app) if role(w) in ("frame", "dialog", "window", "alert")]


def find(node, wanted_role=None, wanted_name=None, skip_contents=True):
    """The first object below node (depth first) with the role and name given."""
    for child in children(node):
        if (wanted_role is None or role(child) == wanted_role) and (
            wanted_name is None or name(child) == wanted_name
        ):
            return child
        # The rows and cells of a list are its content: not searched.
        if skip_contents and role(child) in ("table", "tree table", "tree", "list"):
            continue
        found = find(child, wanted_role, wanted_name, skip_contents)
        if found is not None:
            return found
    return None


def main_window(app):
    for window in windows(app):
        if find(window, "menu bar") is not None:
            return window
    raise BusError("the main window has no menu bar on the bus")


def action_index(node, names=("Press", "press", "Click", "click", "activate")):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in names:
            return action, i
    raise BusError("%s %r has no press action" % (role(node), name(node)))


def press_timed(node):
    """Presses a button or menu item through the bus. Returns the seconds the
    bus took to answer and, when no answer came in the bus's time-out, what
    the bus said instead (else None)."""
    action, index = action_index(node)
    start = time.monotonic()
    try:
        action.doAction(index)
    except GLib.Error as error:
        return time.monotonic() - start, error.message
    return time.monotonic() - start, None


def press(node):
    """Presses a button or menu item through the bus; returns the seconds the bus took to answer."""
    seconds, error = press_timed(node)
    if error:
        raise BusError("pressing %s %r got no answer in %.1f s (%s)" % (role(node), name(node), seconds, error))
    return seconds


def menu_item(app, path):
    """The item of the main menu given as "Menu/Item"."""
    menu_name, item_name = path.split("/", 1)
    bar = find(main_window(app), "menu bar")
    top = next((m for m in children(bar) if name(m) == menu_name), None)
    if top is None:
        raise BusError("no menu %r in the menu bar" % menu_name)
    item = find(top, "menu item", item_name)
    if item is None:
        raise BusError("no item %r in the menu %r" % (item_name, menu_name))
    return item


class FocusWatch:
    """The objects that take the focus, as the bus reports them."""

    def __init__(self):
        self.focused = []
        pyatspi.Registry.registerEventListener(self._on_focus, "object:state-changed:focused")

    def _on_focus(self, event):
        if event.detail1:
            self.focused.append(event.source)

    def close(self):
        pyatspi.Registry.deregisterEventListener(self._on_focus, "object:state-changed:focused")


def popup_item(app, path, timeout=10.0):
    """The item of a list's popup menu given as "List/Item": the popup is
    opened with the right button over the list, the first item gets the
    focus (Down), and the item is found beside it."""
    control_name, item_name = path.split("/", 1)
    control = find(main_window(app), None, control_name)
    if control is None or role(control) not in ("table", "tree table", "tree", "list"):
        raise BusError("no list %r in the main window" % control_name)
    box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = box.x + min(box.width // 2, 150), box.y + min(box.height // 2, 60)
    watch = FocusWatch()
    try:
        pyatspi.Registry.generateMouseEvent(x, y, "b1c")
        pump(0.2)
        pyatspi.Registry.generateMouseEvent(x, y, "b3c")
        pump(0.3)
        pyatspi.Registry.generateKeyboardEvent(KEY_DOWN, None, pyatspi.KEY_SYM)

        def first_item():
            for item in watch.focused:
                if role(item) == "menu item":
                    return item
            return None

        first = wait_for(first_item, timeout, "item of the popup menu of %r" % control_name)
    finally:
        watch.close()
    menu = first.parent
    item = next((i for i in children(menu) if role(i) == "menu item" and name(i) == item_name), None)
    if item is None:
        raise BusError("no item %r in the popup menu of %r" % (item_name, control_name))
    return item


def command(app, path):
    """The menu item named by path: of the main menu, or of a list's popup menu."""
    first = path.split("/", 1)[0]
    bar = find(main_window(app), "menu bar")
    if any(name(m) == first for m in children(bar)):
        return menu_item(app, path)
    return popup_item(app, path)


def window_names(app):
    """The names of the windows on the screen (a closed window stays on the bus, hidden)."""
    return [name(w) for w in windows(app) if showing(w)]


def wait_new_window(app, before, timeout=15.0):
    """The window that is on the screen now and was not before (a list of names)."""

    def new_window():
        for window in windows(app):
            if name(window) not in before and showing(window):
                return window
        return None

    return wait_for(new_window, timeout, "new window")


def close_window(app, window, timeout=15.0):
    """Closes a window with its first closing button; returns the seconds the bus took to answer."""
    title = name(window)
    for caption in CLOSING_BUTTONS:
        button = find(window, "push button", caption)
        if button is not None and showing(button):
            seconds = press(button)
            wait_for(lambda: title not in window_names(app), timeout, "closing of %r" % title)
            return seconds
    raise BusError("window %r has none of the buttons %s" % (title, ", ".join(CLOSING_BUTTONS)))


def open_window(app, path, timeout=15.0):
    """Gives the command named by path and waits for its window. Returns the
    window, the seconds the bus took to answer the press, and what the bus
    said when the answer did not come in its time-out (else None)."""
    item = command(app, path)
    before = window_names(app)
    seconds, error = press_timed(item)
    return wait_new_window(app, before, timeout), seconds, error
