"""Drives the real pordex binary through the accessibility tree (AT-SPI).

A case is a function taking a Session. run_case.py starts each case on a display and a session
bus of its own; Session makes a fresh working folder, starts the program in it and offers what
a user does: find a control by its name, press it, type into it, read what the window shows.
"""
import datetime
import json
import os
import re
import shutil
import signal
import subprocess
import time

import pyatspi

TIMEOUT = float(os.environ.get("PORDEX_E2E_TIMEOUT", "20"))
# The sanitizer build runs the program several times slower.
if os.environ.get("PORDEX_E2E_SLOW"):
    TIMEOUT *= 3

SKIP = 77  # ctest's SKIP_RETURN_CODE


class CaseFailed(AssertionError):
    pass


def wait_for(what, probe, timeout=None, interval=0.05):
    """Polls probe() until it returns something true; returns that, or fails naming `what`."""
    deadline = time.monotonic() + (timeout or TIMEOUT)
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as e:  # the tree changes under us while a window opens or closes
            last_error = e
        if time.monotonic() > deadline:
            raise CaseFailed(f"timed out waiting for {what}" +
                             (f" (last error: {last_error})" if last_error else ""))
        time.sleep(interval)
        interval = min(interval * 1.5, 0.3)


def check(condition, message):
    if not condition:
        raise CaseFailed(message)


# ------------------------------------------------------------------ reference files

def account_key_ok(bik, account):
    """The control key of a bank account: the bank's last three BIK digits and the account,
    weighted 7 1 3, sum to a multiple of ten."""
    digits = bik[-3:] + account
    weights = [7, 1, 3] * 8
    return sum(int(d) * w for d, w in zip(digits, weights)) % 10 == 0


def with_key(bik, account):
    """The account with its key digit (the ninth) set so that the key check passes."""
    for k in "0123456789":
        candidate = account[:8] + k + account[9:]
        if account_key_ok(bik, candidate):
            return candidate
    raise AssertionError("no key digit fits")


# Two banks as the shipped directory lists them.
BANKS = {
    "044525225": ("ПАО СБЕРБАНК", "30101810400000000225"),
    "044525593": ("АО \"АЛЬФА-БАНК\"", "30101810200000000593"),
}


# The Bank of Russia's directory shipped with the program, as a new working folder gets it.
SHIPPED_DIRECTORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                                 "resources", "ed807", "20220630_ED807_full.xml")


def prepare_reference_files(home, importer):
    """Loads the shipped bank directory and the permitted balance accounts into the working
    folder, as the first start does."""
    subprocess.run([importer, "--dir", home, "--ed807", SHIPPED_DIRECTORY], check=True,
                   stdout=subprocess.DEVNULL)


def make_working_folder(home, importer):
    """A working folder as an install leaves it: DATA, the print file's one record, the
    reference files."""
    os.makedirs(os.path.join(home, "DATA"), exist_ok=True)
    blank = os.path.join(home, "prp.flat")
    with open(blank, "wb") as f:
        f.write(b" ")
    subprocess.run([importer, "--dir", home, "PRP=" + blank], check=True,
                   stdout=subprocess.DEVNULL)
    os.remove(blank)
    prepare_reference_files(home, importer)
    # The shipped directory is years old: its notice has been told today already, so that it
    # stands in no case's way.
    told = (datetime.date.today() - datetime.date(1800, 12, 28)).days
    os.makedirs(os.path.join(home, "config", "pordex"), exist_ok=True)
    with open(os.path.join(home, "config", "pordex", "pordex.INI"), "w") as f:
        f.write(f"[Ed807]\nOutdatedTold={told}\n")


# ------------------------------------------------------------------ the tree

def state(node, s):
    try:
        return node.getState().contains(s)
    except Exception:
        return False


def showing(node):
    return state(node, pyatspi.STATE_SHOWING)


