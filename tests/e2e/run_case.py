#!/usr/bin/python3
"""Runs one end-to-end case on a display and a session bus of its own.

    run_case.py CASE --pordex BIN --import BIN --out FOLDER

Outside: starts itself again under xvfb-run and dbus-run-session. Inside: brings up the
accessibility bus, makes a fresh working folder, runs the case, keeps a screenshot when it
fails. Exit 0 passed, 1 failed, 77 skipped (no accessibility bus could be started).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
INNER = "PORDEX_E2E_INNER"


def outer(argv, out):
    """Cases run in parallel: each takes a free display number, and tries another when two
    starts raced for the same one."""
    os.makedirs(out, exist_ok=True)
    for attempt in range(5):
        display = random.randint(200, 2000)
        if os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        with tempfile.NamedTemporaryFile("r", dir=out, suffix=".xvfb") as err:
            cmd = ["xvfb-run", "-n", str(display), "-e", err.name,
                   "-s", "-screen 0 1280x1024x24 -nolisten tcp",
                   "dbus-run-session", "--", sys.executable, os.path.abspath(__file__), *argv]
            env = dict(os.environ, **{INNER: "1"})
            # A desktop's own accessibility bus would take the place of the case's.
            env.pop("AT_SPI_BUS_ADDRESS", None)
            rc = subprocess.call(cmd, env=env)
            log = err.read()
        if rc != 0 and ("Xvfb failed to start" in log or "already active" in log):
            continue
        if log.strip() and rc != 0:
            sys.stderr.write(log)
        return rc
    print("no free display for Xvfb", file=sys.stderr)
    return 1


def start_accessibility_bus():
    """Starts the accessibility bus on this session (as a desktop session does at login); False
    when it cannot be started."""
    try:
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                              None, GLib.VariantType.new("(s)"), Gio.DBusCallFlags.NONE, 10000,
                              None)
        return bool(reply.unpack()[0])
    except Exception as e:
        print(f"SKIP: the accessibility bus does not start: {e}", file=sys.stderr)
        return False


def inner(args):
    if not start_accessibility_bus():
        return 77
    sys.path.insert(0, HERE)
    import cases
    import pordex_e2e as e2e
    fn = getattr(cases, "case_" + args.case, None)
    if fn is None:
        print(f"no case {args.case!r}", file=sys.stderr)
        return 2
    session = e2e.Session(args.case, args.pordex, args.importer, args.out)
    try:
        fn(session)
        print(f"PASS {args.case}")
        session.stop()
        shutil.rmtree(session.home, ignore_errors=True)  # a failed case's folder is kept
        return 0
    except Exception:
        traceback.print_exc()
        shot = session.screenshot("failure")
        print(f"FAIL {args.case}: screenshot {shot}; working folder {session.home}",
              file=sys.stderr)
        try:
            import dump_tree
            if session.app is not None:
                lines, _ = dump_tree.dump(session.app)
                print("accessibility tree at the failure:\n" + "\n".join(lines), file=sys.stderr)
        except Exception as e:
            print(f"(no tree: {e})", file=sys.stderr)
        session.stop()
        try:
            with open(os.path.join(session.home, "pordex.log"), errors="replace") as log:
                print("the program's output:\n" + log.read()[-20000:], file=sys.stderr)
        except OSError:
            pass
        return 1
    finally:
        session.stop()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case")
    p.add_argument("--pordex", required=True)
    p.add_argument("--import", dest="importer", required=True)
    p.add_argument("--out", required=True)
    args = p.parse_args()
    if not os.environ.get(INNER):
        return outer(sys.argv[1:], args.out)
    return inner(args)


if __name__ == "__main__":
    sys.exit(main())
