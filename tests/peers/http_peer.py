"""Scriptable HTTP server for tests, playing the print service on 127.0.0.1 and a free port.

Usage: http_peer.py CONFIG.json RECORD.jsonl. The config is read again for every request, so a
test may change it while the peer runs (write a new file and rename it over the old one):
  routes: {"/path": [answer, ...], "POST /path": [...]}
      the answers of that path (the query is part of the path when the key holds "?"),
      given in turn; the last one repeats. A key with the method wins over one without.
  folders: {"/update/": "/local/folder"}  files served below a prefix; 404 when missing
  default: answer for everything else (404 "not found" when absent)
An answer: {status, reason, body, body_b64, body_file, headers: {name: value},
            close: true (drop the connection without a reply), delay_ms}
Every request is appended to RECORD.jsonl before it is answered:
  {"method", "path", "headers": [[name, value], ...], "body_b64"}
"""

import base64
import json
import os
import socket
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peercommon  # noqa: E402

CONFIG_PATH = sys.argv[1]
RECORD_PATH = sys.argv[2]
LOCK = threading.Lock()
STATE = {"config_text": None, "config": {}, "hits": {}}


def load_config():
    try:
        with open(CONFIG_PATH, encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return STATE["config"]
    if text != STATE["config_text"]:
        # A new script starts its sequences again.
        STATE["config_text"] = text
        STATE["config"] = json.loads(text)
        STATE["hits"] = {}
    return STATE["config"]


def choose_answer(method, target):
    path_only = target.split("?", 1)[0]
    with LOCK:
        config = load_config()
        routes = config.get("routes", {})
        for key in (method + " " + target, target, method + " " + path_only, path_only):
            if key in routes:
                answers = routes[key]
                if isinstance(answers, dict):
                    answers = [answers]
                hit = STATE["hits"].get(key, 0)
                STATE["hits"][key] = hit + 1
                return answers[min(hit, len(answers) - 1)]
        for prefix, folder in config.get("folders", {}).items():
            if path_only.startswith(prefix):
                relative = path_only[len(prefix):]
                local = os.path.realpath(os.path.join(folder, unquote(relative)))
                root = os.path.realpath(folder)
                if local.startswith(root + os.sep) and os.path.isfile(local):
                    return {"status": 200, "body_file": local}
                return {"status": 404, "body": "not found"}
        return config.get("default", {"status": 404, "body": "not found"})


def record(entry):
    line = json.dumps(entry, ensure_ascii=True) + "\n"
    with LOCK:
        with open(RECORD_PATH, "a", encoding="ascii") as f:
            f.write(line)
            f.flush()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # noqa: A002 - keep stderr quiet
        pass

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    while self.rfile.readline().strip():
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def handle_any(self):
        body = self.read_body()
        record({
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_b64": base64.b64encode(body).decode("ascii"),
        })
        answer = choose_answer(self.command, self.path)
        if answer.get("delay_ms"):
            time.sleep(answer["delay_ms"] / 1000.0)
        if answer.get("close"):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return
        if "body_file" in answer:
            with open(answer["body_file"], "rb") as f:
                payload = f.read()
        elif "body_b64" in answer:
            payload = base64.b64decode(answer["body_b64"])
        else:
            payload = answer.get("body", "").encode("utf-8")
        self.send_response(int(answer.get("status", 200)), answer.get("reason"))
        headers = answer.get("headers", {})
        if not any(k.lower() == "content-type" for k in headers):
            self.send_header("Content-Type", "text/plain; charset=utf-8")
        for name, value in headers.items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(payload)

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_DELETE = handle_any
    do_HEAD = handle_any


def main():
    open(RECORD_PATH, "a").close()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    peercommon.announce_port(server.server_address[1])
    peercommon.exit_when_stdin_closes()
    server.serve_forever()


if __name__ == "__main__":
    main()
