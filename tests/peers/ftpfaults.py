"""The faults the FTP test peer plays (see the faults entry in ftp_peer.py)."""

import logging

TRANSFERS = ("LIST", "MLSD", "NLST", "RETR", "STOR", "APPE")
LISTINGS = ("LIST", "MLSD", "NLST")
# Long enough for the part already pushed to reach the client over loopback first.
PART_DELAY = 0.3


class Faults:
    def __init__(self, entries):
        self._faults = [dict(entry, seen=0) for entry in entries]

    def _ftp_path(self, handler, cmd, args):
        if not args or not isinstance(args[0], str) or not handler.authenticated:
            return None
        if not handler.proto_cmds.get(cmd, {}).get("perm"):
            return None
        try:
            return handler.fs.fs2ftp(args[0])
        except Exception:  # noqa: BLE001 - a path the peer cannot map is no match
            return None

    def _due(self, handler, cmd, args):
        path = self._ftp_path(handler, cmd, args)
        due = None
        for fault in self._faults:
            if fault["verb"] != cmd:
                continue
            wanted = fault.get("path") or ""
            if wanted and (path is None or path.rstrip("/") != wanted.rstrip("/")):
                continue
            fault["seen"] += 1
            first = int(fault.get("first", 1))
            times = int(fault.get("times", 1))
            if due is None and fault["seen"] >= first and (times == 0 or fault["seen"] < first + times):
                due = fault["action"]
        return due

    def act(self, handler, cmd, args):
        """Plays the fault due for this command; True when the command must not run."""
        action = self._due(handler, cmd, args)
        if action is None:
            return False
        logging.info("test peer fault: %s on %s", action, cmd)
        if action == "drop":
            handler.close()
            return True
        if action == "refuse":
            if cmd == "PASS":
                handler.respond("530 Login refused by the test peer.")
            else:
                handler.respond("550 Refused by the test peer.")
            return True
        if cmd not in TRANSFERS:
            return False
        handler.fault_in_transfer = action
        if cmd in ("STOR", "APPE"):
            return False
        self._send_part(handler, cmd, args)
        return True

    @staticmethod
    def _send_part(handler, cmd, args):
        """Runs the command with its data held back, then sends only its first half."""
        pushed = []
        real_push = handler.push_dtp_data

        def hold(data, isproducer=False, file=None, cmd=None):
            pushed.append((data, isproducer, file, cmd))

        handler.push_dtp_data = hold
        try:
            getattr(handler, "ftp_" + cmd)(*args)
        finally:
            handler.push_dtp_data = real_push
        if not pushed:
            handler.fault_in_transfer = None  # the command failed on its own
            return
        data, isproducer, file, kind = pushed[0]
        if isproducer:
            chunks = []
            while True:
                chunk = data.more()
                if not chunk:
                    break
                chunks.append(chunk)
            data = b"".join(chunks)
        if file is not None:
            file.close()
        if cmd in LISTINGS:
            lines = data.splitlines(keepends=True)
            part = b"".join(lines[:len(lines) // 2])
        else:
            part = data[:len(data) // 2]
        real_push(part, isproducer=False, cmd=kind)


def fault_dtp_handler(base):
    """A data channel class over base that ends a faulted transfer part-way."""

    class FaultDTPHandler(base):
        def _fault(self):
            return getattr(self.cmd_channel, "fault_in_transfer", None)

        def _end_part_way(self):
            action = self._fault()
            self.cmd_channel.fault_in_transfer = None
            if self._closed or action is None:
                return
            control = self.cmd_channel
            if action == "abort":
                self._resp = ("426 Transfer aborted by the test peer.", logging.info)
                self.close()
            else:
                self._resp = None
                self.close()
                control.close()

        def close_when_done(self):
            if self._fault() is None:
                return base.close_when_done(self)
            self.ioloop.call_later(PART_DELAY, self._end_part_way)
            return None

        def handle_read(self):
            base.handle_read(self)
            action = self._fault()
            if not self.receive or action is None or self._closed:
                return
            if self.file_obj is not None:
                self.file_obj.flush()
            if action == "abort":
                # The rest is taken in and thrown away, and the reply comes once the client has
                # sent it all: a server that refuses an upload after reading it, whatever the
                # client's timing.
                self._data_wrapper = lambda chunk: b""
                return
            self._end_part_way()

        def handle_close(self):
            if self.receive and self._fault() == "abort" and not self._closed:
                self._end_part_way()
                return
            base.handle_close(self)

        # The base class binds its own handle_read to the event name.
        handle_read_event = handle_read

    return FaultDTPHandler
