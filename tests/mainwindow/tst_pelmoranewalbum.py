"""A user's road through the built designer, driven through the accessibility interface: the
first wizard creates an album from a sample style, the quit question saves it, and a second run
tries a damaged copy of it (its cover's page mode lost), is told it cannot be opened, and opens
the album itself from the wizard. Run under xvfb-run and dbus-run-session (see CMakeLists.txt).

tst_pelmoranewalbum.py <programs folder of the build>
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.dom.minidom

import pyatspi
from gi.repository import Atspi, GLib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import atspi_driver  # noqa: E402
from atspi_driver import application, fail  # noqa: E402

TIMEOUT = 90.0  # seconds for any one thing to appear (a loaded machine starts the web engine slowly)


def wait_for(what, probe, timeout=TIMEOUT):
    return atspi_driver.wait_for(what, probe, timeout)


def window(app, title):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.name == title:
            return w
    return None


def find(root, role, names):
    return pyatspi.findDescendant(root, lambda a: a is not None and a.getRoleName() == role and a.name in names)


def find_all(root, role):
    return pyatspi.findAllDescendants(root, lambda a: a is not None and a.getRoleName() == role)


def act(accessible):
    # An action that opens a modal question answers only once the question is gone: the call
    # gives up waiting for the reply, and the question is looked for next.
    try:
        accessible.queryAction().doAction(0)
    except GLib.GError:
        pass


def press(root, names):
    act(wait_for("button %s" % (names,), lambda: find(root, "push button", names)))


def start(programs, profile):
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", USERPROFILE=profile,
               QTWEBENGINE_DISABLE_SANDBOX="1", QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu")
    env.pop("QT_QPA_PLATFORM", None)
    log = open(os.path.join(programs, "run.log"), "ab")
    return subprocess.Popen([os.path.join(programs, "Pelmora")], cwd=programs, env=env, stdout=log, stderr=log)


# Ends the designer through its menu and the quit question; gives the main window's title.
def quit_with(app, answer, process):
    main = wait_for("the main window", lambda: next((app.getChildAtIndex(i) for i in range(app.childCount)
                                                     if app.getChildAtIndex(i).name.startswith("Pelmora - ")), None))
    title = main.name
    item = wait_for("the menu item Salir", lambda: find(main, "menu item", ["Salir"]))
    act(item)
    box = wait_for("the quit question", lambda: window(app, "Guardar cambios") or window(app, "Save changes"))
    press(box, answer)
    try:
        code = process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        fail("the designer did not end after the quit question")
    if code != 0:
        fail("the designer ended with %d" % code)
    return title


def main():
    Atspi.set_timeout(5000, 15000)
    built = sys.argv[1]
    work = tempfile.mkdtemp(prefix="pelmora-road-")
    programs = os.path.join(work, "programs")
    os.makedirs(programs)
    for name in ("Pelmora", "deployment.ini"):
        shutil.copy2(os.path.join(built, name), programs)
    # The settings as shipped, with every tip still to show.
    shutil.copy2(os.path.join(os.path.dirname(__file__), "..", "..", "data", "config.cfg"), programs)
    for name in ("products", "templates"):
        shutil.copytree(os.path.join(built, name), os.path.join(programs, name))
    profile = os.path.join(work, "profile")
    os.makedirs(profile)
    album = os.path.join(profile, "Pelmora", "albums", "verano", "album.pmx")
    # In a session of its own, so that its bus daemon ends with it.
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], start_new_session=True)
    process = None
    try:
        # First run: the wizard creates the album.
        process = start(programs, profile)
        app = wait_for("the designer", lambda: application("Pelmora"))
        wizard = wait_for("the wizard", lambda: window(app, "Nuevo Proyecto") or window(app, "New project"))
        name = wait_for("the name field", lambda: find(wizard, "text", ["Nombre del album"]))
        name.queryEditableText().setTextContents("Verano")
        # The first style (Boda) and the first page count (20) are chosen already.
        press(wizard, ["crear álbum", "crear album"])
        wait_for("the album file", lambda: os.path.isfile(album))
        quit_with(app, ["Guardar", "Save"], process)
        doc = xml.dom.minidom.parse(album)
        root = doc.documentElement
        pages = [n for n in root.childNodes if n.nodeType == n.ELEMENT_NODE and n.tagName == "page"]
        if root.getAttribute("albumName") != "verano" or len(pages) != 10:
            fail("album.pmx holds %s with %d pages" % (root.getAttribute("albumName"), len(pages)))

        # A copy whose cover is no cover any more: the designer says so and stays.
        damaged = os.path.join(profile, "Pelmora", "albums", "danado", "album.pmx")
        os.makedirs(os.path.dirname(damaged))
        with open(album, encoding="utf-8") as source, open(damaged, "w", encoding="utf-8") as copy:
            text = source.read()
            cover = text.index("<specialPage")
            end = text.index(">", cover)
            copy.write(text[:cover] + text[cover:end].replace('pageMode="1"', 'pageMode="0"') + text[end:])

        # Second run: the wizard is asked for the damaged copy, then opens the album from its file.
        process = start(programs, profile)
        app = wait_for("the designer again", lambda: application("Pelmora"))
        for path in (damaged, album):
            wizard = wait_for("the wizard", lambda: window(app, "Nuevo Proyecto") or window(app, "New project"))
            press(wizard, ["Abrir proyecto empezado", "Open project"])
            dialog = wait_for("the file dialog", lambda: window(app, "Open Album"))
            field = wait_for("the file name field", lambda: next(iter(find_all(dialog, "text")), None))
            field.queryEditableText().setTextContents(path)
            press(dialog, ["Open", "Abrir", "&Open"])
            if path == damaged:
                refused = wait_for("the message that it cannot be opened", lambda: window(app, "Abrir álbum"))
                press(refused, ["OK", "&OK", "Aceptar"])
                wait_for("the message gone", lambda: window(app, "Abrir álbum") is None)
                if process.poll() is not None:
                    fail("the designer ended on the damaged album (%d)" % process.returncode)
        title = quit_with(app, ["No", "No Guardar"], process)
        if title != "Pelmora - verano":
            fail("the reopened album is titled %r" % title)
        process = None
        print("PASS", flush=True)
    finally:
        if process is not None and process.poll() is None:
            process.kill()
        os.killpg(bus.pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
