"""SMTP server for the mail tests, on 127.0.0.1 at a free port, which it
prints first. Then one JSON line per event:
  {"event": "ehlo"}                      each EHLO
  {"event": "auth", "mechanism", "login", "ok"}
  {"event": "message", "from", "rcpt", "raw", "headers", "parts", "defects"}
    raw is the received text in base64; headers and parts are what
    python's email package reads from it.
Options:
  --tls CERT KEY       TLS from the first byte
  --starttls CERT KEY  offers STARTTLS and requires it
  --auth USER:PASS     requires authentication with these credentials
  --plain-auth         offers AUTH also before TLS
  --refuse ADDR        refuses that recipient (550)
  --silent             accepts connections and never says anything"""
import asyncio
import base64
import email
import email.policy
import json
import ssl
import sys
import warnings

warnings.simplefilter("ignore")

import logging

from aiosmtpd.smtp import SMTP, AuthResult

logging.disable(logging.CRITICAL)


def emit(obj):
    print(json.dumps(obj), flush=True)


def option(name, count=1):
    if name not in sys.argv:
        return None
    i = sys.argv.index(name)
    return sys.argv[i + 1:i + 1 + count] if count else True


def parse(raw):
    msg = email.message_from_bytes(raw, policy=email.policy.default)
    headers = {}
    for name in ("From", "To", "Cc", "Bcc", "Subject", "Date", "MIME-Version"):
        if msg[name] is not None:
            headers[name] = str(msg[name])
    addresses = {}
    for name in ("From", "To", "Cc"):
        if msg[name] is not None:
            addresses[name] = [[a.display_name, a.addr_spec] for a in msg[name].addresses]
    parts = []
    defects = [str(d) for d in msg.defects]
    for part in msg.walk():
        defects += [str(d) for d in part.defects]
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append({"type": part.get_content_type(),
                      "filename": part.get_filename(),
                      "disposition": part.get_content_disposition(),
                      "cte": part.get("Content-Transfer-Encoding"),
                      "payload": base64.b64encode(payload).decode()})
    return {"headers": headers, "addresses": addresses, "parts": parts, "defects": defects,
            "multipart": msg.get_content_type()}


class Handler:
    def __init__(self, refused):
        self.refused = refused

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        emit({"event": "ehlo", "name": hostname})
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refused:
            return "550 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content
        event = {"event": "message", "from": envelope.mail_from, "rcpt": envelope.rcpt_tos,
                 "raw": base64.b64encode(raw).decode()}
        event.update(parse(raw))
        emit(event)
        return "250 Message accepted"


class Silent(asyncio.Protocol):
    pass


def main():
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    if option("--silent", 0):
        server = loop.run_until_complete(loop.create_server(Silent, "127.0.0.1", 0))
    else:
        implicit = None
        starttls = None
        tls = option("--tls", 2)
        if tls:
            implicit = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            implicit.load_cert_chain(tls[0], tls[1])
        st = option("--starttls", 2)
        if st:
            starttls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
            starttls.load_cert_chain(st[0], st[1])
        auth = option("--auth")
        refused = []
        for i, arg in enumerate(sys.argv):
            if arg == "--refuse":
                refused.append(sys.argv[i + 1])
        handler = Handler(refused)

        def authenticator(server, session, envelope, mechanism, auth_data):
            user, password = auth[0].split(":", 1)
            ok = auth_data.login.decode() == user and auth_data.password.decode() == password
            emit({"event": "auth", "mechanism": mechanism, "login": auth_data.login.decode(), "ok": ok})
            return AuthResult(success=ok)

        def factory():
            kwargs = dict(hostname="mail.test", loop=loop, decode_data=False)
            if starttls:
                kwargs.update(tls_context=starttls, require_starttls=True)
            if auth:
                # aiosmtpd does not notice TLS that began with the connection.
                kwargs.update(authenticator=authenticator, auth_required=True,
                              auth_require_tls=not (option("--plain-auth", 0) or implicit))
            return SMTP(handler, **kwargs)

        server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0, ssl=implicit))
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


main()
