#!/usr/bin/env python3
"""Imitation of the tax authority's e-fiscalization service for the tests.

Listens on 127.0.0.1 (plain HTTP, or HTTPS with --tls-cert/--tls-key) and
prints "PORT <n>" once it accepts connections. Every POSTed request is kept
as <dir>/request-<n>.xml; its enveloped signature is checked by xmlsec1
against the trusted certificate (the certificate in KeyInfo must chain to
it), an invoice's IIC and IICSignature by openssl, and the outcome goes to
<dir>/request-<n>.json. A request that fails a check gets a SOAP fault; one
that passes gets the response of its operation with a new code, unless
<dir>/mode.json asks for another answer:
  {"answer": "fault", "faultstring": "...", "prefix": "env"}
  {"answer": "silent"}       no answer at all
  {"answer": "garbage"}      a body that is not XML
  {"answer": "noheader"}     an Envelope with the Body as its only child
  {"answer": "unexpected"}   a Body with an element of another name
  {"answer": "big"}          a body larger than any answer
  {"answer": "deep", "levels": n}   an Envelope whose Body nests n elements
  {"answer": "raw", "body": "...", "status": 200}   that text as the answer
With "hold": true besides, a request is kept (and counted) but its answer
waits until the file <dir>/release exists, which it takes away: a test
holds the answer until the client has done something else meanwhile.
"""
import argparse
import hashlib
import http.server
import json
import os
import random
import re
import ssl
import string
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import uuid
import xml.dom.minidom

from held_answer import hold_answer

ENV = "http://schemas.xmlsoap.org/soap/envelope/"
SCHEMA = "https://efi.tax.gov.me/fs/schema"
RESPONSES = {
    "RegisterTCRRequest": ("RegisterTCRResponse", "TCRCode"),
    "RegisterCashDepositRequest": ("RegisterCashDepositResponse", "FCDC"),
    "RegisterInvoiceRequest": ("RegisterInvoiceResponse", "FIC"),
}

args = None
# Invoices registered so far, by IIC, for the verification service.
registered = {}
counter_lock = threading.Lock()
counter = [0]


def local(name):
    return name.split(":")[-1]


def request_element(document):
    body = [n for n in document.documentElement.childNodes
            if n.nodeType == n.ELEMENT_NODE and local(n.tagName) == "Body"]
    if not body:
        return None
    children = [n for n in body[0].childNodes if n.nodeType == n.ELEMENT_NODE]
    return children[0] if children else None


def verify_signature(path, name):
    result = subprocess.run(
        ["xmlsec1", "--verify", "--trusted-pem", args.trusted, "--id-attr:Id", name, path],
        capture_output=True, text=True)
    return result.returncode == 0, (result.stdout + result.stderr).strip()


def verify_iic(request, workdir):
    """The invoice's IIC: RSA-SHA256 of the signature line, and its MD5."""
    invoice = request.getElementsByTagName("Invoice")
    if not invoice:
        return False, "no Invoice element"
    inv = invoice[0]
    seller = inv.getElementsByTagName("Seller")
    tin = seller[0].getAttribute("IDNum") if seller else ""
    line = "|".join([tin, inv.getAttribute("IssueDateTime"), inv.getAttribute("InvOrdNum"),
                     inv.getAttribute("BusinUnitCode"), inv.getAttribute("TCRCode"),
                     inv.getAttribute("SoftCode"), inv.getAttribute("TotPrice")])
    try:
        signature = bytes.fromhex(inv.getAttribute("IICSignature"))
    except ValueError:
        return False, "IICSignature is not hexadecimal"
    if not signature:
        return False, "empty IICSignature"
    if hashlib.md5(signature).hexdigest() != inv.getAttribute("IIC"):
        return False, "IIC is not the MD5 of IICSignature"
    with open(os.path.join(workdir, "line.txt"), "wb") as f:
        f.write(line.encode("utf-8"))
    with open(os.path.join(workdir, "sig.bin"), "wb") as f:
        f.write(signature)
    pub = subprocess.run(["openssl", "x509", "-in", args.trusted, "-pubkey", "-noout"],
                         capture_output=True).stdout
    with open(os.path.join(workdir, "pub.pem"), "wb") as f:
        f.write(pub)
    result = subprocess.run(["openssl", "dgst", "-sha256", "-verify", os.path.join(workdir, "pub.pem"),
                             "-signature", os.path.join(workdir, "sig.bin"), os.path.join(workdir, "line.txt")],
                            capture_output=True, text=True)
    return result.returncode == 0, "signature line " + line + ": " + (result.stdout + result.stderr).strip()


def new_code(kind):
    if kind == "TCRCode":
        letters = string.ascii_lowercase
        return (random.choice(letters) + random.choice(letters) + "%03d" % random.randint(0, 999)
                + random.choice(letters) + random.choice(letters) + "%03d" % random.randint(0, 999))
    return str(uuid.uuid4())


def envelope(body_xml, header=True):
    head = "<env:Header/>" if header else ""
    return ('<?xml version="1.0" encoding="UTF-8"?><env:Envelope xmlns:env="%s">%s<env:Body>%s</env:Body></env:Envelope>'
            % (ENV, head, body_xml)).encode("utf-8")


