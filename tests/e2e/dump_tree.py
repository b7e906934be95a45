#!/usr/bin/python3
"""Prints the accessibility tree of the program's windows (or of one window).

    dump_tree.py [--app pordex] [--window TITLE-FRAGMENT] [--nameless]

Run it on the same session bus and display as the program (see README). --nameless prints
only the entries, spin boxes, text boxes, buttons, check boxes, lists and page tabs that have no
name and exits 1 if there is any.
"""
import argparse
import sys

import pyatspi

# Roles a user types into or presses: each of them must say what it is.
SPOKEN_ROLES = {
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_SPIN_BUTTON,
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TABLE, pyatspi.ROLE_LIST,
    pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_PAGE_TAB,
}


def describe(node):
    try:
        role = node.getRoleName()
        name = node.name or ""
        desc = node.description or ""
    except Exception as e:  # a node that went away while we walked
        return f"<gone: {e}>"
    text = ""
    try:
        t = node.queryText()
        text = t.getText(0, t.characterCount)
    except NotImplementedError:
        pass
    except Exception:
        pass
    parts = [f"[{role}]", repr(name)]
    if desc:
        parts.append(f"desc={desc!r}")
    if text and text != name:
        parts.append(f"text={text!r}")
    return " ".join(parts)


def walk(node, depth, out, nameless_only, bad, limit=2000):
    if len(out) > limit:
        return
    line = "  " * depth + describe(node)
    try:
        role = node.getRole()
        # What does not show (a toolbar's overflow button) is not heard either.
        nameless = (role in SPOKEN_ROLES and not (node.name or "").strip() and
                    node.getState().contains(pyatspi.STATE_SHOWING))
    except Exception:
        nameless = False
    if nameless:
        bad.append(line)
    if not nameless_only:
        out.append(line)
    try:
        children = list(node)
    except Exception:
        children = []
    # Table cells would flood the dump; rows and columns say enough.
    try:
        if role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
            t = node.queryTable()
            out.append("  " * (depth + 1) + f"({t.nRows} rows x {t.nColumns} columns)")
            for r in range(min(t.nRows, 5)):
                cells = []
                for c in range(t.nColumns):
                    cell = t.getAccessibleAt(r, c)
                    cells.append(cell.name if cell else "")
                out.append("  " * (depth + 1) + "row %d: %r" % (r, cells))
            return
    except Exception:
        pass
    for child in children:
        if child is not None:
            walk(child, depth + 1, out, nameless_only, bad, limit)


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == name:
            return app
    return None


def dump(app, window=None, nameless_only=False):
    """Returns (lines, nameless lines) for the application's windows."""
    out, bad = [], []
    for win in app:
        if win is None:
            continue
        if window and window not in (win.name or ""):
            continue
        walk(win, 0, out, nameless_only, bad)
    return out, bad


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--app", default="pordex")
    p.add_argument("--window", default=None)
    p.add_argument("--nameless", action="store_true")
    a = p.parse_args()
    app = find_app(a.app)
    if app is None:
        print(f"no application {a.app!r} on the accessibility bus", file=sys.stderr)
        return 2
    out, bad = dump(app, a.window, a.nameless)
    print("\n".join(bad if a.nameless else out))
    return 1 if a.nameless and bad else 0


if __name__ == "__main__":
    sys.exit(main())
