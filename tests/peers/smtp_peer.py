"""SMTP server for tests (aiosmtpd) with AUTH PLAIN/LOGIN on 127.0.0.1 and a free port.

Usage: smtp_peer.py CONFIG.json OUTDIR. The config holds:
  users: {"name": "password"}
  auth_required: true to refuse mail from a session that has not logged in
  tls: {"names": [...], "folder": path}  STARTTLS offered and required before AUTH and MAIL,
            with a certificate for those names signed by a CA made at start (peertls: the
            folder gets ca.pem and other-ca.pem)
Every accepted message is stored as OUTDIR/<n>.eml with OUTDIR/<n>.json beside it
({"from", "to": [...], "user", "tls"}, tls true when the session was under TLS); the .json is
written last, by rename.
"""

import asyncio
import json
import os
import ssl
import sys

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from aiosmtpd.smtp import SMTP, AuthResult  # noqa: E402

import peercommon  # noqa: E402
import peertls  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        config = json.load(f)
    outdir = sys.argv[2]
    users = config.get("users", {})
    counter = {"n": 0}

    def authenticator(server, session, envelope, mechanism, auth_data):
        try:
            login = auth_data.login.decode("utf-8")
            password = auth_data.password.decode("utf-8")
        except AttributeError:
            return AuthResult(success=False, handled=False)
        if users.get(login) == password:
            session.pelmora_user = login
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False)

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            counter["n"] += 1
            base = os.path.join(outdir, "%04d" % counter["n"])
            with open(base + ".eml", "wb") as f:
                f.write(envelope.original_content or envelope.content)
            meta = {"from": envelope.mail_from, "to": list(envelope.rcpt_tos),
                    "user": getattr(session, "pelmora_user", None),
                    "tls": session.ssl is not None}
            with open(base + ".json.part", "w", encoding="utf-8") as f:
                json.dump(meta, f)
            os.replace(base + ".json.part", base + ".json")
            return "250 Message accepted for delivery"

    handler = Handler()
    tls = config.get("tls")
    context = None
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(peertls.make_certificates(tls["names"], tls["folder"]))

    def factory():
        return SMTP(handler, hostname="pelmora-test-peer", authenticator=authenticator,
                    auth_required=bool(config.get("auth_required", True)),
                    auth_require_tls=context is not None,
                    tls_context=context, require_starttls=context is not None)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    peercommon.announce_port(server.sockets[0].getsockname()[1])
    peercommon.exit_when_stdin_closes()
    loop.run_forever()


if __name__ == "__main__":
    main()
