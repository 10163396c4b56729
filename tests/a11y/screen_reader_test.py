#!/usr/bin/python3
"""tarn-updater read the way a screen reader reads it, over AT-SPI.

Starts an X server (Xvfb with openbox) and a D-Bus session of its own with the
accessibility bus, runs tarn-updater on a simulated keyboard that needs an
update, and checks with pyatspi what a screen reader finds: roles, names,
relations and states, focus events when Tab moves the highlight, the About
dialog, UPDATE pressed through the Action interface, the busy frame, the quit
question as an alert, and the success text announced at the end.

usage: screen_reader_test.py TARN_UPDATER
Exit 0 on success, 1 on a failure, 77 when a tool it needs is missing.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WATCHDOG_S = 150
SIMULATED = "model=49,rev=68,aux=12"
KEYBOARD = "TARN SERIES Keyboard"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

UPDATE_AVAILABLE = (
    "A firmware update is available for your %s. To update the firmware now, "
    "click UPDATE. To update the firmware later, click QUIT." % KEYBOARD
)
UPDATING = (
    "Please stand by while your %s is being updated and do not disconnect it "
    "from USB. This can take up to 5 minutes to complete." % KEYBOARD
)
FINISHED = "The firmware of your %s was successfully updated." % KEYBOARD
QUIT_QUESTION = "An update is currently in progress.\nDo you really want to quit ?"


def missing_tool():
    for tool in ("Xvfb", "openbox", "xdotool", "dbus-run-session"):
        if not shutil.which(tool):
            return tool
    if not os.access(BUS_LAUNCHER, os.X_OK):
        return "at-spi-bus-launcher (at-spi2-core)"
    try:
        import pyatspi  # noqa: F401
    except ImportError:
        return "pyatspi (python3-pyatspi)"
    return None


# ---------------------------------------------------------------- outer part
# The X server and the window manager, then this script again inside a D-Bus
# session of its own; a watchdog ends everything that hangs.


def start_x():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def outer(program):
    xvfb, display = start_x()
    env = dict(os.environ, DISPLAY=display)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    marker = tempfile.mktemp(prefix="a11y-openbox-")
    openbox = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + marker],
                               env=env, stderr=subprocess.DEVNULL)
    inner = None
    try:
        deadline = time.monotonic() + 10
        while not os.path.exists(marker) and time.monotonic() < deadline:
            time.sleep(0.05)
        inner = subprocess.Popen(
            ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__),
             "--inner", program], env=env, start_new_session=True)
        try:
            return inner.wait(timeout=WATCHDOG_S)
        except subprocess.TimeoutExpired:
            print("FAIL: the watchdog ended the test after %d s" % WATCHDOG_S)
            return 1
    finally:
        if inner and inner.poll() is None:
            os.killpg(inner.pid, signal.SIGKILL)
            inner.wait()
        openbox.terminate()
        openbox.wait()
        xvfb.terminate()
        xvfb.wait()
        if os.path.exists(marker):
            os.unlink(marker)


# ---------------------------------------------------------------- inner part

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)
    return condition


class Reader:
    """What a screen reader sees and hears of the program."""

    def __init__(self):
        import pyatspi
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.events = []
        pyatspi.Registry.registerEventListener(
            self.events.append,
            "object:state-changed:focused", "object:state-changed:busy",
            "object:property-change:accessible-name", "object:text-changed",
            "object:children-changed")

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.02)

    def wait(self, condition, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.context.pending():
                self.context.iteration(False)
            value = condition()
            if value:
                return value
            time.sleep(0.02)
        return None

    def application(self, pid):
        for app in self.pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid and app.childCount:
                    return app
            except Exception:
                pass
        return None

    def heard(self, kind, name=None, detail1=None, start=0):
        """Events of this type (prefix), on an object of this name, since `start`."""
        found = []
        for event in self.events[start:]:
            if not event.type.startswith(kind):
                continue
            try:
                source_name = event.source.name
            except Exception:
                source_name = None
            if name is not None and source_name != name:
                continue
            if detail1 is not None and event.detail1 != detail1:
                continue
            found.append(event)
        return found


def walk(accessible):
    yield accessible
    for child in accessible:
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    for accessible in walk(root):
        if accessible.getRoleName() == role and (name is None or accessible.name == name):
            return accessible
    return None


def states(accessible):
    import pyatspi
    state_set = accessible.getState()
    return {name for name, value in (
        ("focused", pyatspi.STATE_FOCUSED), ("focusable", pyatspi.STATE_FOCUSABLE),
        ("showing", pyatspi.STATE_SHOWING), ("enabled", pyatspi.STATE_ENABLED),
        ("busy", pyatspi.STATE_BUSY), ("defunct", pyatspi.STATE_DEFUNCT),
        ("active", pyatspi.STATE_ACTIVE))
        if state_set.contains(value)}


def labelled_by(accessible):
    import pyatspi
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(names == ["click"], "%r offers the actions %r, not click" % (accessible.name, names))
    return action.doAction(0)


def try_press(accessible):
    """Presses through a reference that may be out of date."""
    try:
        accessible.queryAction().doAction(0)
    except Exception:  # gone from the tree: no action to call
        pass


def xdotool(*arguments):
    subprocess.run(["xdotool"] + list(arguments), check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def read_window(reader, frame):
    check(frame.getRoleName() == "frame", "the window is a %s" % frame.getRoleName())
    # The three revisions, each a label read with its caption.
    for caption, value in (("Newest Firmware", "69"), ("Installed Firmware", "68")):
        label = find(frame, "label", value)
        if check(label is not None, "no label %r" % value):
            check(labelled_by(label) == [caption],
                  "%r is labelled by %r" % (value, labelled_by(label)))
    serial = [a for a in walk(frame) if labelled_by(a) == ["Serial Number"]]
    check(len(serial) == 1 and serial[0].name not in ("", "-"),
          "no serial number labelled by its caption")
    info = find(frame, "label", UPDATE_AVAILABLE)
    check(info is not None, "the information text is not a label")
    if info is not None:
        text = info.queryText()
        check(text.getText(0, -1) == UPDATE_AVAILABLE, "the label's text interface")
    for name in ("About", "UPDATE", "QUIT"):
        check(find(frame, "push button", name) is not None, "no push button %r" % name)
    update = find(frame, "push button", "UPDATE")
    quit_button = find(frame, "push button", "QUIT")
    check("focused" in states(update), "UPDATE, marked, is not focused")
    check("focused" not in states(quit_button), "QUIT is focused as well")
    check("busy" not in states(frame), "the frame is busy before the update")
    return update, quit_button


def tab_moves_focus(reader, frame, window_id):
    start = len(reader.events)
    xdotool("windowactivate", "--sync", window_id)
    check(reader.wait(lambda: "active" in states(frame)), "the focused window is not active")
    xdotool("key", "--window", window_id, "Tab")
    check(reader.wait(lambda: reader.heard("object:state-changed:focused", "QUIT", 1, start)),
          "no focus event for QUIT after Tab")
    start = len(reader.events)
    xdotool("key", "--window", window_id, "Tab")
    check(reader.wait(lambda: reader.heard("object:state-changed:focused", "UPDATE", 1, start)),
          "no focus event for UPDATE after a second Tab")


def about_dialog(reader, frame, update):
    press(find(frame, "push button", "About"))
    dialog = reader.wait(lambda: find(frame, "dialog"))
    if not check(dialog is not None, "About shows no dialog"):
        return
    # The dialog covers the window: a click cannot reach UPDATE, nor can its
    # action (the bridge answers before it acts, so only the effect tells).
    try_press(update)
    reader.pump(0.5)
    check(find(frame, "dialog") is not None and find(frame, "label", UPDATING) is None,
          "UPDATE was pressed through the About dialog")
    check(dialog.name == "TARN SERIES FIRMWARE UPDATER", "the dialog is named %r" % dialog.name)
    texts = [a.name for a in walk(dialog) if a.getRoleName() == "label"]
    check(any(t.startswith("TARN SERIES FIRMWARE UPDATER ") or "1.1.2" in t for t in texts),
          "the dialog shows no version line: %r" % texts)
    # A click anywhere on it closes it.
    press(dialog)
    check(reader.wait(lambda: find(frame, "dialog") is None), "the dialog stays")


def quit_question(reader, app, window_id):
    xdotool("windowactivate", "--sync", window_id)
    xdotool("key", "alt+F4")
    alert = reader.wait(lambda: find(app, "alert"))
    if not check(alert is not None, "closing during the update shows no alert"):
        return
    check(alert.name == "TARN SERIES FIRMWARE UPDATER", "the alert is named %r" % alert.name)
    check(reader.wait(lambda: "active" in states(alert)), "the alert is not the active window")
    text = [a.name for a in walk(alert) if a.getRoleName() == "label"]
    check(QUIT_QUESTION in text, "the alert reads %r" % text)
    buttons = {a.name: a for a in walk(alert) if a.getRoleName() == "push button"}
    check(sorted(buttons) == ["NO", "YES"], "the alert's buttons are %r" % sorted(buttons))
    if "NO" in buttons:
        check("focused" in states(buttons["NO"]), "NO, the default, is not focused")
        press(buttons["NO"])
    check(reader.wait(lambda: find(app, "alert") is None), "NO leaves the alert open")


def inner(program):
    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                stderr=subprocess.DEVNULL)
    updater = None
    try:
        reader = Reader()
        updater = subprocess.Popen([program, "--simulate", SIMULATED],
                                   stderr=subprocess.DEVNULL)
        app = reader.wait(lambda: reader.application(updater.pid), 20)
        if not check(app is not None, "tarn-updater is not on the accessibility bus"):
            return
        frame = reader.wait(lambda: find(app, "frame", "TRN Firmware Updater"))
        if not check(frame is not None, "no frame named by the window title"):
            return
        check(reader.wait(lambda: find(frame, "label", UPDATE_AVAILABLE)) is not None,
              "the keyboard was not found")
        # Listeners reach the program's bridge through the registry: give it a moment.
        reader.pump(0.5)
        window_id = subprocess.run(["xdotool", "search", "--sync", "--pid", str(updater.pid),
                                    "--name", "TRN Firmware Updater"],
                                   capture_output=True, text=True).stdout.split()[0]

        update, quit_button = read_window(reader, frame)
        tab_moves_focus(reader, frame, window_id)
        about_dialog(reader, frame, update)

        start = len(reader.events)
        check(press(update), "UPDATE cannot be pressed")
        check(reader.wait(lambda: reader.heard("object:state-changed:busy", None, 1, start)),
              "the frame is not announced busy")
        check("busy" in states(frame), "the frame is not busy while the wheel turns")
        check(reader.wait(lambda: find(frame, "label", UPDATING)) is not None,
              "no Updating text")
        check(reader.heard("object:property-change:accessible-name", UPDATING, None, start)
              or reader.heard("object:text-changed", UPDATING, None, start),
              "the Updating text is not announced")
        # Hidden now, so no longer offered.
        check(find(frame, "push button", "UPDATE") is None, "UPDATE is still offered")

        quit_question(reader, app, window_id)

        check(reader.wait(lambda: find(frame, "label", FINISHED), 60) is not None,
              "no success text")
        check(reader.heard("object:property-change:accessible-name", FINISHED, None, start),
              "the success text is not announced")
        check(reader.wait(lambda: "busy" not in states(frame)), "the frame stays busy")
        finish = find(frame, "push button", "FINISH")
        check(finish is not None and "focused" in states(finish), "FINISH is not focused")
    finally:
        if updater is not None:
            updater.terminate()
            try:
                updater.wait(10)
            except subprocess.TimeoutExpired:
                updater.kill()
        launcher.terminate()
        launcher.wait()


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--inner":
        inner(sys.argv[2])
        if failures:
            return 1
        print("screen reader test: all checks passed")
        return 0
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    tool = missing_tool()
    if tool:
        print("SKIP: %s is not installed (./tarn setup installs it)" % tool)
        return SKIP
    return outer(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
