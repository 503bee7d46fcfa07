#!/usr/bin/env python3
"""A stand-in for the central server: checks every request's envelope and
its HS256 token with python's own hmac, answers from fixtures and keeps what
tills pushed. Prints its port first, then one JSON line per request:
{"path": ..., "command": ..., "auth": "ok" | reason, "claims": {...}}, with
what a pull asked for ("invoice": 17, "document": {...}) and what a push
carried ("shifts" and "documents": their ids, "lines": the documents' lines,
"repeated": the documents it already held). A document or shift pushed
again gets its first answer back; --fail-push N refuses the N-th push.

Paths choose a mode: /slow answers after --delay seconds, /silent never
answers, /error refuses every request, /text answers plain text,
/unauthorized answers 401, /canned/NAME answers the bytes of the file NAME
in --canned (read at each request, so a test writes it just before), with
the HTTP status of the query item "status" (200 without it).

Paths under /access serve an access centre's synchronisation (no token, no
command member; see access_answer): /access answers, /access/refuse refuses
every upload, /access/drop keeps what a request carried and then drops the
connection in the middle of the reply, /access/silent never answers,
/access/slow answers after --delay seconds, /access/foreign confirms an
event naming a file it was not sent.
"""
import argparse
import base64
import hashlib
import hmac
import json
import os
import re
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--fixtures", help="JSON file of users, tables, cards, files, documents")
parser.add_argument("--token", default="", help="a bearer token accepted as is")
parser.add_argument("--delay", type=float, default=3.0)
parser.add_argument("--items", type=int, default=0, help="generate that many items on clone")
parser.add_argument("--quiet", action="store_true", help="print no request lines")
parser.add_argument("--fiscal-records", help="JSON file of fiscal records for the Montenegrin look-ups")
parser.add_argument("--canned", help="folder of canned replies for /canned/NAME")
parser.add_argument("--access", help="JSON file of an access centre's clone and pull replies")
parser.add_argument("--fail-push", type=int, default=0,
                    help="refuse the push request of that number (counted from 1), storing nothing of it")
args = parser.parse_args()

fixtures = {}
if args.fixtures:
    with open(args.fixtures, encoding="utf-8") as f:
        fixtures = json.load(f)

fiscal_records = []
if args.fiscal_records:
    with open(args.fiscal_records, encoding="utf-8") as f:
        fiscal_records = json.load(f)

lock = threading.Lock()
state = {"access": {}, "files": {}, "remote": 10000, "numbers": {}, "documents": {}, "shifts": {}, "subject": 5000,
         "barcode": 7000, "pushes": 0}


# A document or shift is kept once per till and local id: pushed again (its
# till never stored the answer), it gets the answer it got the first time.
def document_key(document):
    return json.dumps(["document", document.get("till", ""), document.get("id")])


def shift_key(shift):
    return json.dumps(["shift", shift.get("till", ""), shift.get("id")])


def b64decode(text):
    # Tokens may come in standard Base64 or in base64url, with or without padding.
    text = text.replace("-", "+").replace("_", "/")
    return base64.b64decode(text + "=" * (-len(text) % 4))


def check_token(header):
    """Returns (verdict, claims)."""
    if not header.startswith("Bearer "):
        return "no bearer", {}
    token = header[len("Bearer "):]
    if args.token and token == args.token:
        return "ok", {}
    parts = token.split(".")
    if len(parts) != 3:
        return "malformed", {}
    try:
        head = json.loads(b64decode(parts[0]))
        claims = json.loads(b64decode(parts[1]))
        signature = b64decode(parts[2])
    except Exception as e:  # noqa: BLE001 - any garbage is a bad token
        return "undecodable: %s" % e, {}
    if head.get("alg") != "HS256":
        return "alg %s" % head.get("alg"), claims
    users = fixtures.get("users", [])
    if "uid" in claims:
        user = next((u for u in users if str(u["id"]) == claims["uid"]), None)
        if not user or user.get("password_hash") != claims.get("pwh"):
            return "unknown uid or wrong hash", claims
    else:
        user = next((u for u in users if u["username"] == claims.get("unm")), None)
        pwd = claims.get("pwd", "")
        if not user or hashlib.md5(pwd.encode()).hexdigest() != user.get("password_hash"):
            return "unknown user or wrong password", claims
    expected = hmac.new(user["username"].encode(), (parts[0] + "." + parts[1]).encode(), hashlib.sha256).digest()
    if not hmac.compare_digest(expected, signature):
        return "bad signature", claims
    return "ok", claims


def check_envelope(request):
    t = request.get("time")
    if not isinstance(t, dict):
        return "no time"
    for key in ("utc", "utc-offset", "bootTime", "cpuTime", "clockSource", "clockType"):
        if key not in t:
            return "time lacks " + key
    if not isinstance(request.get("command"), str):
        return "no command"
    return "ok"


