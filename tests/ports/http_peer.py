"""HTTP server for the HTTP port tests: prints its port, then answers
POST /echo with what it got, /deny with 401 and /empty with an empty body."""
import json
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path == "/deny":
            self.send_response(401)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        answer = b""
        if self.path == "/echo":
            answer = json.dumps({
                "authorization": self.headers.get("Authorization"),
                "contentType": self.headers.get("Content-Type"),
                "body": body.decode("utf-8"),
            }).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
