#!/usr/bin/env python3
"""Imitation of a Serbian sales data controller (JSON API v3) for the tests.

Listens on 127.0.0.1 and prints its port as the first line. Serves under
/api/v3/: GET status, environment-parameters and attention, POST pin and
invoices. Every request is appended to <dir>/requests.jsonl as
{"method", "path", "headers", "body"}; how to answer is read from
<dir>/mode.json on every request (missing keys take the defaults):
  "pin": "1234"                 the PIN that unlocks the security element
  "pinReply": "\"2110\""        a raw body for POST pin instead
  "pinRequired": true           "isPinRequired" of the status (null: left out)
  "auditRequired": false
  "taxCategories": [...]        "currentTaxRates"."taxCategories" of the status
  "statusError": "text"         the status answers {"error": {"text": ...}}
  "environmentError": "text"    the same for the environment
  "fail": ["status", ...]       those paths answer HTTP 500 with no body
  "answer": "normal"            invoices: "normal", "message" (HTTP 400 with
                                "message"), "garbage" (not JSON), "silent"
                                (no answer), "nocounter" (no "totalCounter"),
                                "raw" (HTTP "status" with the text "body")
  "totalCounter": 41            the next "totalCounter" (counts up from it)
  "sameCounter": true           every invoice gets "totalCounter" itself, as
                                after a reset of the controller
  "hold": true                  an invoice's answer waits until the file
                                <dir>/release exists (taken away then)
An invoice request without its mandatory fields gets HTTP 400 with
"message" and "modelState", like the real controller.
"""
import argparse
import datetime
import http.server
import json
import os
import sys
import threading
import time

from held_answer import hold_answer

BASE = "/api/v3/"
DEFAULT_CATEGORIES = [
    {"name": "ECAL", "categoryType": 0, "orderId": 1,
     "taxRates": [{"label": "Ђ", "rate": 20}, {"label": "Е", "rate": 10}]},
    {"name": "N-TAX", "categoryType": 1, "orderId": 2,
     "taxRates": [{"label": "Г", "rate": 0}]},
]
INVOICE_TYPES = {0: "П", 1: "П", 2: "К", 3: "О", 4: "А"}
TRANSACTION_TYPES = {0: "П", 1: "Р"}

lock = threading.Lock()
state = {"counter": None, "invoices": 0}
args = None


