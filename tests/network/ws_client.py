"""Web-socket client for the server tests: connects to ws://127.0.0.1:PORT/PATH
and runs its steps in order, printing one line per event:
  open                       once connected
  text:X      sends the text message X
  bin:HEX     sends the bytes as one binary message
  zbin:HEX    sends them packed as a 4-byte big-endian length and a zlib stream
  recv        waits for one message: prints "text X", "bin HEX" or "zbin HEX"
              (the last when the message unpacks from that packing)
  closed CODE when the server ends the connection (or refuses it)
"""
import asyncio
import struct
import sys
import zlib

import websockets


def unpack(data):
    try:
        claimed = struct.unpack(">I", data[:4])[0]
        payload = zlib.decompress(data[4:])
        return payload if claimed == len(payload) else None
    except Exception:
        return None


async def main(port, path, steps):
    try:
        async with websockets.connect("ws://127.0.0.1:%s%s" % (port, path), max_size=None) as ws:
            print("open", flush=True)
            for step in steps:
                kind, _, value = step.partition(":")
                if kind == "text":
                    await ws.send(value)
                elif kind == "bin":
                    await ws.send(bytes.fromhex(value))
                elif kind == "zbin":
                    data = bytes.fromhex(value)
                    await ws.send(struct.pack(">I", len(data)) + zlib.compress(data))
                elif kind == "recv":
                    message = await asyncio.wait_for(ws.recv(), 10)
                    if isinstance(message, str):
                        print("text", message, flush=True)
                    elif unpack(message) is not None:
                        print("zbin", unpack(message).hex(), flush=True)
                    else:
                        print("bin", message.hex(), flush=True)
            await ws.close()
    except websockets.exceptions.ConnectionClosed as closed:
        print("closed", closed.code, flush=True)
    except (websockets.exceptions.InvalidHandshake, OSError, EOFError) as error:
        print("closed refused", type(error).__name__, flush=True)


asyncio.run(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
