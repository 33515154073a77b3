"""FTP server for tests (pyftpdlib) on 127.0.0.1 and a free port.

Usage: ftp_peer.py CONFIG.json. The config holds:
  users: [{name, password, home, perm}]   perm defaults to "elradfmwMT"
  anonymous_home: folder for anonymous logins (optional)
  idle_timeout: seconds after which an idle control connection is closed (optional)
  mlsd: false to offer LIST only (no MLST/MLSD in FEAT)
  auth_failed_delay: seconds a refused login waits (default 0)
  listings: {"/ftp/path": {"list": [lines], "mlsd": [lines], "encoding": "utf-8"}}
            crafted replies for LIST and MLSD of that folder, whatever the disk holds
  tls: {"names": [...], "folder": path}  explicit FTPS (AUTH TLS), required on the control and
            data connections, with a certificate for those names (IP addresses or host names)
            signed by a CA made at start; the folder gets ca.pem, that CA, and other-ca.pem, a CA
            of the same name with another key that signed nothing
  max_cons_per_ip: control connections one client address may hold at once (0: no limit);
            one more is answered "421 Too many connections" and closed
  commands_file: every command received is appended there as "tls VERB" or "plain VERB"
            (the verb only, so no password is written)
  faults: [{verb, action, first, times, path}] what goes wrong, counted over every connection:
            the matching commands (verb, and the FTP path when given) from the first-th on, times
            of them in a row (0: every later one too). action is one of
              drop         the control connection (and any data connection) closes, no reply
              refuse       the command is not run: "550 Refused by the test peer." ("530 Login
                           refused by the test peer." for PASS)
              abort        a transfer moves part of its data (the first half of a listing's
                           lines or of a file's bytes), then its data connection closes with "426
                           Transfer aborted by the test peer."; an upload keeps what its first
                           read brings, takes the rest in without keeping it and answers 426 once
                           the client has sent it all
              drop_midway  a transfer moves part of its data, then the data and control
                           connections close without a reply
"""

import datetime
import ipaddress
import json
import logging
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pyftpdlib.authorizers import DummyAuthorizer  # noqa: E402
from pyftpdlib.handlers import FTPHandler  # noqa: E402
from pyftpdlib.servers import FTPServer  # noqa: E402

import peercommon  # noqa: E402
from ftpfaults import Faults, fault_dtp_handler  # noqa: E402
from peertls import make_certificates  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        config = json.load(f)

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

    authorizer = DummyAuthorizer()
    for user in config.get("users", []):
        authorizer.add_user(user["name"], user["password"], user["home"],
                            perm=user.get("perm", "elradfmwMT"))
    if config.get("anonymous_home"):
        authorizer.add_anonymous(config["anonymous_home"])

    listings = config.get("listings", {})
    tls = config.get("tls")
    commands_file = config.get("commands_file")
    faults = Faults(config.get("faults", []))
    base = FTPHandler
    dtp_base = base.dtp_handler
    if tls:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
        base = TLS_FTPHandler

        class DataHandler(TLS_DTPHandler):
            # libcurl starts a data connection's handshake before its STOR or RETR; pyftpdlib
            # would take that early read for a closed connection and drop it.
            def readable(self):
                if self._ssl_accepting:
                    return True
                return TLS_DTPHandler.readable(self)

        dtp_base = DataHandler

    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            if commands_file:
                secure = getattr(self, "_ssl_established", False)
                with open(commands_file, "a", encoding="utf-8") as f:
                    f.write("%s %s\n" % ("tls" if secure else "plain", cmd))
            return base.pre_process_command(self, line, cmd, arg)

        def process_command(self, cmd, *args, **kwargs):
            if faults.act(self, cmd, args):
                return
            base.process_command(self, cmd, *args, **kwargs)
            # An upload refused on its own moves no data: its fault must not wait for the next.
            if getattr(self, "fault_in_transfer", None) and self._last_response[:1] in ("4", "5"):
                self.fault_in_transfer = None

        def _crafted(self, path, kind):
            entry = listings.get(self.fs.fs2ftp(path))
            if entry is None or kind not in entry:
                return None
            encoding = entry.get("encoding", "utf-8")
            lines = entry[kind]
            text = "".join(line + "\r\n" for line in lines)
            return text.encode(encoding, "surrogateescape")

        def ftp_LIST(self, path):
            data = self._crafted(path, "list")
            if data is None:
                return base.ftp_LIST(self, path)
            self.push_dtp_data(data, isproducer=False, cmd="LIST")
            return path

        def ftp_MLSD(self, path):
            data = self._crafted(path, "mlsd")
            if data is None:
                return base.ftp_MLSD(self, path)
            self.push_dtp_data(data, isproducer=False, cmd="MLSD")
            return path

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = float(config.get("auth_failed_delay", 0))
    Handler.banner = "pelmora test peer ready."
    if "idle_timeout" in config:
        Handler.timeout = float(config["idle_timeout"])
    if not config.get("mlsd", True):
        Handler.proto_cmds = {name: entry for name, entry in base.proto_cmds.items()
                              if name not in ("MLSD", "MLST")}
    Handler.dtp_handler = fault_dtp_handler(dtp_base)
    if tls:
        Handler.certfile = make_certificates(tls["names"], tls["folder"])
        Handler.tls_control_required = True
        Handler.tls_data_required = True

    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons_per_ip = int(config.get("max_cons_per_ip", 0))
    peercommon.announce_port(server.socket.getsockname()[1])
    peercommon.exit_when_stdin_closes()
    # A bounded poll, so timed tasks (idle timeouts, delayed login refusals) run on time.
    server.serve_forever(timeout=0.1, handle_exit=False)


if __name__ == "__main__":
    main()
