"""Shared start-up of the test peers: the port line and the end on a closed stdin."""

import os
import sys
import threading


def announce_port(port):
    # The test helper reads this one line; nothing else goes to stdout.
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()


def exit_when_stdin_closes():
    # The test that started the peer closes stdin when done, or dies; either way we go.
    def watch():
        try:
            while sys.stdin.buffer.read(4096):
                pass
        except Exception:
            pass
        os._exit(0)

    thread = threading.Thread(target=watch, daemon=True)
    thread.start()
