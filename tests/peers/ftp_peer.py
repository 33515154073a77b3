"""FTP server for tests (pyftpdlib) on 127.0.0.1 and a free port.

Usage: ftp_peer.py CONFIG.json. The config holds:
  users: [{name, password, home, perm}]   perm defaults to "elradfmwMT"
  anonymous_home: folder for anonymous logins (optional)
  idle_timeout: seconds after which an idle control connection is closed (optional)
  mlsd: false to offer LIST only (no MLST/MLSD in FEAT)
  auth_failed_delay: seconds a refused login waits (default 0)
  listings: {"/ftp/path": {"list": [lines], "mlsd": [lines], "encoding": "utf-8"}}
            crafted replies for LIST and MLSD of that folder, whatever the disk holds
  mtimes: {"/local/file": seconds since the epoch}
"""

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


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        config = json.load(f)

    logging.basicConfig(level=logging.WARNING, stream=sys.stderr)

    for path, seconds in config.get("mtimes", {}).items():
        os.utime(path, (seconds, seconds))

    authorizer = DummyAuthorizer()
    for user in config.get("users", []):
        authorizer.add_user(user["name"], user["password"], user["home"],
                            perm=user.get("perm", "elradfmwMT"))
    if config.get("anonymous_home"):
        authorizer.add_anonymous(config["anonymous_home"])

    listings = config.get("listings", {})

    class Handler(FTPHandler):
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
                return FTPHandler.ftp_LIST(self, path)
            self.push_dtp_data(data, isproducer=False, cmd="LIST")
            return path

        def ftp_MLSD(self, path):
            data = self._crafted(path, "mlsd")
            if data is None:
                return FTPHandler.ftp_MLSD(self, path)
            self.push_dtp_data(data, isproducer=False, cmd="MLSD")
            return path

    Handler.authorizer = authorizer
    Handler.auth_failed_timeout = float(config.get("auth_failed_delay", 0))
    Handler.banner = "pelmora test peer ready."
    if "idle_timeout" in config:
        Handler.timeout = float(config["idle_timeout"])
    if not config.get("mlsd", True):
        Handler.proto_cmds = {name: spec for name, spec in FTPHandler.proto_cmds.items()
                              if name not in ("MLSD", "MLST")}

    server = FTPServer(("127.0.0.1", 0), Handler)
    peercommon.announce_port(server.socket.getsockname()[1])
    peercommon.exit_when_stdin_closes()
    # A bounded poll, so timed tasks (idle timeouts, delayed login refusals) run on time.
    server.serve_forever(timeout=0.1, handle_exit=False)


if __name__ == "__main__":
    main()