def generated_items(count):
    return [{"id": i, "name": "Artikal %d" % i, "code": "A%06d" % i, "price": 1.5 + i % 7,
             "tax_id": 1, "type_id": 1, "version": 1} for i in range(1, count + 1)]


# --- Montenegrin e-fiscalization through the server: the "fiscalize" of a
# document whose fiscal row the till prepared, server-side signing of the
# signature line, and the look-up of fiscal records. The document's note
# picks a failure: "fiskal-odbij" (the tax authority refuses), "fiskal-zauzet"
# (the request fails as a whole), "fiskal-greska" (the server fails on the
# document), "fiskal-prazno" (an empty answer).
def fiscal_answer(document):
    fiscal = dict(document.get("fiscal") or {})
    note = document.get("note") or ""
    if note == "fiskal-zauzet":
        return {"error": "zauzet"}
    if note == "fiskal-prazno":
        return {}
    if note == "fiskal-greska":
        return {"document": {"error": {"text": "Server nije obradio dokument"}}}
    if note == "fiskal-odbij":
        fiscal["error"] = "Poreska uprava je odbila racun"
        return {"document": {"status": "ok", "fiscal": fiscal}}
    fiscal["code"] = hashlib.md5(json.dumps(document, sort_keys=True).encode()).hexdigest()
    fiscal["fiscal_date"] = time.strftime("%Y-%m-%dT%H:%M:%S")
    if not fiscal.get("signature"):
        fiscal["signature"] = hashlib.md5(fiscal.get("number", "").encode()).hexdigest()
    # The server's own id of the document must not replace the till's.
    return {"document": {"id": 424242, "status": "ok", "description": "registrovan", "fiscal": fiscal},
            "request": "<RegisterInvoiceRequest/>"}


def fiscal_pull(filter_):
    pattern = str(filter_.get("number", "%"))
    if pattern == "objekat":
        return {"fiscal": {"number": pattern}}
    regex = re.compile("^" + ".*".join(re.escape(p) for p in pattern.split("%")) + "$")
    rows = [r for r in fiscal_records if regex.match(r.get("number", ""))]
    if "customer_id" in filter_:
        rows = [r for r in rows if r.get("customer_id") == filter_["customer_id"]]
    if pattern.startswith("greska"):
        return {"error": "Pretraga nije potpuna", "fiscal": rows}
    return {"fiscal": rows}


def fiscal_command(request):
    command = request.get("command")
    if command == "fiscalize" and isinstance(request.get("document"), dict) \
            and "number" in (request["document"].get("fiscal") or {}):
        return fiscal_answer(request["document"])
    if command == "signature":
        message = request.get("message")
        if not message:
            return {"error": {"text": "Prazna poruka za potpis"}}
        return {"signature": hashlib.md5(message.encode()).hexdigest()}
    if command == "pull" and isinstance(request.get("fiscal"), dict):
        return fiscal_pull(request["fiscal"])
    return None
# --- end of the Montenegrin e-fiscalization block


# --- Installation: "select" answers the logged-in user's companies, stores
# and devices (fixtures "select", by user name); "create" adds a device to
# one of that user's stores and answers it under "create".
def installer_command(request, claims):
    command = request.get("command")
    selection = fixtures.get("select")
    if command not in ("select", "create") or not isinstance(selection, dict):
        return None
    if claims.get("unm", "") not in selection:
        return {"error": {"text": "Korisnik nema prava instalacije"}}
    user = selection[claims["unm"]]
    if command == "select":
        return {"select": user}
    wanted = (request.get("create") or {}).get("device") or {}
    name = str(wanted.get("name", "")).strip()
    for company in (user or {}).get("company", []):
        for store in company.get("store", []):
            if store.get("id") == wanted.get("store_id") and company.get("id") == wanted.get("company_id"):
                if not name:
                    return {"error": {"text": "Naziv kase je obavezan"}}
                with lock:
                    state["remote"] += 1
                    device = {"id": state["remote"], "name": name, "code": "nk%d" % state["remote"],
                              "software": "ss001", "password": "", "certificate": 0}
                    store.setdefault("device", []).append(device)
                return {"create": {"device": device}}
    return {"error": {"text": "Magacin nije pronadjen"}}
# --- end of the installation block


# --- Access control: a centre's synchronisation. The members after the
# envelope tell the requests apart: "access" (an event, kept once per centre
# and event id: a repeated push gets the first remote id back), "file", a
# "version" (0: clone, else pull; with "card" a card push) or nothing (time).
# Answers (reply, duplicate).
access_fixtures = {}
if args.access:
    with open(args.access, encoding="utf-8") as f:
        access_fixtures = json.load(f)


