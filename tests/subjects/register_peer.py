"""Imitation of both public company registers for the register client tests.

  POST /ServiceCrpsRegistar_noMBR.svc                             SOAP 1.1, PretraziRegistar
  POST /CommunicationOfficeService1_0/CompanyAccountXmlService.asmx SOAP 1.2, GetCompanyAccount

Every request body is checked with xmllint against the schemas in
schema/; an invalid one is answered with HTTP 400. Account data must match
--user, --password (and --licence for the bank), else HTTP 500 with a SOAP
fault. Prints its port, then "<service> <json of the values received>" per
valid request, or "INVALID <service>".

Tax numbers: the fixtures below; "silent" never answers; "broken" answers
no XML; "deep" answers XML nested 30 000 levels deep; "emptyresult",
"badinner" and "deepinner" (bank only) answer an empty, unreadable or
deeply nested result text; other digits find nothing; anything else is echoed
back as a company named "Echo " + the number. --tls CERT KEY speaks HTTPS."""
import json
import os
import ssl
import subprocess
import sys
import time
import xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape

SCHEMAS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "schema")
SOAP11 = "http://schemas.xmlsoap.org/soap/envelope/"
SOAP12 = "http://www.w3.org/2003/05/soap-envelope"
TEMPURI = "http://tempuri.org/"
DATACONTRACT = "http://schemas.datacontract.org/2004/07/WcfCrpsRegistar"
NBS = "http://communicationoffice.nbs.rs"
CRPS_PATH = "/ServiceCrpsRegistar_noMBR.svc"
NBS_PATH = "/CommunicationOfficeService1_0/CompanyAccountXmlService.asmx"
CRPS_ACTION = TEMPURI + "IServiceCrpsRegistar_noMBR/PretraziRegistar"

CRPS_RECORDS = {
    "02000001": [{"NAZIV_DRUSTVA": "Pelkari d.o.o.", "ADRESA_SJEDISTE": "Njegoseva 1",
                  "OPSTINA_SJEDISTE": "Podgorica", "MATICNI_BROJ_DRUSTVA": "5-0000001",
                  "DJELATNOST": "Trgovina na malo", "SIFRA_DJELATNOSTI": "4711",
                  "DATUM_REGISTRACIJE": "2010-03-04T00:00:00"}],
    "02000002": [{"NAZIV_DRUSTVA": "Prva", "ADRESA_SJEDISTE": "Prva adresa", "OPSTINA_SJEDISTE": "Bar"},
                 {"NAZIV_DRUSTVA": "Druga", "ADRESA_SJEDISTE": "Druga adresa", "OPSTINA_SJEDISTE": "Budva"}],
    "02000003": [{"NAZIV_DRUSTVA": "Bez adrese", "OPSTINA_SJEDISTE": "Kotor"}],
}

NBS_COMPANIES = {
    "100000001": [{"Account": "160-0000000000001-01", "CompanyName": "Pelkari doo Beograd",
                   "Address": "Knez Mihailova 1", "City": "Beograd", "NationalIdentificationNumber": "07000001",
                   "TaxIdentificationNumber": "100000001", "ActivityName": "Trgovina na malo",
                   "ActivityCode": "4711", "MunicipalityName": "Stari Grad",
                   "InitializationDate": "2005-01-02T00:00:00"}],
    "100000002": [{"Account": "1", "CompanyName": "Prvi racun", "City": "Novi Sad", "TaxIdentificationNumber": "100000002"},
                  {"Account": "2", "CompanyName": "Drugi racun", "City": "Nis", "TaxIdentificationNumber": "999"}],
}


def valid(body, service):
    schema = os.path.join(SCHEMAS, service + "-envelope.xsd")
    check = subprocess.run(["xmllint", "--noout", "--schema", schema, "-"], input=body, capture_output=True)
    return check.returncode == 0


