#!/usr/bin/python3
"""Prints the accessibility tree of a running application, as a screen reader
sees it through the desktop's accessibility bus (AT-SPI): one line per
object, indented by depth, with its role, its name and the label it is
labelled by (a screen reader reads a drop-down by its label and its current
item: on this bus a drop-down's name is its current text).

    accessibility-tree.py [APPLICATION-NAME] [--missing]

APPLICATION-NAME defaults to "talven". With --missing only the controls a user
acts on (buttons, edit boxes, drop-downs, lists, trees, tables, menu items)
that have neither a name nor a label are printed, and the exit status is 1 when there are any.
"""
import sys

import pyatspi

ACTED_ON = {
    "push button", "toggle button", "check box", "radio button", "combo box", "text",
    "entry", "password text", "spin button", "list", "tree", "tree table", "table",
    "menu item", "check menu item", "slider", "page tab",
}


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


def walk(node, depth, out, parent_role=""):
    try:
        role = node.getRoleName()
        name = node.name or ""
        count = node.childCount
    except Exception:  # an object that went away while we looked
        return
    # A drop-down's list is part of the drop-down, which carries the name.
    if role == "list" and parent_role == "combo box":
        name = name or "(the drop-down's items)"
    out.append((depth, role, name, labels_of(node)))
    # The rows and cells of a list are its content, not controls: not listed.
    if role in ("table", "tree table", "tree", "list") and count > 0:
        out.append((depth + 1, "(%d items)" % count, "", ""))
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            walk(child, depth + 1, out, role)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    missing_only = "--missing" in sys.argv
    wanted = args[0] if args else "talven"
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
    apps = [a for a in apps if a is not None and a.name == wanted]
    if not apps:
        names = ", ".join(sorted(a.name for a in (desktop.getChildAtIndex(i) for i in range(desktop.childCount)) if a))
        print("no application %r on the accessibility bus (there are: %s)" % (wanted, names or "none"),
              file=sys.stderr)
        return 2
    rows = []
    for app in apps:
        walk(app, 0, rows)
    if missing_only:
        bad = [(d, r) for d, r, n, label in rows if r in ACTED_ON and not n.strip() and not label]
        for depth, role in bad:
            print("%s%s: (no name, no label)" % ("  " * depth, role))
        return 1 if bad else 0
    for depth, role, name, label in rows:
        line = "  " * depth + role
        if name:
            line += ": " + name
        if label:
            line += "  [label: %s]" % label
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
