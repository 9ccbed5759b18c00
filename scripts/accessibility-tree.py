#!/usr/bin/python3
"""Prints the accessibility tree of a running application, as a screen reader
sees it through the desktop's accessibility bus (AT-SPI): one line per
object, indented by depth, with its role, its name and the label it is
labelled by.

    accessibility-tree.py [APPLICATION-NAME] [--open COMMAND]... [--missing]

APPLICATION-NAME defaults to "talven". The main window is read, then, for
each --open, the window the command opens (the command given through the bus
as a screen reader gives it; the window is closed again with its cancelling
button). A command is "Menu/Item" of the main menu or "List/Item" of the
popup menu of a list of the main window, e.g. "Список организаций/Карточка".

With --missing only the faults are printed, and the exit status is 1 when
there are any:
  - a control a user acts on (button, edit box, drop-down, list, tree,
    table, menu item, ...) with neither a name nor a label;
  - a push button without a name (the frame around a button labels it, but
    does not say what it does);
  - a drop-down named by one of its items: its current value stands where
    its label should;
  - two controls of one window with the same name that are on the screen
    together (on the same tab page, or one of them outside the tabs).
Without --open, --missing reads the main window, the card ("Список
организаций/Карточка") and the supervisors, parameters, charts and About
windows.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))

import pyatspi  # noqa: E402

import accessibility_bus as bus  # noqa: E402

ACTED_ON = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text",
    "entry", "password text", "spin button", "list", "tree", "tree table", "table",
    "menu item", "check menu item", "slider", "page tab",
}
# Names that need not differ from the rest of their window: a menu's items
# are read in their menu, a tab by its tab bar.
NOT_COMPARED = {"menu item", "check menu item", "page tab"}
# What --missing reads besides the main window when no --open is given: the
# card and the windows of the menus.
DEFAULT_WINDOWS = (
    "Список организаций/Карточка",
    "Настройка/Кураторы",
    "Настройка/Параметры",
    "Отчеты/Диаграммы",
    "Справка/О программе",
)


class Row:
    def __init__(self, depth, role, name, label, where, scope, items, part=False):
        self.part = part  # a part of the control above it (a drop-down's list)
        self.depth = depth
        self.role = role
        self.name = name
        self.label = label
        self.where = where  # the names of the window and of the named panels around it
        self.scope = scope  # the tab pages it stands on: ((pane, page), ...)
        self.items = items  # a drop-down's items


def labels_of(node):
    names = []
    try:
        for relation in node.getRelationSet():
            if relation.getRelationType() != pyatspi.RELATION_LABELLED_BY:
                continue
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                if target is not None and target.name:
                    names.append(target.name)
    except Exception:
        pass
    return ", ".join(names)


def items_of(combo):
    for child in bus.children(combo):
        if bus.role(child) == "list":
            return {bus.name(item) for item in bus.children(child)[:500]}
    return set()


class Walk:
    def __init__(self):
        self.rows = []
        self.panes = 0

    def node(self, node, depth, where=(), scope=(), parent_role=""):
        role = bus.role(node)
        name = bus.name(node)
        if not role:  # an object that went away while we looked
            return
        shown_name = name
        # A drop-down's list and edit are parts of the drop-down, which carries the name.
        part = parent_role == "combo box" and role in ("list", "text")
        if part and role == "list":
            shown_name = name or "(the drop-down's items)"
        items = items_of(node) if role == "combo box" else set()
        self.rows.append(Row(depth, role, shown_name, labels_of(node), where, scope, items, part))
        kids = bus.children(node)
        # The rows and cells of a list are its content, not controls: not listed.
        if role in ("table", "tree table", "tree", "list") and kids:
            self.rows.append(Row(depth + 1, "(%d items)" % len(kids), "", "", where, scope, set()))
            return
        if name and role in ("frame", "dialog", "window", "panel"):
            where = where + (name,)
        pane = None
        if role == "layered pane":
            self.panes += 1
            pane = self.panes
        for i, child in enumerate(kids):
            self.node(child, depth + 1, where, scope + ((pane, i),) if pane else scope, role)


def overlapping(a, b):
    """Whether two controls are on the screen together: the tab pages of one
    are those of the other, or a part of them."""
    n = min(len(a), len(b))
    return a[:n] == b[:n]


def faults(rows):
    found = []
    for row in rows:
        if row.role not in ACTED_ON or row.part:
            continue
        if row.role == "push button" and not row.name.strip():
            found.append((row, "no name"))
        elif not row.name.strip() and not row.label:
            found.append((row, "no name, no label"))
        if row.role == "combo box" and row.name and row.name in row.items:
            found.append((row, "named by its current item"))
    by_name = {}
    for row in rows:
        compared = row.role in ACTED_ON and row.role not in NOT_COMPARED and not row.part
        if compared and row.name.strip() and row.where:
            by_name.setdefault((row.where[0], row.name), []).append(row)
    for same in by_name.values():
        for row in same:
            if any(other is not row and overlapping(row.scope, other.scope) for other in same):
                found.append((row, "the same name as another control beside it"))
    return found


def read_windows(app, commands):
    walk = Walk()
    walk.node(bus.main_window(app), 1)
    for path in commands:
        window, seconds, error = bus.open_window(app, path)
        if error or seconds > 1.0:
            print("%s: the bus waited %.1f s for the answer%s" % (path, seconds, ": " + error if error else ""),
                  file=sys.stderr)
        walk.node(window, 1)
        bus.close_window(app, window)
    return walk.rows


def main():
    args = sys.argv[1:]
    missing_only = "--missing" in args
    commands = []
    positional = []
    i = 0
    while i < len(args):
        if args[i] == "--open" and i + 1 < len(args):
            commands.append(args[i + 1])
            i += 2
            continue
        if not args[i].startswith("--"):
            positional.append(args[i])
        i += 1
    wanted = positional[0] if positional else "talven"
    if missing_only and not commands:
        commands = list(DEFAULT_WINDOWS)
    try:
        app = bus.application(wanted)
        rows = read_windows(app, commands)
    except bus.BusError as error:
        print(error, file=sys.stderr)
        return 2
    if missing_only:
        bad = faults(rows)
        for row, what in bad:
            print("%s / %s: %s: %s" % (" / ".join(row.where), row.role, row.name or "(no name)", what))
        return 1 if bad else 0
    print("application: %s" % wanted)
    for row in rows:
        line = "  " * row.depth + row.role
        if row.name:
            line += ": " + row.name
        if row.label:
            line += "  [label: %s]" % row.label
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
