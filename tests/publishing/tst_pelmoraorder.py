"""An order as a new user makes it in the built designer, driven through the accessibility
interface against the HTTP peer playing the print service: the first wizard creates an album,
the order button opens the service's pages, a first attempt ends on a closing address without an
order number (the user is told), a second one on the service's closing address pushed by the
page. The album is packed, a stand-in Dokari in the programs' folder is started once with the
package, and the designer's process ends by itself with exit code 0, without the quit question.
Run under xvfb-run and dbus-run-session (see CMakeLists.txt).

tst_pelmoraorder.py <programs folder of the build> <the test peers' folder>
"""
import hashlib
import json
import os
import select
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import xml.dom.minidom
import zipfile

import pyatspi
from gi.repository import Atspi, GLib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import atspi_driver  # noqa: E402
from atspi_driver import application, children, fail  # noqa: E402

TIMEOUT = 90.0  # seconds for any one thing to appear (a loaded machine starts the web engine slowly)
SIGNING_TEXT = "PmXorder-test-0123456789abcdefghijklmnopqrstuvwxyz"
BASE_NAME = "00012_00000345"


def wait_for(what, probe, timeout=TIMEOUT):
    return atspi_driver.wait_for(what, probe, timeout)


def top_level(app, role, title):
    """The shown window of that role and title (a closed dialog may stay in the tree)."""
    for window in children(app):
        if (window is not None and window.getRoleName() == role and window.name == title
                and window.getState().contains(pyatspi.STATE_SHOWING)):
            return window
    return None


def find(root, role, names):
    return pyatspi.findDescendant(root, lambda a: a is not None and a.getRoleName() == role and a.name in names)


def act(accessible):
    # An action that opens a modal run answers only once the run is over: the call gives up
    # waiting for the reply, and what it opened is looked for next.
    Atspi.set_timeout(500, 0)
    try:
        accessible.queryAction().doAction(0)
    except GLib.GError:
        pass
    finally:
        Atspi.set_timeout(5000, 15000)


def press(root, names):
    act(wait_for("button %s" % (names,), lambda: find(root, "push button", names)))


def service_page(script):
    return {"status": 200, "headers": {"Content-Type": "text/html; charset=utf-8"},
            "body": "<html><body><p>Su pedido</p><script>setTimeout(function(){ %s; }, 500);</script>"
                    "</body></html>" % script}