def fault(text, prefix="env"):
    tag = prefix + ":Fault" if prefix else "Fault"
    text = text.replace("&", "&amp;").replace("<", "&lt;")
    return envelope("<%s><faultcode>env:Client</faultcode><faultstring>%s</faultstring></%s>" % (tag, text, tag))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def reply(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        data = self.rfile.read(length)
        if self.path.split("?")[0].endswith("/api/verifyInvoice"):
            self.verify_invoice(data)
            return
        with counter_lock:
            counter[0] += 1
            n = counter[0]
        path = os.path.join(args.dir, "request-%d.xml" % n)
        with open(path, "wb") as f:
            f.write(data)
        record = {"number": n, "contentType": self.headers.get("Content-Type", ""),
                  "path": self.path}
        mode = {}
        mode_path = os.path.join(args.dir, "mode.json")
        if os.path.exists(mode_path):
            with open(mode_path) as f:
                mode = json.load(f)

        answer_status, answer = 500, fault("Zahtjev nije ispravan XML")
        try:
            document = xml.dom.minidom.parseString(data)
            request = request_element(document)
        except Exception as e:
            request = None
            record["error"] = "not XML: %s" % e
        if request is not None:
            name = request.tagName
            record["request"] = name
            ok, text = verify_signature(path, name)
            record["signature"] = ok
            record["xmlsec"] = text
            if name == "RegisterInvoiceRequest" and ok:
                with tempfile.TemporaryDirectory() as work:
                    ok, text = verify_iic(request, work)
                record["iic"] = ok
                record["iicCheck"] = text
            if name not in RESPONSES:
                answer = fault("Nepoznat zahtjev " + name)
            elif not record["signature"]:
                answer = fault("Potpis zahtjeva nije ispravan")
            elif record.get("iic") is False:
                answer = fault("IKOF nije ispravan")
            else:
                response, kind = RESPONSES[name]
                code = new_code(kind)
                record["code"] = code
                if name == "RegisterInvoiceRequest":
                    inv = request.getElementsByTagName("Invoice")[0]
                    registered[inv.getAttribute("IIC")] = {
                        "iic": inv.getAttribute("IIC"), "totalPrice": float(inv.getAttribute("TotPrice") or 0),
                        "dateTimeCreated": inv.getAttribute("IssueDateTime")}
                headers = request.getElementsByTagName("Header")
                request_uuid = headers[0].getAttribute("UUID") if headers else ""
                answer_status = 200
                answer = envelope(
                    '<%s xmlns="%s" Id="Response" Version="1"><Header RequestUUID="%s" SendDateTime="%s" UUID="%s"/>'
                    '<%s>%s</%s></%s>' % (response, SCHEMA, request_uuid,
                                          time.strftime("%Y-%m-%dT%H:%M:%S+00:00", time.gmtime()),
                                          uuid.uuid4(), kind, code, kind, response))

        kind = mode.get("answer", "code")
        record["answer"] = kind
        with open(os.path.join(args.dir, "request-%d.json" % n), "w") as f:
            json.dump(record, f)
        if mode.get("hold"):
            hold_answer(args.dir)
        if kind == "silent":
            # Hold the connection until the client gives up.
            time.sleep(mode.get("seconds", 30))
            return
        if kind == "fault":
            answer_status = 500
            answer = fault(mode.get("faultstring", "Greska"), mode.get("prefix", "env"))
        elif kind == "garbage":
            answer_status, answer = 200, b"this is not XML"
        elif kind == "noheader" and answer_status == 200:
            answer = re.sub(rb"<env:Header/>", b"", answer)
        elif kind == "unexpected" and answer_status == 200:
            answer = envelope('<SomethingElse xmlns="%s"><Header/><X>1</X></SomethingElse>' % SCHEMA)
        elif kind == "deep":
            levels = int(mode.get("levels", 30000))
            answer_status, answer = 200, envelope("<a>" * levels + "</a>" * levels)
        elif kind == "raw":
            answer_status, answer = int(mode.get("status", 200)), mode.get("body", "").encode("utf-8")
        elif kind == "big":
            answer_status, answer = 200, b"<" + b"x" * (5 * 1024 * 1024) + b"/>"
        self.reply(answer_status, answer)

    # The verification service: a form with iic, tin and dateTimeCreated; the
    # invoice registered under that IIC, or {} when there is none. An IIC of
    # "greska" is refused, "niz" answers an array, "tekst" plain text. The
    # form as read is kept like any request.
    def verify_invoice(self, data):
        with counter_lock:
            counter[0] += 1
            n = counter[0]
        form = {k: v[0] for k, v in urllib.parse.parse_qs(data.decode("utf-8"), keep_blank_values=True).items()}
        record = {"number": n, "contentType": self.headers.get("Content-Type", ""), "path": self.path,
                  "form": form, "raw": data.decode("utf-8", "replace")}
        with open(os.path.join(args.dir, "request-%d.xml" % n), "wb") as f:
            f.write(data)
        with open(os.path.join(args.dir, "request-%d.json" % n), "w") as f:
            json.dump(record, f)
        iic = form.get("iic", "")
        if iic == "greska":
            body = {"error": {"text": "Neispravan IKOF"}}
        elif iic == "niz":
            body = []
        elif iic == "tekst":
            payload = b"Service Unavailable"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.write(payload)
            return
        else:
            body = registered.get(iic, {})
        payload = json.dumps(body).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)


def main():
    global args
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--trusted", required=True)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
