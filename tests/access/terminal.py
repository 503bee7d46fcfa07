"""A checkpoint terminal for the access tests: connects to
ws://127.0.0.1:PORT/PATH and runs its steps in order, printing one line per
event:
  open             once connected
  send:JSON        sends the JSON text as one text message
  recv             waits for one message (text, or packed by the port) and
                   prints "recv " and the message
                   as compact JSON with sorted keys, without "clock"
  skip:KEY         waits, dropping messages, for one that has KEY; prints it
                   like recv
  closed CODE      when the server ends the connection
"""
import asyncio
import json
import struct
import sys
import zlib

import websockets


def decode(message):
    """Text, or the port's packing: a 4-byte big-endian length and a zlib stream."""
    if isinstance(message, bytes):
        try:
            payload = zlib.decompress(message[4:])
            if struct.unpack(">I", message[:4])[0] == len(payload):
                return json.loads(payload)
        except Exception:
            pass
    return json.loads(message)


def show(message):
    data = decode(message)
    if isinstance(data, dict):
        data.pop("clock", None)
    print("recv", json.dumps(data, sort_keys=True, separators=(",", ":"), ensure_ascii=False), flush=True)
    return data


async def main(port, path, steps):
    try:
        async with websockets.connect("ws://127.0.0.1:%s%s" % (port, path), max_size=None) as ws:
            print("open", flush=True)
            for step in steps:
                kind, _, value = step.partition(":")
                if kind == "send":
                    await ws.send(value)
                elif kind == "recv":
                    show(await asyncio.wait_for(ws.recv(), 10))
                elif kind == "skip":
                    while True:
                        message = await asyncio.wait_for(ws.recv(), 10)
                        if value in decode(message):
                            show(message)
                            break
            await ws.close()
    except websockets.exceptions.ConnectionClosed as closed:
        print("closed", closed.code, flush=True)


asyncio.run(main(sys.argv[1], sys.argv[2], sys.argv[3:]))
