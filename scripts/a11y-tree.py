#!/usr/bin/python3
# Lists what a screen reader sees of the running programs whose name contains
# the first argument, through AT-SPI (Debian's python3-pyatspi): for each
# object its role, name, description and value, the states that matter to a
# reader, its relations (a label and what it labels) and its actions with
# their keys. Needs the accessibility bus (a desktop session, or Xvfb with
# at-spi-bus-launcher) and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 for a Qt
# program when no screen reader runs.
#
#   scripts/a11y-tree.py urldemo [--skip-lists]
#
# --skip-lists leaves out the items of lists (a combo box's drop-down list).
import sys

import pyatspi

STATES = {
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_VISITED: "visited",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_IS_DEFAULT: "default",
    pyatspi.STATE_MODAL: "modal",
    pyatspi.STATE_ACTIVE: "active",
    pyatspi.STATE_EDITABLE: "editable",
}
RELATIONS = {
    pyatspi.RELATION_LABELLED_BY: "labelled-by",
    pyatspi.RELATION_LABEL_FOR: "label-for",
}


def describe(acc):
    states = acc.getState().getStates()
    parts = [f"{acc.getRoleName()} name={acc.name!r}"]
    if acc.description:
        parts.append(f"desc={acc.description!r}")
    try:
        text = acc.queryText()
        if acc.getRoleName() in ("text", "entry"):
            parts.append(f"text={text.getText(0, -1)!r}")
    except NotImplementedError:
        pass
    flags = [name for state, name in STATES.items() if state in states]
    if pyatspi.STATE_ENABLED not in states and acc.getRoleName() not in ("filler", "separator"):
        flags.append("disabled")
    if flags:
        parts.append("[" + ",".join(flags) + "]")
    for rel in acc.getRelationSet():
        kind = RELATIONS.get(rel.getRelationType())
        if kind:
            targets = [rel.getTarget(i).name for i in range(rel.getNTargets())]
            parts.append(f"{kind}={targets!r}")
    try:
        act = acc.queryAction()
        names = []
        for i in range(act.nActions):
            key = act.getKeyBinding(i)
            names.append(act.getName(i) + (f"({key})" if key else ""))
        if names:
            parts.append("actions=" + ",".join(names))
    except NotImplementedError:
        pass
    return " ".join(parts)


def dump(acc, depth, skip_lists):
    print("  " * depth + describe(acc))
    if skip_lists and acc.getRoleName() in ("list", "list box", "table", "tree table"):
        if acc.childCount:
            print("  " * (depth + 1) + f"({acc.childCount} items)")
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            dump(child, depth + 1, skip_lists)


want = sys.argv[1] if len(sys.argv) > 1 else ""
skip = "--skip-lists" in sys.argv
desk = pyatspi.Registry.getDesktop(0)
for i in range(desk.childCount):
    app = desk.getChildAtIndex(i)
    if app is not None and want in (app.name or ""):
        dump(app, 0, skip)