def name_of(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def text_of(node):
    """What a control shows: its text, else its name."""
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return name_of(node)


def description_id(description):
    """The control's own name ("?REW:N_SC_A"): the last line of its description."""
    return (description or "").rsplit("\n", 1)[-1]


def control_id(node):
    try:
        return description_id(node.description)
    except Exception:
        return ""


def descendants(node, limit=5000):
    stack = [node]
    count = 0
    while stack and count < limit:
        n = stack.pop()
        count += 1
        yield n
        try:
            role = n.getRole()
            if role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
                continue  # cells are read through the table interface
            kids = [c for c in n if c is not None]
        except Exception:
            kids = []
        stack.extend(reversed(kids))


class Window:
    """A top-level window of the program, found by (a part of) its title."""

    def __init__(self, session, node):
        self.session = session
        self.node = node

    @property
    def title(self):
        return name_of(self.node)

    def _match(self, n, name, id, role, exact):
        if role is not None and n.getRole() != role:
            return False
        if id is not None and control_id(n) != id:
            return False
        if name is not None:
            nm = name_of(n)
            if (nm != name) if exact else (name not in nm):
                return False
        return True

    def find_all(self, name=None, id=None, role=None, exact=True, visible=True):
        self.node.clear_cache()
        return [n for n in descendants(self.node)
                if self._match(n, name, id, role, exact) and (not visible or showing(n))]

    def find(self, name=None, id=None, role=None, exact=True, visible=True, timeout=None):
        what = f"{role or 'control'} {name or id!r} in {self.title!r}"
        return wait_for(what, lambda: next(iter(self.find_all(name, id, role, exact, visible)),
                                           None), timeout)

    def press(self, name=None, id=None, role=None):
        """Presses a button or a menu item by its accessible action, as a user's click does."""
        # Items of a closed menu are not showing, yet a user reaches them through the menu.
        node = wait_for(f"{name or id!r} to press in {self.title!r}", lambda: next(iter(
            n for n in self.find_all(name, id, role, visible=False)
            if showing(n) or n.getRole() == pyatspi.ROLE_MENU_ITEM), None))
        # A user's click or Tab moves the focus onto a button before pressing it, and the entry
        # left behind takes what was typed into it; the bare action would not.
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON and state(node, pyatspi.STATE_FOCUSABLE):
            self.session.activate(self)
            node.queryComponent().grabFocus()
            wait_for(f"the focus on {name or id!r}", lambda: state(node, pyatspi.STATE_FOCUSED))
        act = node.queryAction()
        names = [act.getName(i) for i in range(act.nActions)]
        for wanted in ("Press", "press", "click", "Toggle", "ShowMenu"):
            if wanted in names:
                act.doAction(names.index(wanted))
                return node
        raise CaseFailed(f"{name or id!r} has no press action: {names}")

    def focus(self, name=None, id=None):
        # A prompt may bear the same name as the entry it names: the entry is the focusable one.
        node = wait_for(f"{name or id!r} to focus in {self.title!r}", lambda: next(iter(
            n for n in self.find_all(name, id) if state(n, pyatspi.STATE_FOCUSABLE)), None))
        self.session.activate(self)
        node.queryComponent().grabFocus()
        wait_for(f"the focus on {name or id!r}", lambda: state(node, pyatspi.STATE_FOCUSED))
        return node

    def set_text(self, text, name=None, id=None):
        """Puts a text (any letters) into an entry through the accessibility interface.

        The program takes an entry when the user has edited it; a text set from outside is
        not an edit, and the next refresh of the window would show the old value again. So a
        key typed and taken back after it makes it one, as it does for a user who pastes and
        corrects."""
        node = self.focus(name, id)
        node.queryEditableText().setTextContents(text)
        wait_for(f"{text!r} in {name or id!r}", lambda: text_of(node) == text)
        self.session.keys("End", "period", "BackSpace")
        wait_for(f"{text!r} in {name or id!r}", lambda: text_of(node) == text)
        return node

    def type(self, text, name=None, id=None, enter=False):
        """Types a text (Latin letters, digits, signs) key by key into an entry."""
        node = self.focus(name, id)
        self.session.keys("ctrl+a", "BackSpace")
        if text:
            self.session.xdotool("type", "--delay", "5", "--", text)
        wait_for(f"{text!r} typed into {name or id!r}",
                 lambda: text_of(node).strip() == text.strip())
        if enter:
            self.session.keys("Return")
        return node

    def value(self, name=None, id=None):
        return text_of(self.find(name, id))

    def wait_text(self, expected, name=None, id=None, timeout=None):
        """Waits until a control shows a text containing `expected`."""
        node = self.find(name, id)
        return wait_for(f"{expected!r} in {name or id!r} (it shows {text_of(node)!r})",
                        lambda: expected in text_of(node) and text_of(node), timeout)

    def table(self, id=None):
        node = self.find(id=id, role=pyatspi.ROLE_TABLE) if id else \
            self.find(role=pyatspi.ROLE_TABLE)
        return Table(node)

    def texts(self):
        return [name_of(n) for n in self.find_all() if name_of(n)]

    def gone(self):
        try:
            return not showing(self.node) or self.node.getRole() is None
        except Exception:
            return True


class Table:
    def __init__(self, node):
        self.node = node

    def rows(self):
        self.node.clear_cache()
        t = self.node.queryTable()
        out = []
        for r in range(t.nRows):
            out.append([name_of(t.getAccessibleAt(r, c)) for c in range(t.nColumns)])
        return out

    def headers(self):
        t = self.node.queryTable()
        return [name_of(t.getColumnHeader(c)) for c in range(t.nColumns)]

    def select(self, row):
        """Selects a row as a screen reader does; the list makes it the highlighted one."""
        check(self.node.queryTable().addRowSelection(row), f"row {row} cannot be selected")
        wait_for(f"row {row} selected", lambda: self.node.queryTable().isRowSelected(row))


# ------------------------------------------------------------------ the session

def exactly(title):
    """A regular expression (xdotool's) matching just this title: "Добавить???"."""
    return "^" + re.sub(r"([.\[\](){}*+?|^$\\])", r"\\\1", title) + "$"


class Session:
    def __init__(self, case, pordex, importer, out):
        self.case = case
        self.pordex = pordex
        self.importer = importer
        self.out = out
        self.home = os.path.join(out, "work", f"{case}-{os.getpid()}")
        shutil.rmtree(self.home, ignore_errors=True)
        make_working_folder(self.home, importer)
        self.proc = None
        self.app = None

    # -- the program
    def start(self):
        env = dict(os.environ)
        env.update(QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("QT_QPA_PLATFORMTHEME", None)
        # Under load the display may not take connections yet when the case starts, and a
        # program that cannot reach it ends at once: wait for the display, and start again once
        # when the program still missed it.
        wait_for("the display", lambda: subprocess.run(
            ["xdotool", "getdisplaygeometry"], stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL).returncode == 0)
        log_path = os.path.join(self.home, "pordex.log")
        for attempt in range(3):
            self.log = open(log_path, "w")
            self.proc = subprocess.Popen([self.pordex], cwd=self.home, env=env, stdout=self.log,
                                         stderr=subprocess.STDOUT)
            try:
                self.proc.wait(1)
            except subprocess.TimeoutExpired:
                break
            self.log.close()
            with open(log_path, errors="replace") as f:
                if "could not connect to display" not in f.read():
                    break
            time.sleep(0.5)
        self.app = wait_for("the program on the accessibility bus", self._find_app)
        return self

    def _find_app(self):
        check(self.proc.poll() is None, f"the program ended with {self.proc.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.clear_cache()
        for a in desktop:
            try:
                if a is not None and a.get_process_id() == self.proc.pid and a.childCount:
                    return a
            except Exception:
                pass
        return None

    def windows(self):
        self.app.clear_cache()
        return [Window(self, w) for w in self.app if w is not None]

    def window(self, title, timeout=None, role=None):
        """The showing window whose title contains `title` (the last one opened when several
        do: the frame and the main menu share a title)."""
        def probe():
            found = [w for w in self.windows() if title in w.title and showing(w.node) and
                     (role is None or w.node.getRole() == role)]
            return found[-1] if found else None
        return wait_for(f"window {title!r} (open: {[w.title for w in self.windows()]})", probe,
                        timeout)

    def window_closed(self, title, timeout=None):
        wait_for(f"window {title!r} to close", lambda: not any(
            title in w.title and showing(w.node) for w in self.windows()), timeout)

    def exit_code(self, timeout=None):
        wait_for("the program to end", lambda: self.proc.poll() is not None, timeout)
        return self.proc.returncode

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc:
            self.log.close()

    # -- what a screen reader hears
    def listen(self, event_type):
        """Starts keeping the program's accessibility events of a type ("object:property-change:
        accessible-name"): what a screen reader is told. Returns the list they go into, as
        (event type, source's description, source's name) tuples."""
        heard = []

        def keep(event):
            try:
                heard.append((str(event.type), event.source.description or "",
                              event.source.name or ""))
            except Exception:
                pass
        pyatspi.Registry.registerEventListener(keep, event_type)
        return heard

    def hear(self, what, heard, predicate, timeout=None):
        """Waits until a kept event satisfies `predicate`; events arrive through the main loop."""
        from gi.repository import GLib
        context = GLib.MainContext.default()

        def probe():
            while context.pending():
                context.iteration(False)
            return next((e for e in heard if predicate(e)), None)
        return wait_for(what, probe, timeout)

    # -- the keyboard (X11)
    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True)

    def keys(self, *keys):
        self.xdotool("key", "--clearmodifiers", "--delay", "20", *keys)

    def activate(self, window):
        """Gives the window the keyboard focus (there is no window manager to do it)."""
        if state(window.node, pyatspi.STATE_ACTIVE):
            return
        ids = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.proc.pid),
                              "--name", exactly(window.title)],
                             capture_output=True, text=True).stdout
        for wid in ids.split():
            subprocess.run(["xdotool", "windowfocus", wid], stderr=subprocess.DEVNULL)
        wait_for(f"{window.title!r} active", lambda: state(window.node, pyatspi.STATE_ACTIVE))

    def double_click(self, node):
        """A double click at a control's middle: there is no accessible action for it."""
        x, y, w, h = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2",
                     "--delay", "60", "1")

    # -- what was stored
    def query(self, sql, file="DATA/Rew.dat"):
        """Rows of a data file as tuples, read with the sqlite3 shell. A plain read needs none
        of the program's own collations."""
        out = subprocess.run(["sqlite3", "-readonly", "-json", os.path.join(self.home, file), sql],
                             check=True, capture_output=True, text=True).stdout
        return [tuple(row.values()) for row in json.loads(out)] if out.strip() else []

    def pdf_text(self, path):
        return subprocess.run(["pdftotext", "-layout", path, "-"], check=True,
                              capture_output=True, text=True).stdout

    def screenshot(self, label):
        path = os.path.join(self.out, "screenshots", f"{self.case}-{label}.png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        subprocess.run(["import", "-window", "root", path], stderr=subprocess.DEVNULL)
        return path
