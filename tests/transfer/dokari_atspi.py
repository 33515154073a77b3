"""Drives a built Dokari as a user would, through the accessibility interface (run under
xvfb-run and dbus-run-session, with Debian's /usr/bin/python3 and python3-pyatspi).

Usage: dokari_atspi.py PROGRAM WORKDIR TIMEOUT ANSWER... -- DOKARI-ARGUMENTS...
Each ANSWER is "box title=button name": when a box of that title shows, the button is pressed.
Prints one line per box seen ("BOX title|text|button pressed") and, at the end, "EXIT code"
(or "EXIT timeout"). Every wait is bounded by TIMEOUT seconds in all.
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True


def texts_of(node, role, found):
    try:
        if node.getRole() == role:
            found.append(node)
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                texts_of(child, role, found)
    except Exception:
        pass
    return found


def main():
    split = sys.argv.index("--")
    program, workdir, timeout = sys.argv[1], sys.argv[2], float(sys.argv[3])
    answers = dict(a.split("=", 1) for a in sys.argv[4:split])
    arguments = sys.argv[split + 1:]
    deadline = time.monotonic() + timeout

    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    import pyatspi

    env = dict(os.environ)
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QT_QPA_PLATFORM"] = "xcb"
    errors = os.path.join(workdir, "Dokari.err")
    with open(os.path.join(workdir, "Dokari.log"), "ab") as log, open(errors, "wb") as err:
        dokari = subprocess.Popen([program] + arguments, cwd=workdir, env=env, stdout=log, stderr=err)
    answered = set()
    code = None
    try:
        while time.monotonic() < deadline:
            code = dokari.poll()
            if code is not None:
                break
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is None or app.name != "Dokari":
                    continue
                for j in range(app.childCount):
                    window = app.getChildAtIndex(j)
                    if window is None or window.getRole() != pyatspi.ROLE_ALERT:
                        continue
                    title = window.name
                    if title not in answers or id(window) in answered:
                        continue
                    labels = [label.name for label in texts_of(window, pyatspi.ROLE_LABEL, [])
                              if label.name]
                    for button in texts_of(window, pyatspi.ROLE_PUSH_BUTTON, []):
                        if button.name == answers[title]:
                            print("BOX %s|%s|%s" % (title, " ".join(labels).replace("\n", " "),
                                                    button.name), flush=True)
                            answered.add(id(window))
                            button.queryAction().doAction(0)
                            break
            time.sleep(0.2)
        if code is None:
            try:
                code = dokari.wait(max(0.1, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                pass
    finally:
        if code is None:
            dokari.kill()
            dokari.wait()
        bus.terminate()
        try:
            bus.wait(5)
        except subprocess.TimeoutExpired:
            bus.kill()
    if code not in (None, 0):
        # What the program said before it ended on its own, for the test's message.
        with open(errors, "rb") as err:
            for line in err.read().decode("utf-8", "replace").splitlines()[-5:]:
                print("STDERR %s" % line, flush=True)
    print("EXIT %s" % ("timeout" if code is None else code), flush=True)


if __name__ == "__main__":
    main()
