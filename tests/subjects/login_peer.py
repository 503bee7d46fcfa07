"""Imitation of the register's web site for the web login tests. Prints its
port, then "<METHOD> <path> <cookie or -> [<body>]" per request.
  GET  /montenegro/index.asp       without the session cookie: 302 to
                                   /montenegro/asp/<SESSION PAGE> (argument 1)
  GET  /montenegro/asp/<page>      200
  POST /montenegro/asp/logon.asp   200, sets the session cookie"""
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SESSION_PAGE = sys.argv[1]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, headers=()):
        body = b"<html></html>"
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        cookie = self.headers.get("Cookie") or "-"
        print("GET", self.path, cookie, flush=True)
        if self.path == "/montenegro/index.asp" and "ASPSESSION=ok" not in cookie:
            self.answer(302, [("Location", "/montenegro/asp/" + SESSION_PAGE)])
        else:
            self.answer(200)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0) or 0))
        print("POST", self.path, self.headers.get("Cookie") or "-", body.decode(), flush=True)
        self.answer(200, [("Set-Cookie", "ASPSESSION=ok; path=/")])

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
