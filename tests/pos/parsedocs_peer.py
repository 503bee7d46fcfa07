"""Document parser stand-in for the document uploader tests. Prints its
port, then one line per POST /pos/parsedocs: the document's id and its note,
read back from the form field "jsonpost" by python's own form parser.
A body that is no well-formed form, or a document whose id is 2, is
answered with a non-empty error."""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def answer(self, body):
        data = json.dumps(body, separators=(",", ":")).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0) or 0))
        if self.path != "/pos/parsedocs":
            self.answer({"error": "path"})
            return
        try:
            fields = parse_qs(body.decode("ascii"), keep_blank_values=True, strict_parsing=True)
            documents = json.loads(fields["jsonpost"][0])
            document = documents[0]
            print(document["id"], document["note"], len(document["document_item"]), flush=True)
        except Exception as error:  # anything the form or the JSON gets wrong
            print("bad", type(error).__name__, flush=True)
            self.answer({"error": "bad form"})
            return
        self.answer({"error": "odbijen" if document["id"] == 2 else ""})

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