def start_peer(peers, work):
    """The print service's pages on 127.0.0.1; returns (process, port, record path)."""
    config = os.path.join(work, "service.json")
    record = os.path.join(work, "requests.jsonl")
    with open(config, "w", encoding="utf-8") as f:
        json.dump({
            # The completed order page, in turn: a closing address without an order number,
            # then the service's closing address pushed by the page itself.
            "routes": {"/public/pedido/": [service_page("location.href = '/public/close/abc_345'"),
                                           service_page("history.pushState({}, '', '/public/close/12_345/')")]},
            "default": {"status": 404, "body": "not found"},
        }, f)
    peer = subprocess.Popen(["/usr/bin/python3", os.path.join(peers, "http_peer.py"), config, record],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    ready, _, _ = select.select([peer.stdout], [], [], 30)
    line = peer.stdout.readline().decode() if ready else ""
    if not line.startswith("PORT "):
        peer.kill()
        fail("the HTTP peer did not start")
    return peer, int(line.split()[1]), record


def install_dokari(programs):
    """A stand-in that records each run's arguments and says something for Dokari.log."""
    path = os.path.join(programs, "Dokari")
    with open(path, "w") as f:
        f.write("#!/bin/sh\necho \"$@\" >> dokari-runs.txt\necho Dokari de prueba\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return os.path.join(programs, "dokari-runs.txt")


def order(app, main):
    """The order button, and "Continuar" when the print warning asks."""
    press(main, ["Tremalo"])
    found = wait_for("the print warning or the order dialog",
                     lambda: top_level(app, "alert", "Advertencia de impresión")
                     or top_level(app, "dialog", "Realizar Pedido"))
    if found.getRoleName() == "alert":
        press(found, ["Continuar"])
        wait_for("the order dialog", lambda: top_level(app, "dialog", "Realizar Pedido"))


def check_package(programs, runs):
    with open(runs) as f:
        lines = f.read().splitlines()
    if len(lines) != 1:
        fail("the stand-in Dokari ran %d times: %r" % (len(lines), lines))
    signature = hashlib.sha1((BASE_NAME + "_" + SIGNING_TEXT).encode()).hexdigest()[:8]
    package = os.path.join(programs, "tmp", BASE_NAME + "_" + signature)
    if lines[0] != "-f " + package:
        fail("Dokari was started with %r, not the package %s" % (lines[0], package))
    with zipfile.ZipFile(package) as archive:
        names = archive.namelist()
        pdfs = [BASE_NAME + kind for kind in ("_album.pdf", "_cover.pdf", "_thumb.pdf")]
        if names != pdfs + ["sign"]:
            fail("the package holds %r" % names)
        sign = archive.read("sign").decode()
        expected = "".join("%s  %s\n" % (hashlib.sha1(archive.read(n)).hexdigest(), n) for n in pdfs)
        if sign != expected:
            fail("the package's sign is %r" % sign)
    if sorted(os.listdir(os.path.join(programs, "tmp"))) != [os.path.basename(package)]:
        fail("tmp holds %r" % os.listdir(os.path.join(programs, "tmp")))
    with open(os.path.join(programs, "Dokari.log")) as f:
        if "Dokari de prueba" not in f.read():
            fail("Dokari's output is not in Dokari.log")


def main():
    Atspi.set_timeout(5000, 15000)
    built, peers = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="pelmora-order-")
    programs = os.path.join(work, "programs")
    os.makedirs(programs)
    for name in ("Pelmora", "deployment.ini", "config.cfg"):
        shutil.copy2(os.path.join(built, name), programs)
    for name in ("products", "templates"):
        shutil.copytree(os.path.join(built, name), os.path.join(programs, name))
    runs = install_dokari(programs)
    profile = os.path.join(work, "profile")
    os.makedirs(profile)
    album = os.path.join(profile, "Pelmora", "albums", "verano", "album.pmx")
    peer, port, record = start_peer(peers, work)
    # In a session of its own, so that its bus daemon ends with it.
    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], start_new_session=True)
    designer = None
    try:
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", USERPROFILE=profile, LANG="es_ES.UTF-8",
                   QTWEBENGINE_DISABLE_SANDBOX="1", QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu",
                   PELMORA_WEB_HOST="127.0.0.1:%d" % port, PELMORA_WEB_TEST_HOST="127.0.0.1:%d" % port,
                   PELMORA_PACKAGE_SIGNING_TEXT=SIGNING_TEXT)
        for name in ("QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"):
            env.pop(name, None)
        output = open(os.path.join(work, "pelmora-output.txt"), "wb")
        designer = subprocess.Popen([os.path.join(programs, "Pelmora")], cwd=programs, env=env,
                                    stdout=output, stderr=output)
        app = wait_for("the designer", lambda: application("Pelmora"))
        wizard = wait_for("the wizard", lambda: top_level(app, "dialog", "Nuevo Proyecto"))
        name = wait_for("the name field", lambda: find(wizard, "text", ["Nombre del album"]))
        name.queryEditableText().setTextContents("Verano")
        press(wizard, ["crear álbum"])
        main = wait_for("the new album open", lambda: top_level(app, "frame", "Pelmora - verano"))

        # The service's page closes without an order number: no order is made, and the user hears it.
        order(app, main)
        box = wait_for("the message that no order was made", lambda: top_level(app, "alert", "Realizar Pedido"))
        wait_for("its text", lambda: pyatspi.findDescendant(
            box, lambda a: a is not None and a.getRoleName() == "label"
            and a.name.startswith("No se ha podido realizar su pedido")))
        press(box, ["OK", "Aceptar", "&OK"])
        wait_for("the message gone", lambda: top_level(app, "alert", "Realizar Pedido") is None)
        if os.path.exists(runs):
            fail("Dokari was started for an address without an order number")

        # Again: the page pushes the service's closing address; the designer packs, hands the
        # package to Dokari and ends.
        order(app, main)
        end = time.monotonic() + 2 * TIMEOUT
        while designer.poll() is None and time.monotonic() < end:
            try:
                if application("Pelmora") is not None and top_level(application("Pelmora"), "alert", "Guardar cambios"):
                    fail("the designer asked whether to save the album")
            except Exception:  # the tree goes away with the designer
                pass
            time.sleep(0.2)
        code = designer.poll()
        if code is None:
            fail("the designer did not end after the hand-over to Dokari")
        if code != 0:
            fail("the designer ended with exit code %d" % code)
        designer = None

        check_package(programs, runs)
        with open(os.path.join(programs, "pelmora.log"), encoding="utf-8") as f:
            log = f.read().splitlines()
        if not any(line.endswith("] Pedir album - Empaquetando y envio") for line in log):
            fail("the log does not show the packing")
        if not any("/public/close/abc_345" in line for line in log):
            fail("the log does not name the closing address without numbers")
        if not log[-1].endswith("] Cierre Pelmora"):
            fail("the log ends with %r" % log[-1:])
        if not os.path.isfile(album):
            fail("the album was not saved before it was packed")
        root = xml.dom.minidom.parse(album).documentElement
        pages = len([n for n in root.childNodes if n.nodeType == n.ELEMENT_NODE and n.tagName == "page"])
        with open(record) as f:
            asked = [json.loads(line)["path"] for line in f]
        completed = "/public/pedido/?id_producto=1&num_pag=%d&id_provider=1" % (2 * pages)
        # The bare order page was completed each time and never went out, nor the closing addresses.
        orders = [path for path in asked if path.startswith(("/public/pedido/", "/public/close/"))]
        if orders != [completed, completed]:
            fail("the service was asked for %r" % asked)
        print("PASS", flush=True)
    finally:
        if designer is not None and designer.poll() is None:
            designer.kill()
            designer.wait(timeout=10)
        peer.stdin.close()
        try:
            peer.wait(timeout=10)
        except subprocess.TimeoutExpired:
            peer.kill()
        os.killpg(bus.pid, signal.SIGKILL)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
