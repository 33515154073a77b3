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


def make_certificates(names, folder):
    """A CA, a server certificate it signs for `names`, and an unrelated CA of the same name."""
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

    now = datetime.datetime.now(datetime.timezone.utc)
    start = now - datetime.timedelta(days=1)
    end = now + datetime.timedelta(days=7)

    def pem(cert):
        return cert.public_bytes(serialization.Encoding.PEM)

    def make_ca():
        key = ec.generate_private_key(ec.SECP256R1())
        name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "pelmora test CA")])
        cert = (x509.CertificateBuilder()
                .subject_name(name).issuer_name(name).public_key(key.public_key())
                .serial_number(x509.random_serial_number())
                .not_valid_before(start).not_valid_after(end)
                .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
                .add_extension(x509.KeyUsage(digital_signature=False, content_commitment=False,
                                             key_encipherment=False, data_encipherment=False,
                                             key_agreement=False, key_cert_sign=True, crl_sign=True,
                                             encipher_only=False, decipher_only=False), critical=True)
                .add_extension(x509.SubjectKeyIdentifier.from_public_key(key.public_key()), critical=False)
                .sign(key, hashes.SHA256()))
        return key, cert

    ca_key, ca_cert = make_ca()
    _, other_cert = make_ca()

    alt_names = []
    for name in names:
        try:
            alt_names.append(x509.IPAddress(ipaddress.ip_address(name)))
        except ValueError:
            alt_names.append(x509.DNSName(name))
    key = ec.generate_private_key(ec.SECP256R1())
    cert = (x509.CertificateBuilder()
            .subject_name(x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, names[0])]))
            .issuer_name(ca_cert.subject).public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(start).not_valid_after(end)
            .add_extension(x509.SubjectAlternativeName(alt_names), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .add_extension(x509.AuthorityKeyIdentifier.from_issuer_public_key(ca_key.public_key()),
                           critical=False)
            .sign(ca_key, hashes.SHA256()))

    server_file = os.path.join(folder, "server.pem")
    with open(server_file, "wb") as f:
        f.write(pem(cert))
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    with open(os.path.join(folder, "ca.pem"), "wb") as f:
        f.write(pem(ca_cert))
    with open(os.path.join(folder, "other-ca.pem"), "wb") as f:
        f.write(pem(other_cert))
    return server_file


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
    base = FTPHandler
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

    class Handler(base):
        def pre_process_command(self, line, cmd, arg):
            if commands_file:
                secure = getattr(self, "_ssl_established", False)
                with open(commands_file, "a", encoding="utf-8") as f:
                    f.write("%s %s\n" % ("tls" if secure else "plain", cmd))
            return base.pre_process_command(self, line, cmd, arg)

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
    if tls:
        Handler.certfile = make_certificates(tls["names"], tls["folder"])
        Handler.tls_control_required = True
        Handler.tls_data_required = True
        Handler.dtp_handler = DataHandler

    server = FTPServer(("127.0.0.1", 0), Handler)
    server.max_cons_per_ip = int(config.get("max_cons_per_ip", 0))
    peercommon.announce_port(server.socket.getsockname()[1])
    peercommon.exit_when_stdin_closes()
    # A bounded poll, so timed tasks (idle timeouts, delayed login refusals) run on time.
    server.serve_forever(timeout=0.1, handle_exit=False)


if __name__ == "__main__":
    main()
