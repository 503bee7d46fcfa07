"""Imitation of the central server's update endpoint for the update tests.
Prints its port, then one line per request:
  "POST <path> <description as compact JSON>"  for an update request
  "GET <path>"                                  for a file download
The update request must be a form ("application/x-www-form-urlencoded")
whose field "data" holds the device description as JSON; anything else is
refused with 400. The answer is chosen by the query item "case" of the
update address:
  current     {"update": []}
  notarray    {"update": 5}
  missing     {"version": "1"}
  list        []
  garbage     not JSON at all
  files       file, query, exec and unknown items, good and bad (see FILES)
  queries     only query and exec items
Files are served under .../files/<name>; .../files/missing is a 404.
With --tls CERT KEY it speaks HTTPS."""
import hashlib
import json
import ssl
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

FILES = {
    "a.txt": b"first file\n",
    "tool.dll": b"\x00\x01binary\xff",
    "run.sh": b"#!/bin/sh\necho run\n",
    "plain.sh": b"#!/bin/sh\necho plain\n",
    "signed.bin": b"signed content",
}


def sha256(name):
    return hashlib.sha256(FILES[name]).hexdigest()


def answer_for(case, base):
    if case == "current":
        return {"update": []}
    if case == "notarray":
        return {"update": 5}
    if case == "missing":
        return {"version": "1"}
    if case == "list":
        return []
    if case == "queries":
        return {"version": "20990101000002", "update": [
            {"type": "query", "sql": "CREATE TABLE upd_top (id INT)"},
            {"type": "exec", "object": "/probe", "method": "poke(from-query-run)"},
        ]}
    if case == "files":
        return {"version": "20990101000002", "update": [
            # relative address, resolved against the update address
            {"type": "file", "file": "a.txt", "url": "files/a.txt"},
            {"type": "file", "file": "lib/tool.dll", "url": base + "/files/tool.dll"},
            {"type": "file", "file": "bin/run.sh", "url": "files/run.sh", "executable": True},
            {"type": "file", "file": "bin/plain.sh", "url": "files/plain.sh", "executable": False},
            {"type": "file", "file": "signed.bin", "url": "files/signed.bin", "sha256": sha256("signed.bin")},
            {"type": "file", "file": "forged.bin", "url": "files/a.txt", "sha256": sha256("signed.bin")},
            {"type": "file", "file": "../escape.txt", "url": "files/a.txt"},
            {"type": "file", "file": "/tmp/absolute.txt", "url": "files/a.txt"},
            {"type": "file", "file": "gone.txt", "url": "files/missing"},
            {"type": "query", "version": "20990101000001", "sql": "CREATE TABLE upd_one (id INT)"},
            {"type": "query", "sql": "INSERT INTO upd_one (id) VALUES (7)"},
            {"type": "query", "version": "20990101000003", "sql": "INSERT INTO no_such_table VALUES (1)"},
            {"type": "exec", "object": "/probe", "method": "poke(hello)"},
            {"type": "exec", "object": "/nobody", "method": "poke(x)"},
            {"type": "File", "file": "x.txt", "url": "files/a.txt"},
        ]}
    return None


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="application/json"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        path = urlsplit(self.path).path
        print("GET", path, flush=True)
        # Files live in "files" beside any update address.
        name = path.split("/files/", 1)[1] if "/files/" in path else None
        if name in FILES:
            self.reply(200, FILES[name], "application/octet-stream")
        else:
            self.reply(404, b"not here", "text/plain")

    def do_POST(self):
        parts = urlsplit(self.path)
        length = int(self.headers.get("Content-Length", 0) or 0)
        raw = self.rfile.read(length) if length else b""
        if self.headers.get("Content-Type") != "application/x-www-form-urlencoded":
            print("POST", parts.path, "REFUSED content type", self.headers.get("Content-Type"), flush=True)
            self.reply(400, b'{"error": "form expected"}')
            return
        try:
            form = parse_qs(raw.decode("ascii"), strict_parsing=True, keep_blank_values=True)
            description = json.loads(form["data"][0])
            if set(form) != {"data"}:
                raise ValueError("extra fields %s" % sorted(form))
        except (ValueError, KeyError, UnicodeDecodeError) as error:
            print("POST", parts.path, "REFUSED", str(error).replace("\n", " "), flush=True)
            self.reply(400, b'{"error": "bad form"}')
            return
        print("POST", parts.path, json.dumps(description, sort_keys=True), flush=True)
        case = parse_qs(parts.query).get("case", [""])[0]
        scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
        base = "%s://127.0.0.1:%d" % (scheme, self.server.server_address[1])
        if case == "garbage":
            self.reply(200, b"this is not json")
            return
        answer = answer_for(case, base)
        if answer is None:
            self.reply(404, b"", "text/plain")
            return
        self.reply(200, json.dumps(answer).encode())


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    if len(sys.argv) >= 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