def deep(levels):
    """Well-formed XML nested `levels` elements deep."""
    return "<a>" * levels + "x" + "</a>" * levels


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    accounts = {}

    def answer(self, status, body, content_type):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def fault(self, envelope, content_type, text):
        self.answer(500, "<s:Envelope xmlns:s='%s'><s:Body><s:Fault><faultstring>%s</faultstring>"
                         "</s:Fault></s:Body></s:Envelope>" % (envelope, escape(text)), content_type)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0) or 0))
        path = self.path.split("?")[0]
        if path == CRPS_PATH:
            self.crps(body)
        elif path == NBS_PATH:
            self.nbs(body)
        else:
            self.answer(404, "", "text/plain")

    def envelope(self, body, service):
        """The request's root element when xmllint finds it valid; else answers 400."""
        if not valid(body, service):
            print("INVALID", service, flush=True)
            self.answer(400, "", "text/plain")
            return None
        return ET.fromstring(body)

    def received(self, service, values):
        values["action"] = self.headers.get("SOAPAction")
        values["contentType"] = self.headers.get("Content-Type")
        print(service, json.dumps(values), flush=True)
        return values

    def special(self, pib, content_type):
        if pib == "silent":
            time.sleep(60)
            return True
        if pib == "broken":
            self.answer(200, "<Envelope><Body>", content_type)
            return True
        if pib == "deep":
            self.answer(200, "<Envelope><Body>" + deep(30000) + "</Body></Envelope>", content_type)
            return True
        return False

    def crps(self, body):
        content_type = "text/xml; charset=utf-8"
        root = self.envelope(body, "crps")
        if root is None:
            return
        operation = root.find("{%s}Body/{%s}PretraziRegistar" % (SOAP11, TEMPURI))
        received = self.received("crps", {
            "user": operation.findtext("{%s}korisnik" % TEMPURI),
            "password": operation.findtext("{%s}lozinka" % TEMPURI),
            "pib": operation.findtext("{%s}pretraga/{%s}PIB" % (TEMPURI, DATACONTRACT)),
        })
        if received["action"] != CRPS_ACTION:
            self.fault(SOAP11, content_type, "ActionNotSupported")
            return
        if (received["user"], received["password"]) != (self.accounts["user"], self.accounts["password"]):
            self.fault(SOAP11, content_type, "Pogresan korisnik ili lozinka")
            return
        pib = received["pib"]
        if self.special(pib, content_type):
            return
        records = CRPS_RECORDS.get(pib)
        if records is None:
            records = [] if pib.isdigit() else [{"NAZIV_DRUSTVA": "Echo " + pib}]
        inner = "".join("<a:Subjekat>%s</a:Subjekat>" % "".join(
            "<a:%s>%s</a:%s>" % (k, escape(v), k) for k, v in r.items()) for r in records)
        self.answer(200,
                    "<s:Envelope xmlns:s='%s'><s:Body><PretraziRegistarResponse xmlns='%s'>"
                    "<PretraziRegistarResult xmlns:a='%s' xmlns:i='http://www.w3.org/2001/XMLSchema-instance'>%s"
                    "</PretraziRegistarResult></PretraziRegistarResponse></s:Body></s:Envelope>"
                    % (SOAP11, TEMPURI, DATACONTRACT, inner), content_type)

    def nbs(self, body):
        content_type = "application/soap+xml; charset=utf-8"
        root = self.envelope(body, "nbs")
        if root is None:
            return
        header = root.find("{%s}Header/{%s}AuthenticationHeader" % (SOAP12, NBS))
        received = self.received("nbs", {
            "user": header.findtext("{%s}UserName" % NBS),
            "password": header.findtext("{%s}Password" % NBS),
            "licence": header.findtext("{%s}LicenceID" % NBS),
            "pib": root.findtext("{%s}Body/{%s}GetCompanyAccount/{%s}taxIdentificationNumber" % (SOAP12, NBS, NBS)),
        })
        account = (received["user"], received["password"], received["licence"])
        if account != (self.accounts["user"], self.accounts["password"], self.accounts["licence"]):
            self.fault(SOAP12, content_type, "Authentication failed")
            return
        pib = received["pib"]
        if self.special(pib, content_type):
            return
        if pib == "emptyresult":
            result = ""
        elif pib == "badinner":
            result = "<CompanyAccountSet><CompanyAccount>"
        elif pib == "deepinner":
            result = "<CompanyAccountSet>" + deep(30000) + "</CompanyAccountSet>"
        else:
            companies = NBS_COMPANIES.get(pib)
            if companies is None:
                companies = [] if pib.isdigit() else [{"CompanyName": "Echo " + pib}]
            result = "<CompanyAccountSet>%s</CompanyAccountSet>" % "".join(
                "<CompanyAccount>%s</CompanyAccount>" % "".join(
                    "<%s>%s</%s>" % (k, escape(v), k) for k, v in c.items()) for c in companies)
        self.answer(200,
                    "<soap:Envelope xmlns:soap='%s'><soap:Body><GetCompanyAccountResponse xmlns='%s'>"
                    "<GetCompanyAccountResult>%s</GetCompanyAccountResult></GetCompanyAccountResponse>"
                    "</soap:Body></soap:Envelope>" % (SOAP12, NBS, escape(result)), content_type)

    def log_message(self, *args):
        pass


def main():
    args = sys.argv[1:]
    options = {"--user": "", "--password": "", "--licence": ""}
    tls = None
    while args:
        name = args.pop(0)
        if name == "--tls":
            tls = (args.pop(0), args.pop(0))
        else:
            options[name] = args.pop(0)
    Handler.accounts = {"user": options["--user"], "password": options["--password"],
                        "licence": options["--licence"]}
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*tls)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


main()
