#!/usr/bin/python3
"""Starts the built designer from the programs' folder under a virtual display and drives it as a
user would, through the accessibility interface: finds the main window by its title, grabs the
first wizard and the window to pictures, asks to quit, reads the quit question and answers it. Run under dbus-run-session (see
tests/mainwindow/CMakeLists.txt); the virtual display is started here with -displayfd, so that the
server itself picks a free display and tests of other checkouts on the same machine never take
the same one. Every wait is bounded."""

import argparse
import os
import select
import subprocess
import shutil
import sys
import tempfile
import time

import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_driver import application, children, fail, wait_for  # noqa: E402


PHASE_START = time.monotonic()


def phase(text):
    print("[%6.1f s] %s" % (time.monotonic() - PHASE_START, text), flush=True)


def descendants(node, depth=0):
    if depth > 40:
        return
    for child in children(node):
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def top_level(app, role, title):
    for window in children(app):
        if window is not None and window.getRoleName() == role and window.name == title:
            return window
    return None


def find(node, role, name):
    for child in descendants(node):
        if child.getRoleName() == role and child.name == name:
            return child
    return None


def start_display():
    """Xvfb on a display it chooses itself; returns (process, ":n")."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    end = time.monotonic() + 30
    while not number.endswith(b"\n") and time.monotonic() < end:
        ready, _, _ = select.select([read_end], [], [], 1.0)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        fail("the virtual display did not start")
    return server, ":" + number.strip().decode()


def ask_to_quit(quit_item):
    """Chooses "Salir". The action runs the quit question's modal loop before it answers, so its
    call is not waited for."""
    Atspi.set_timeout(500, 0)
    try:
        quit_item.queryAction().doAction(0)
    except Exception:
        pass
    Atspi.set_timeout(25000, 0)


def grab_window(args, env, window, file_name):
    """Keeps a picture of the window in the artifacts; returns its path, size and colour count."""
    extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    picture = os.path.join(args.artifacts, file_name)
    grab = subprocess.run([args.grab, picture, str(extents.x), str(extents.y),
                           str(extents.width), str(extents.height)],
                          capture_output=True, text=True, timeout=30, env=env)
    if grab.returncode != 0:
        fail("%s could not be grabbed: %s" % (file_name, grab.stderr))
    size, colours = grab.stdout.split()
    if int(colours) < 16:
        fail("the picture %s is blank (%s colours)" % (picture, colours))
    return picture, size, colours


def memory_kb(pid):
    """Resident memory of the process and of its children (the web engine's helpers)."""
    def rss(p):
        try:
            with open("/proc/%d/status" % p) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0
    own = rss(pid)
    total = own
    try:
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open("/proc/%s/stat" % entry) as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    if int(fields[1]) == pid:
                        total += rss(int(entry))
                except (OSError, IndexError, ValueError):
                    pass
    except OSError:
        pass
    return own, total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--programs", required=True)
    parser.add_argument("--grab", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()
    os.makedirs(args.artifacts, exist_ok=True)

    display, display_name = start_display()
    os.environ["DISPLAY"] = display_name
    os.environ.pop("XAUTHORITY", None)
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.5)

    # Both the designer and the picture taker on the virtual display, also where the tests run
    # offscreen otherwise.
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "xcb"
    env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    # A Spanish system: the Spanish catalogue and the Spanish quit question.
    env["LANG"] = "es_ES.UTF-8"
    env.pop("LC_ALL", None)
    env.pop("LC_MESSAGES", None)

    # The user's albums go into a profile folder of the test's own.
    profile = tempfile.mkdtemp(prefix="pelmora-profile-")
    env["USERPROFILE"] = profile

    program = os.path.join(args.programs, "Pelmora")
    if not os.access(program, os.X_OK):
        fail("no designer at " + program)
    log_path = os.path.join(args.programs, "pelmora.log")
    output = open(os.path.join(args.artifacts, "pelmora_program_output.txt"), "w")
    started = time.monotonic()
    designer = subprocess.Popen([program], cwd=args.programs, env=env, stdout=output, stderr=subprocess.STDOUT)
    try:
        app = wait_for("the designer on the accessibility bus", lambda: application("Pelmora"), 60)
        frame = wait_for("the main window", lambda: top_level(app, "frame", "Pelmora "), 60)
        wait_for("the main window shown",
                 lambda: frame.getState().contains(pyatspi.STATE_SHOWING), 30)
        shown_ms = (time.monotonic() - started) * 1000
        phase("main window shown")
        # The first wizard stands in front of the window: it makes an album of the first style.
        wizard = wait_for("the first wizard", lambda: top_level(app, "dialog", "Nuevo Proyecto"), 60)
        name = wait_for("the album name field", lambda: find(wizard, "text", "Nombre del album"), 20)
        wait_for("the wizard shown", lambda: wizard.getState().contains(pyatspi.STATE_SHOWING), 30)
        time.sleep(1.0)
        wizard_picture, wizard_size, wizard_colours = grab_window(args, env, wizard, "pelmora_wizard.png")
        phase("wizard grabbed")
        name.queryEditableText().setTextContents("inicio")
        wait_for("the create button", lambda: find(wizard, "push button", "crear álbum"), 20).queryAction().doAction(0)
        wait_for("the new album open", lambda: frame.name == "Pelmora - inicio", 60)
        phase("album created")
        # Let the window settle before it is measured and pictured.
        time.sleep(2.0)
        own_kb, total_kb = memory_kb(designer.pid)

        picture, size, colours = grab_window(args, env, frame, "pelmora_main_window.png")

        # The menu's "Salir" (the catalogue leaves it as written) asks the quit question.
        phase("window grabbed")
        quit_item = wait_for("the Salir menu item", lambda: find(frame, "menu item", "Salir"), 20)
        phase("menu item found")
        ask_to_quit(quit_item)

        question = wait_for("the quit question", lambda: top_level(app, "alert", "Guardar cambios"), 30)
        text = wait_for("the question's text",
                        lambda: find(question, "label", "¿Desea guardar los cambios antes de cerrar?"), 10)
        buttons = sorted(b.name for b in descendants(question) if b.getRoleName() == "push button")
        if buttons != ["Cancelar", "Guardar", "No Guardar"]:
            fail("the quit question offers %s" % buttons)
        phase("quit question read")
        # Cancel first: the designer stays.
        find(question, "push button", "Cancelar").queryAction().doAction(0)
        wait_for("the question gone", lambda: top_level(app, "alert", "Guardar cambios") is None, 10)
        time.sleep(0.5)
        if designer.poll() is not None:
            fail("the designer ended after Cancelar")

        ask_to_quit(quit_item)
        question = wait_for("the quit question again", lambda: top_level(app, "alert", "Guardar cambios"), 30)
        phase("asked again")
        find(question, "push button", "No Guardar").queryAction().doAction(0)
        try:
            code = designer.wait(timeout=30)
        except subprocess.TimeoutExpired:
            fail("the designer did not end after No Guardar")
        phase("designer ended")
        if code != 0:
            fail("the designer ended with exit code %d" % code)
        del text

        with open(log_path, encoding="utf-8") as log:
            lines = log.read().splitlines()
        if not lines or not lines[0].startswith("INFO - [") or not lines[0].endswith("] Inicio Pelmora"):
            fail("the log starts with %r" % (lines[:1],))
        if not lines[-1].endswith("] Cierre Pelmora"):
            fail("the log ends with %r" % (lines[-1:],))

        report = ("start to main window shown: %.0f ms\n"
                  "memory held with a new album: %.1f MB (designer), %.1f MB with its web engine helpers\n"
                  "window picture: %s (%s, %s colours)\n"
                  "wizard picture: %s (%s, %s colours)\n"
                  % (shown_ms, own_kb / 1024.0, total_kb / 1024.0, picture, size, colours,
                     wizard_picture, wizard_size, wizard_colours))
        with open(os.path.join(args.artifacts, "pelmora_program.txt"), "w") as out:
            out.write(report)
        print(report, end="", flush=True)
        print("PASS", flush=True)
    finally:
        if designer.poll() is None:
            designer.kill()
            designer.wait(timeout=10)
        shutil.rmtree(profile, ignore_errors=True)
        for helper in (bus, display):
            helper.terminate()
            try:
                helper.wait(timeout=10)
            except subprocess.TimeoutExpired:
                helper.kill()
        output.close()


if __name__ == "__main__":
    main()
