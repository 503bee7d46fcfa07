"""HTTP(S) server for the web client tests. Prints its port, then one line
per request: "<METHOD> <path>". Answers:
  /echo        JSON of the request: method, path, cookie, contentType, body
  /cookie      200 with "Set-Cookie: A=1; path=/"
  /lowercookie 200 with "set-cookie: B=2" (name in lower case)
  /a/b         302 to the relative path /echo
  /created     201 with a Location of /echo
  /loop        302 to itself
  /missing     404
  /page        200 with the text "page"
  /upload      JSON of the multipart parts: name, filename, type, size;
               its line also names the files: "POST /upload a.pdf"
  /silent      never answers
  /other       302 to the same path on "localhost" (another host name)
  /posiljkainfo/pretraga.aspx
               a tracking form: an empty POST gets the form with hidden
               state and a session cookie; a POST of the form gets the
               result block, which quotes the code, the cookie and the
               view state it was sent
  /form.html   a page with a form whose inputs are self-closed
With --tls CERT KEY it speaks HTTPS."""
import json
import ssl
import sys
import time
from email.parser import BytesParser
from email.policy import HTTP
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", 0) or 0)
        body = self.rfile.read(length) if length else b""
        path = self.path.split("?")[0]
        if path != "/upload":
            print(self.command, path, flush=True)
        if path == "/echo":
            self.answer(200, json.dumps({
                "method": self.command,
                "path": self.path,
                "cookie": self.headers.get("Cookie"),
                "contentType": self.headers.get("Content-Type"),
                "body": body.decode("utf-8", "replace"),
            }).encode())
        elif path == "/cookie":
            self.answer(200, b"ok", [("Set-Cookie", "A=1; path=/")])
        elif path == "/lowercookie":
            self.answer(200, b"ok", [("set-cookie", "B=2")])
        elif path == "/a/b":
            self.answer(302, b"", [("Location", "/echo")])
        elif path == "/created":
            self.answer(201, b"", [("Location", "/echo")])
        elif path == "/loop":
            self.answer(302, b"", [("Location", "/loop")])
        elif path == "/missing":
            self.answer(404, b"not here")
        elif path == "/page":
            self.answer(200, b"page")
        elif path == "/upload":
            head = ("Content-Type: %s\r\n\r\n" % self.headers.get("Content-Type")).encode()
            message = BytesParser(policy=HTTP).parsebytes(head + body)
            parts = []
            if message.is_multipart():
                for part in message.iter_parts():
                    parts.append({
                        "name": part.get_param("name", header="content-disposition"),
                        "filename": part.get_filename(),
                        "type": part.get_content_type(),
                        "size": len(part.get_payload(decode=True) or b""),
                    })
            print(self.command, path, ",".join(p["filename"] or "" for p in parts), flush=True)
            self.answer(200, json.dumps({"contentType": self.headers.get("Content-Type"),
                                         "parts": parts}).encode())
        elif path == "/other":
            port = self.server.server_address[1]
            self.answer(302, b"", [("Location", "http://localhost:%d/echo" % port)])
        elif path == "/posiljkainfo/pretraga.aspx":
            if not body:
                page = ('<input type="hidden" name="__VIEWSTATE" id="__VIEWSTATE" value="a+b/c=" />'
                        '<input type="hidden" name="__EVENTVALIDATION" id="__EVENTVALIDATION" value="ev 1" />')
                self.answer(200, page.encode(), [("Set-Cookie", "ASP.NET_SessionId=s1; path=/")])
            else:
                fields = parse_qs(body.decode("ascii"), keep_blank_values=True)
                block = json.dumps({"code": fields.get("txtPrijemniBroj"), "viewstate": fields.get("__VIEWSTATE"),
                                    "validation": fields.get("__EVENTVALIDATION"),
                                    "cookie": self.headers.get("Cookie")})
                page = ("<h2>Rezultat</h2><div class=\"r\">%s</div><div>kraj</div>" % block.replace("<", ""))
                self.answer(200, page.encode())
        elif path == "/form.html":
            page = ('<html><body><p>Prijava</p><form action="/echo" method="post"><label>Ime</label>'
                    '<input id="user" value="pera" /><select><option>x</option></select>'
                    '<input id="pass" value="a&amp;b c" /></form></body></html>')
            self.answer(200, page.encode(), [("Content-Type", "text/html")])
        elif path == "/silent":
            time.sleep(60)
        else:
            self.answer(404)

    do_GET = handle_any
    do_POST = handle_any

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) == 4 and sys.argv[1] == "--tls":
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
