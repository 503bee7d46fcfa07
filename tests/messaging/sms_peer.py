"""Imitations of the SMS job service and of the operator's web portal, on
127.0.0.1 at a free port, which it prints first; then one JSON line per
request: {"method", "path", "auth", "cookie", "body"}.

Job service (JSON over POST):
  /jobs      "pull" answers {"sms": JOBS} once, then {"sms": []};
             "push" answers {} (taken), or {"error": ...} for the first
             --refuse N reports
  /fail      HTTP 500
  /slow      answers after 3 seconds
  /notjson   answers a text that is no JSON
Portal (form posts):
  /my/TOKEN                         login with --login USER:PASS; the reply
                                    links the SMS page and sets a cookie
  /my/<32 chars>/services_sms       the send page (needs the cookie)
  /my/<32 chars>/services_sms/send  "Poruka je poslata" (--portal-refuse:
                                    an error page instead)
Options: --jobs JSON, --refuse N, --login USER:PASS, --token TOKEN."""
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs


def option(name, default=None):
    if name in sys.argv:
        return sys.argv[sys.argv.index(name) + 1]
    return default


JOBS = json.loads(option("--jobs", "[]"))
REFUSE = [int(option("--refuse", "0"))]
PULLED = [False]
LOGIN = option("--login", "user:secret").split(":", 1)
TOKEN = option("--token", "tok")
PAGE = "/my/0123456789abcdef0123456789abcdef/services_sms"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        if isinstance(body, str):
            body = body.encode()
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        cookie = self.headers.get("Cookie", "")
        print(json.dumps({"method": "POST", "path": self.path, "auth": self.headers.get("Authorization", ""),
                          "cookie": cookie, "body": body}), flush=True)
        path = self.path.split("?")[0]
        if path == "/jobs":
            request = json.loads(body)
            if request.get("command") == "pull":
                jobs = [] if PULLED[0] else JOBS
                PULLED[0] = True
                return self.answer(200, json.dumps({"sms": jobs}))
            if REFUSE[0] > 0:
                REFUSE[0] -= 1
                return self.answer(200, json.dumps({"error": None}))
            return self.answer(200, "{}")
        if path == "/fail":
            return self.answer(500, "{}")
        if path == "/slow":
            time.sleep(3)
            return self.answer(200, "{}")
        if path == "/notjson":
            return self.answer(200, "hello")
        if path == "/my/" + TOKEN:
            form = parse_qs(body, keep_blank_values=True)
            if form.get("username") == [LOGIN[0]] and form.get("password") == [LOGIN[1]]:
                return self.answer(200, '<html><a href="%s">SMS</a></html>' % PAGE,
                                   [("Set-Cookie", "session=s1; path=/")])
            return self.answer(200, "<html>Pogresna lozinka</html>")
        if path == PAGE and "session=s1" in cookie:
            return self.answer(200, '<form action="send"><input name="phone"><textarea name="message"></textarea></form>')
        if path == PAGE + "/send" and "session=s1" in cookie:
            if "--portal-refuse" in sys.argv:
                return self.answer(200, "<html>Greska</html>")
            return self.answer(200, "<html><p>Poruka je poslata</p></html>")
        return self.answer(404, "not here")


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