def access_answer(request, mode):
    if "access" in request:
        event = request["access"]
        if mode == "refuse":
            return {"access": {"id": event.get("id")}}, False
        key = json.dumps([(request.get("center") or {}).get("id"), event.get("id")])
        with lock:
            duplicate = key in state["access"]
            if not duplicate:
                state["remote"] += 1
                state["access"][key] = {"remote_id": state["remote"], "image": event.get("image")}
            remote = state["access"][key]["remote_id"]
        reply = {"access": {"remote_id": remote}}
        if mode == "foreign":
            reply["access"]["filename"] = "./keep.jpg"
        elif "filename" in event:
            reply["access"]["filename"] = event["filename"]
        return reply, duplicate
    if "file" in request:
        f = request["file"]
        name = f.get("name")
        if mode == "refuse" or not name or not f.get("base64"):
            return {"file": {"success": False, "name": name}}, False
        with lock:
            duplicate = name in state["files"]
            state["files"][name] = f["base64"]
        return {"file": {"success": True, "name": name}}, duplicate
    if "version" in request:
        if request["version"] == 0 and "card" not in request:
            return access_fixtures.get("clone", {}), False
        return access_fixtures.get("pull", {}), False
    return {"time": {"utc": int(time.time())}}, False


def access_request(handler, path, raw):
    mode = path[len("/access/"):] if path.startswith("/access/") else ""
    try:
        request = json.loads(raw)
    except ValueError:
        request = None
    if not isinstance(request, dict):
        handler.send(400, {"error": {"text": "not an object"}})
        return
    if mode == "silent":
        if not args.quiet:
            print(json.dumps({"path": path, "keys": sorted(request.keys())}), flush=True)
        time.sleep(3600)
        return
    if mode == "slow":
        time.sleep(args.delay)
    reply, duplicate = access_answer(request, mode)
    if not args.quiet:
        line = {"path": path, "keys": sorted(request.keys()), "duplicate": duplicate,
                "content_type": handler.headers.get("Content-Type")}
        for member in ("center", "version", "r"):
            if member in request:
                line[member] = request[member]
        if "access" in request:
            line["access_id"] = request["access"].get("id")
            line["image"] = "image" in request["access"]
        if "file" in request:
            line["file"] = request["file"].get("name")
        print(json.dumps(line), flush=True)
    if mode == "drop":
        # Headers and a piece of the body, then the connection goes.
        data = json.dumps(reply).encode()
        handler.send_response(200)
        handler.send_header("Content-Type", "application/json")
        handler.send_header("Content-Length", str(len(data) + 100))
        handler.end_headers()
        handler.wfile.write(data[:5])
        handler.wfile.flush()
        handler.close_connection = True
        handler.connection.shutdown(2)
        return
    handler.send(200, reply)
# --- end of the access control block


