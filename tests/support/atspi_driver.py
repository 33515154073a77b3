"""What the whole-program tests share when they drive a built program through the accessibility
interface: failing with a message, bounded waits and walking the tree."""
import sys
import time

import pyatspi


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def wait_for(what, probe, seconds):
    """probe's first true answer within seconds, else the test fails."""
    print("waiting for " + what, flush=True)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the tree changes while it is read
            found = None
        if found:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def application(name):
    """The running application of that name on the accessibility bus, or None."""
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app is not None and app.name == name:
            return app
    return None