def mode():
    try:
        with open(os.path.join(args.dir, "mode.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def record(method, path, headers, body):
    entry = {"method": method, "path": path,
             "headers": {k: v for k, v in headers.items()},
             "body": body.decode("utf-8", "replace")}
    with lock:
        with open(os.path.join(args.dir, "requests.jsonl"), "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def missing_fields(request):
    missing = []
    for key in ("invoiceType", "transactionType", "payment", "items", "invoiceNumber", "cashier"):
        if key not in request:
            missing.append(key)
    if isinstance(request.get("payment"), list) and not request["payment"]:
        missing.append("payment")
    for item in request.get("items", []) if isinstance(request.get("items"), list) else []:
        for key in ("name", "quantity", "unitPrice", "totalAmount", "labels"):
            if key not in item:
                missing.append("items." + key)
    return missing


def invoice_reply(request, m):
    with lock:
        if state["counter"] is None or m.get("sameCounter"):
            state["counter"] = int(m.get("totalCounter", 41))
        else:
            state["counter"] += 1
        state["invoices"] += 1
        total = state["counter"]
        serial = state["invoices"]
    itype = INVOICE_TYPES.get(request.get("invoiceType"), "П")
    ttype = TRANSACTION_TYPES.get(request.get("transactionType"), "П")
    extension = itype + ttype
    number = "AB12CD34-AB12CD34-%d" % total
    if m.get("sameCounter"):
        number += "-%d" % serial
    now = datetime.datetime.now().astimezone().replace(microsecond=0)
    total_amount = sum(float(i.get("totalAmount", 0)) for i in request.get("items", []))
    journal = "\r\n".join([
        "============ ФИСКАЛНИ РАЧУН ============",
        "ПИБ:                          123456789",
        "Касир:" + request.get("cashier", "").rjust(34),
        "Укупан износ:" + ("%.2f" % total_amount).rjust(27),
        "ПФР број рачуна: " + number,
        "======== КРАЈ ФИСКАЛНОГ РАЧУНА =========",
    ])
    reply = {
        "requestedBy": "AB12CD34",
        "signedBy": "AB12CD34",
        "sdcDateTime": now.isoformat(),
        "invoiceCounter": "%d/%d%s" % (serial, total, extension),
        "invoiceCounterExtension": extension,
        "invoiceNumber": number,
        "taxItems": [],
        "verificationUrl": "https://suf.purs.gov.rs/v/?vl=" + number,
        "verificationQRCode": None,
        "journal": journal,
        "messages": "Успешно",
        "signature": "c2lnbmF0dXJl",
        "encryptedInternalData": "ZW5jcnlwdGVk",
        "totalCounter": total,
        "transactionTypeCounter": 100 + serial,
        "totalAmount": total_amount,
        "taxGroupRevision": 2,
        "businessName": "Продавница",
        "tin": "123456789",
        "locationName": "Продавница 1",
        "address": "Улица 1",
        "district": "Београд",
        "mrc": "01-0001-AB12CD34",
    }
    if m.get("answer") == "nocounter":
        del reply["totalCounter"]
    return reply


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def reply(self, status, body, content_type="application/json"):
        data = body if isinstance(body, bytes) else json.dumps(body, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def handle_request(self, method):
        length = int(self.headers.get("Content-Length", 0) or 0)
        body = self.rfile.read(length) if length else b""
        record(method, self.path, self.headers, body)
        m = mode()
        if not self.path.startswith(BASE):
            return self.reply(404, {"message": "not found"})
        name = self.path[len(BASE):]
        if name in m.get("fail", []):
            return self.reply(500, b"", "text/plain")
        if method == "GET" and name == "attention":
            return self.reply(200, b"", "text/plain")
        if method == "GET" and name == "status":
            if "statusError" in m:
                return self.reply(200, {"error": {"text": m["statusError"]}})
            status = {"auditRequired": m.get("auditRequired", False),
                      "sdcDateTime": datetime.datetime.now().astimezone().isoformat(),
                      "currentTaxRates": {"groupId": 2,
                                          "taxCategories": m.get("taxCategories", DEFAULT_CATEGORIES)},
                      "supportedLanguages": ["sr-Cyrl-RS", "en-US"]}
            if m.get("pinRequired", True) is not None:
                status["isPinRequired"] = m.get("pinRequired", True)
            if m.get("statusGarbage"):
                return self.reply(200, b"<html>status</html>", "text/html")
            return self.reply(200, status)
        if method == "GET" and name == "environment-parameters":
            if "environmentError" in m:
                return self.reply(200, {"error": {"text": m["environmentError"]}})
            return self.reply(200, {"organizationName": "Пореска управа", "serverTimeZone": "Central Europe Standard Time",
                                    "street": "Саве Машковића 3-5", "city": "Београд", "country": "RS",
                                    "endpoints": {"taxpayerAdminPortal": "https://tap.sandbox.suf.purs.gov.rs/"},
                                    "environmentName": "Sandbox", "ntpServer": "http://time.sandbox.suf.purs.gov.rs/",
                                    "supportedLanguages": ["sr-Cyrl-RS", "en-US"]})
        if method == "POST" and name == "pin":
            if "pinReply" in m:
                return self.reply(200, m["pinReply"].encode("utf-8"))
            code = "0100" if body.decode("utf-8", "replace") == m.get("pin", "1234") else "2100"
            return self.reply(200, ('"%s"' % code).encode())
        if method == "POST" and name == "invoices":
            if m.get("hold"):
                hold_answer(args.dir)
            answer = m.get("answer", "normal")
            if answer == "silent":
                time.sleep(60)
                return
            if answer == "raw":
                return self.reply(int(m.get("status", 200)), m.get("body", "").encode("utf-8"))
            if answer == "garbage":
                return self.reply(200, b"<html>Internal error</html>", "text/html")
            if answer == "message":
                return self.reply(400, {"message": m.get("message", "Invalid request"), "modelState": []})
            try:
                request = json.loads(body.decode("utf-8"))
            except ValueError:
                return self.reply(400, {"message": "Request is not JSON", "modelState": []})
            missing = missing_fields(request) if isinstance(request, dict) else ["request"]
            if missing:
                return self.reply(400, {"message": "A mandatory invoice request field is missing",
                                        "modelState": [{"property": p, "errors": [2800]} for p in missing]})
            return self.reply(200, invoice_reply(request, m))
        return self.reply(404, {"message": "unknown path " + name})

    def do_GET(self):
        self.handle_request("GET")

    def do_POST(self):
        self.handle_request("POST")


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