def answer(request, claims=None):
    installer = installer_command(request, claims or {})
    if installer is not None:
        return installer
    fiscal = fiscal_command(request)
    if fiscal is not None:
        return fiscal
    command = request.get("command")
    if command == "clone":
        reply = dict(fixtures.get("clone", {}))
        if args.items:
            reply["item"] = generated_items(args.items)
        return reply
    if command == "push":
        reply = {}
        with lock:
            confirmations = []
            for shift in request.get("shift", []):
                key = shift_key(shift)
                if key not in state["shifts"]:
                    state["remote"] += 1
                    state["shifts"][key] = {"id": shift["id"], "remote_id": state["remote"]}
                confirmations.append(state["shifts"][key])
            reply["shift"] = confirmations
            confirmations = []
            for document in request.get("document", []):
                if document.get("note") == "odbij":
                    confirmations.append({"id": document["id"], "remote_id": 0,
                                          "error": {"text": "odbijen", "query": "INSERT"}})
                    continue
                key = document_key(document)
                if key not in state["documents"]:
                    state["remote"] += 1
                    confirmation = {"id": document["id"], "remote_id": state["remote"]}
                    if not document.get("number"):
                        year = str(document.get("type_id"))
                        state["numbers"][year] = state["numbers"].get(year, 0) + 1
                        confirmation["number"] = state["numbers"][year]
                    state["documents"][key] = confirmation
                confirmations.append(state["documents"][key])
            reply["document"] = confirmations
            if isinstance(request.get("subject"), list) and request["subject"]:
                state["subject"] += 1
                subject = dict(request["subject"][0])
                subject["id"] = state["subject"]
                reply["subject"] = subject
            if isinstance(request.get("item_barcode"), dict):
                state["barcode"] += 1
                barcode = dict(request["item_barcode"])
                barcode["id"] = state["barcode"]
                reply["item_barcode"] = barcode
        return reply
    if command == "pull":
        if "card" in request:
            wanted = request["card"]
            for card in fixtures.get("cards", []):
                if card["code"] == wanted.get("code") and card.get("type", "barcode") == wanted.get("type"):
                    return {"card": card}
            return {"card": {"error": {"text": "Kartica nije pronadjena"}}}
        if "file" in request:
            for f in fixtures.get("files", []):
                if f["id"] == request["file"].get("id"):
                    return {"file": f}
            return {"error": {"text": "Fajl nije pronadjen"}}
        if "item_stock" in request:
            ids = request["item_stock"]
            return {"item_stock": [s for s in fixtures.get("item_stock", []) if s["item_id"] in ids]}
        for kind in ("estimate", "proinvoice", "invoice", "service", "document"):
            if kind in request:
                return {kind: fixtures.get("documents", {}).get(kind, {"error": {"text": "Nema dokumenta"}})}
        return {}
    if command == "checkout":
        if "discount" in request:
            if request["discount"].get("reference") == "NEVAZECI":
                return {"error": {"text": "Popust nije odobren"}}
            return {"id": 3, "name": "Prodavnica Centar"}
        document = request.get("document", {})
        if document.get("note") == "odbij":
            return {"error": {"text": "Dokument nije odobren"}}
        return {"id": 3, "name": "Prodavnica Centar"}
    if command == "fiscalize":
        return fixtures.get("fiscalize", {"error": {"text": "Fiskalizacija nije podesena"}})
    if command == "select":
        return {}
    return {"error": {"text": "Nepoznata komanda " + str(command)}}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *a):
        pass

    def send(self, code, body, content_type="application/json"):
        data = body if isinstance(body, bytes) else json.dumps(body).encode()
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        if code == 401:
            self.send_header("WWW-Authenticate", 'Bearer realm="central"')
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length)
        path = self.path.split("?")[0]
        if path == "/access" or path.startswith("/access/"):
            access_request(self, path, raw)
            return
        verdict, claims = check_token(self.headers.get("Authorization", ""))
        try:
            request = json.loads(raw)
        except ValueError:
            request = None
        envelope = "ok" if self.headers.get("Content-Type") == "application/json" else "content type"
        if envelope == "ok":
            envelope = check_envelope(request) if isinstance(request, dict) else "not an object"
        if not args.quiet:
            line = {"path": path, "command": (request or {}).get("command") if isinstance(request, dict) else None,
                    "auth": verdict, "envelope": envelope, "claims": claims,
                    "keys": sorted(request.keys()) if isinstance(request, dict) else []}
            if isinstance(request, dict):
                for member in ("login", "device", "shop"):
                    if member in request:
                        line[member] = request[member]
                if request.get("command") == "push":
                    shifts = [s for s in request.get("shift", []) if isinstance(s, dict)]
                    documents = [d for d in request.get("document", []) if isinstance(d, dict)]
                    line["shifts"] = [s.get("id") for s in shifts]
                    line["documents"] = [d.get("id") for d in documents]
                    line["lines"] = sum(len(d.get("documentItem") or []) for d in documents)
                    with lock:
                        line["repeated"] = [d.get("id") for d in documents if document_key(d) in state["documents"]]
                if request.get("command") == "pull":
                    for kind in ("estimate", "proinvoice", "invoice", "service", "document"):
                        if kind in request:
                            line[kind] = request[kind]
            print(json.dumps(line), flush=True)
        if path == "/silent":
            time.sleep(3600)
            return
        if path == "/slow":
            time.sleep(args.delay)
        if path == "/text":
            self.send(200, b"Service Unavailable", "text/plain")
            return
        if path == "/unauthorized" or verdict != "ok":
            self.send(401, {"error": {"text": "Unauthorized: " + verdict}})
            return
        if envelope != "ok":
            self.send(400, {"error": {"text": "Envelope: " + envelope}})
            return
        if path == "/error":
            self.send(200, {"error": {"text": "Server odbija zahtjev"}})
            return
        if isinstance(request, dict) and request.get("command") == "push" and "document" in request:
            with lock:
                state["pushes"] += 1
                refused = state["pushes"] == args.fail_push
            if refused:
                self.send(200, {"error": {"text": "Server trenutno ne prima dokumente"}})
                return
        if path.startswith("/canned/") and args.canned:
            name = os.path.basename(path[len("/canned/"):])
            query = dict(p.split("=", 1) for p in self.path.partition("?")[2].split("&") if "=" in p)
            with open(os.path.join(args.canned, name), "rb") as f:
                self.send(int(query.get("status", "200")), f.read())
            return
        self.send(200, answer(request, claims))


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
