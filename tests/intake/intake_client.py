"""A client of the receipt intakes, run by the tests; prints one line per
event, flushed at once.

  intake_client.py ws PORT PATH STEP...    web socket to ws://127.0.0.1:PORT/PATH
      send:TEXT     sends TEXT as one text message
      recv[:MS]     waits for a message: "json X" (X compact, keys sorted)
      rawrecv       waits for a message: "raw X" (X the text as a JSON string)
      close         closes at once (without waiting for answers)
  intake_client.py tcp PORT STEP...        plain TCP to 127.0.0.1:PORT
      send:HEX      sends the bytes
      post:HEX      sends an HTTP POST whose body is the bytes
      postsplit:N:HEX  the same POST in two writes, the first N bytes, a pause, the rest
      recvhrs[:MS]  reads up to 0x04: "hrs CODE MESSAGE" (MESSAGE as a JSON string)
      recvhttp      reads an HTTP response: "http STATUS BODYHEX"
      recvmicros    reads a reply frame: "micros HEX"
      polluntil:HEX sends the status poll HEX until a final reply comes: "micros HEX"
      recvn:N       reads N bytes: "bytes HEX"
      sleep:MS      waits
      close         closes at once
"closed" is printed when the peer ends the connection, "timeout" when an
answer does not come within 10 s. "ws@ADDRESS" and "tcp@ADDRESS" connect
from that local address (another one of 127.0.0.0/8), for the accept lists.
"""
import asyncio
import json
import socket
import sys
import time

import websockets


def out(*parts):
    print(*parts, flush=True)


async def run_ws(source, port, path, steps):
    local = {"local_addr": (source, 0)} if source else {}
    try:
        async with websockets.connect("ws://127.0.0.1:%s%s" % (port, path), max_size=None, **local) as ws:
            out("open")
            for step in steps:
                kind, _, value = step.partition(":")
                if kind == "send":
                    await ws.send(value)
                elif kind in ("recv", "rawrecv"):
                    try:
                        message = await asyncio.wait_for(ws.recv(), int(value) / 1000.0 if value else 10)
                    except asyncio.TimeoutError:
                        out("timeout")
                        continue
                    if kind == "rawrecv":
                        out("raw", json.dumps(message))
                    else:
                        out("json", json.dumps(json.loads(message), sort_keys=True, separators=(",", ":"),
                                               ensure_ascii=False))
                elif kind == "close":
                    await ws.close()
                    out("closed")
                    return
            await ws.close()
    except websockets.exceptions.ConnectionClosed:
        out("closed")
    except (websockets.exceptions.InvalidHandshake, OSError) as error:
        out("refused", type(error).__name__)


def read_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_until(sock, end):
    data = b""
    while not data.endswith(end):
        chunk = sock.recv(1)
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_micros(sock):
    frame = read_exact(sock, 7)
    if frame[6] == 2:
        # A failure may carry a text field; without one nothing follows.
        sock.settimeout(0.5)
        try:
            text = read_exact(sock, 2)
            frame += text + read_exact(sock, text[1])
        except socket.timeout:
            pass
        sock.settimeout(10)
    return frame


def post(body):
    head = ("POST /fiscal HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/xml\r\n"
            "Content-Length: %d\r\n\r\n" % len(body)).encode()
    return head + body


def run_tcp(source, port, steps):
    sock = socket.create_connection(("127.0.0.1", int(port)), timeout=10,
                                    source_address=(source, 0) if source else None)
    out("open")
    try:
        for step in steps:
            kind, _, value = step.partition(":")
            if kind == "send":
                sock.sendall(bytes.fromhex(value))
            elif kind == "post":
                sock.sendall(post(bytes.fromhex(value)))
            elif kind == "postsplit":
                first, _, body = value.partition(":")
                message = post(bytes.fromhex(body))
                sock.sendall(message[:int(first)])
                time.sleep(0.3)
                sock.sendall(message[int(first):])
            elif kind == "recvhrs":
                sock.settimeout(int(value) / 1000.0 if value else 10)
                try:
                    frame = read_until(sock, b"\x04")[:-1]
                except socket.timeout:
                    out("timeout")
                    continue
                finally:
                    sock.settimeout(10)
                code, _, message = frame.partition(b"\x1c")
                out("hrs", code.decode(), json.dumps(message.decode("utf-8")))
            elif kind == "recvhttp":
                head = read_until(sock, b"\r\n\r\n").decode("latin-1")
                length = 0
                for line in head.split("\r\n"):
                    if line.lower().startswith("content-length:"):
                        length = int(line.split(":", 1)[1])
                body = read_exact(sock, length)
                out("http", head.split(" ")[1], body.hex())
            elif kind == "recvmicros":
                out("micros", read_micros(sock).hex())
            elif kind == "polluntil":
                deadline = time.time() + 10
                while True:
                    sock.sendall(bytes.fromhex(value))
                    frame = read_micros(sock)
                    if frame[0] == 0x31 or time.time() > deadline:
                        break
                    time.sleep(0.1)
                out("micros", frame.hex())
            elif kind == "recvn":
                out("bytes", read_exact(sock, int(value)).hex())
            elif kind == "sleep":
                time.sleep(int(value) / 1000.0)
            elif kind == "close":
                sock.close()
                out("closed")
                return
    except socket.timeout:
        out("timeout")
    except (EOFError, ConnectionError):
        out("closed")
    sock.close()


if __name__ == "__main__":
    mode, _, source = sys.argv[1].partition("@")
    if mode == "ws":
        asyncio.run(run_ws(source, sys.argv[2], sys.argv[3], sys.argv[4:]))
    else:
        run_tcp(source, sys.argv[2], sys.argv[3:])
