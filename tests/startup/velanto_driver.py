"""Drives the built Velanto as a user would, through the accessibility interface.

Run under xvfb-run and dbus-run-session with the accessibility bus started. Arguments: the
programs' folder (holding Velanto, rAll.sh, the stand-ins and config.cfg) and the road to take:
"update" (the offer, the download, the hand-over to rAll.sh and the "-ok" restart), "failed-install"
(a set rAll.sh cannot put in place) or "no-designer". The update server and its account come from
the environment (PELMORA_UPDATEFTP_*). Prints one line per step; ends 0 when every step was seen,
1 otherwise.
"""
import ctypes
import os
import subprocess
import sys
import time

import pyatspi

WAIT = 60


def log(text):
    print(text, flush=True)


def fail(text):
    log("FAIL: " + text)
    sys.exit(1)


def applications(name):
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        return [app for app in desktop if app is not None and app.name == name]
    except Exception:  # the registry is still starting, or an application just went
        return []


def descendants(node):
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def wait_for(what, find, timeout=WAIT, fail_after=True):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    if fail_after:
        fail("not seen within %d s: %s" % (timeout, what))
    return None


def window(role, title, pid=None):
    """A showing window of Velanto with that role ("frame", "alert") and title."""
    def find():
        for app in applications("Velanto"):
            try:
                if pid is not None and app.get_process_id() != pid:
                    continue
            except Exception:
                continue
            for node in descendants(app):
                try:
                    if node.getRoleName() == role and node.name == title and showing(node):
                        return app, node
                except Exception:
                    continue
        return None
    return wait_for("%s %r" % (role, title), find)


def press(container, label):
    for node in descendants(container):
        try:
            if node.getRoleName() == "push button" and node.name.replace("&", "") == label and showing(node):
                node.queryAction().doAction(0)
                log("pressed " + label)
                return
        except Exception:
            continue
    fail("no button %r" % label)


def ends_with(process, code, when):
    try:
        got = process.wait(WAIT)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("Velanto did not end " + when)
    if got != code:
        fail("Velanto ended with %d %s" % (got, when))


def restart_ends_with_zero(pid, when):
    """A Velanto the update script started: the driver reaps it (it is the orphans' reaper)."""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
                fail("Velanto ended with status %d %s" % (status, when))
            return
        time.sleep(0.2)
    fail("Velanto did not end " + when)


def designer_started(folder, line):
    calls = os.path.join(folder, "designer.calls")

    def probe():
        return os.path.exists(calls) and line in open(calls).read()
    if not wait_for("the designer's start", lambda: True if probe() else None, fail_after=False):
        log(subprocess.run(["ls", "-lR", folder], capture_output=True, text=True).stdout)
        fail("the designer did not start")


def update_road(folder, env):
    first = subprocess.Popen([os.path.join(folder, "Velanto")], cwd=folder, env=env)

    app, offer = window("frame", "Actualicación Pelmora - Actualización disponible", first.pid)
    texts = [n.queryText().getText(0, -1) for n in descendants(offer) if n.getRoleName() in ("text", "paragraph")
             and showing(n)]
    if not any("de Pelmora está lista para instalar." in t for t in texts):
        fail("no update text in the offer: %r" % texts)
    log("offer shown")
    press(offer, "Instalar")

    _, box = window("alert", "Pelmora se ha actualizado con éxito.", first.pid)
    log("update downloaded")
    press(box, "OK")
    ends_with(first, 0, "after the box")
    log("first run ended")

    # The next start hands the update to rAll.sh, which starts Velanto again with "-ok".
    hand_over(folder, env)
    # The updated designer starts and ends at once; with nothing else due, so does Velanto.
    restart(folder, "Pelmora, se ha actualizado correctamente.", "nuevo", release=False)


def failed_install_road(folder, env):
    # "update" holds a set rAll.sh cannot put in place: it puts the old files back and starts
    # Velanto with "-failed"; the previous designer starts and runs until it is released.
    hand_over(folder, env)
    restart(folder, "Pelmora no se ha podido actualizar.", "args=", release=True)


def hand_over(folder, env):
    """A start while "update" holds something: Velanto starts rAll.sh and ends."""
    run = subprocess.Popen([os.path.join(folder, "Velanto")], cwd=folder, env=env)
    ends_with(run, 0, "after starting the update script")
    log("update script started")


def restart(folder, title, designer_line, release):
    """The Velanto rAll.sh started: its box, the designer it starts, and its end with the designer's."""
    app, box = window("alert", title)
    restarted = app.get_process_id()
    press(box, "OK")
    log("reported: " + title)
    designer_started(folder, designer_line)
    log("designer started")
    if release:
        open(os.path.join(folder, "designer.release"), "w").close()
    restart_ends_with_zero(restarted, "after the designer's end")
    log("restarted run ended")


def no_designer_road(folder, env):
    run = subprocess.Popen([os.path.join(folder, "Velanto")], cwd=folder, env=env)
    _, box = window("alert", "Pelmora no se ha podido iniciar.", run.pid)
    press(box, "OK")
    ends_with(run, 1, "after the box")
    log("run ended")


def main():
    folder, road = sys.argv[1], sys.argv[2]
    # Velanto's restarts are started by the update script, whose own starter has ended: the driver
    # takes such orphans, so it sees how they end (PR_SET_CHILD_SUBREAPER).
    if ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0) != 0:
        fail("cannot become the orphans' reaper")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    # The programs' folder is the folder current at Velanto's start.
    {"update": update_road, "failed-install": failed_install_road, "no-designer": no_designer_road}[road](folder, env)
    log("DONE")


if __name__ == "__main__":
    main()
