"""Web-socket server for the web-socket port tests. Prints its port, then
one line per event: "conn N" for each connection, "ok HEX" for each binary
message that is a 4-byte big-endian length plus zlib data of that length,
"bad" for any other, "closed CODE REASON" when a connection ends.

Decoded payloads steer it: "drop" closes the connection, "text:X" answers
X as a text message, "bomb" answers a prefix that claims 4 GB, "flood"
answers a small prefix over 20 MB of zeros; anything else is echoed in
the same framing."""
import asyncio
import struct
import sys
import zlib

import websockets

count = 0


def frame(data):
    return struct.pack(">I", len(data)) + zlib.compress(data)


async def handler(ws, path=None):
    global count
    count += 1
    print("conn", count, flush=True)
    try:
        async for message in ws:
            if isinstance(message, str):
                print("text", message, flush=True)
                continue
            try:
                claimed = struct.unpack(">I", message[:4])[0]
                data = zlib.decompress(message[4:])
                ok = claimed == len(data)
            except Exception:
                ok = False
            if not ok:
                print("bad", flush=True)
                continue
            print("ok", data.hex(), flush=True)
            if data == b"drop":
                await ws.close()
            elif data.startswith(b"text:"):
                await ws.send(data[5:].decode())
            elif data == b"bomb":
                await ws.send(b"\xff\xff\xff\xff" + zlib.compress(b"x"))
            elif data == b"flood":
                await ws.send(struct.pack(">I", 10) + zlib.compress(b"\0" * (20 * 1024 * 1024)))
            else:
                await ws.send(frame(data))
    finally:
        print("closed", ws.close_code, ws.close_reason, flush=True)


async def main():
    async with websockets.serve(handler, "127.0.0.1", 0) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


asyncio.run(main())
