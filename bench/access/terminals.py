"""Checkpoint terminals for the access centre benchmark.

  terminals.py PORT TAPS GAP_MS SEED CARDS PATH...

Opens one web socket per PATH to ws://127.0.0.1:PORT/PATH, reads the
checkpoint's options, prints "ready" and waits for a line on stdin. Then
every terminal taps TAPS cards, one at a time: it sends {"code", "type",
"tap"} and waits for both answers of the checkpoint ({"granted": ...} and
{"access": {...}}), then waits GAP_MS on average (exponential; 0: none)
before the next tap. Card numbers are drawn from 1..CARDS; one tap in 50
shows a code no card has.

Prints, one line each:
  tap ID CODE GRANTED EVENT_GRANTED EVENT_ID CODE_OK RTT_GRANTED_US RTT_ACCESS_US
  lost ID                  no answer within 120 s
  extra PATH MESSAGE       an answer that belongs to no tap
  error TEXT
and "done" at the end.
"""
import asyncio
import json
import random
import struct
import sys
import time
import zlib

import websockets


def decode(message):
    """Text, or the port's packing: a 4-byte big-endian length and a zlib stream."""
    if isinstance(message, bytes):
        payload = zlib.decompress(message[4:])
        if struct.unpack(">I", message[:4])[0] != len(payload):
            raise ValueError("length prefix does not match")
        return json.loads(payload)
    return json.loads(message)


async def terminal(ws, path, index, taps, gap, rng, cards, out):
    for n in range(taps):
        if gap > 0:
            await asyncio.sleep(rng.expovariate(1.0 / gap))
        tap = "%d.%d" % (index, n)
        if rng.random() < 0.02:
            code = "X%d" % rng.randint(1, 10 ** 9)
        else:
            code = "K%d" % rng.randint(1, cards)
        sent = time.perf_counter_ns()
        await ws.send(json.dumps({"code": code, "type": "mifare", "tap": tap}))
        granted = access = None
        rtt_granted = rtt_access = 0
        try:
            while granted is None or access is None:
                # Long enough that a slow answer is still matched to its
                # own tap, never to the next one.
                message = decode(await asyncio.wait_for(ws.recv(), 120))
                now = time.perf_counter_ns()
                if "access" in message and access is None:
                    access = message["access"]
                    rtt_access = (now - sent) // 1000
                elif "granted" in message and granted is None:
                    granted = bool(message["granted"])
                    rtt_granted = (now - sent) // 1000
                elif "pong" not in message:
                    out.append("extra %s %s" % (path, json.dumps(message, separators=(",", ":"))))
        except asyncio.TimeoutError:
            # Later answers would be taken for the next tap's: stop here.
            out.append("lost %s" % tap)
            return
        out.append("tap %s %s %d %d %d %d %d %d" % (
            tap, code, int(granted), int(access.get("granted") or 0), int(access.get("id") or 0),
            int(access.get("card_code") == code), rtt_granted, rtt_access))
    # Anything still arriving answers no tap.
    try:
        while True:
            message = decode(await asyncio.wait_for(ws.recv(), 0.5))
            if "pong" not in message:
                out.append("extra %s %s" % (path, json.dumps(message, separators=(",", ":"))))
    except (asyncio.TimeoutError, websockets.exceptions.ConnectionClosed):
        pass


async def main(port, taps, gap, seed, cards, paths):
    sockets = []
    for path in paths:
        # No keep-alive pings: a loaded machine must not end a terminal.
        ws = await websockets.connect("ws://127.0.0.1:%s%s" % (port, path), max_size=None, compression=None,
                                      ping_interval=None)
        decode(await asyncio.wait_for(ws.recv(), 30))  # the options
        sockets.append(ws)
    print("ready", flush=True)
    await asyncio.get_running_loop().run_in_executor(None, sys.stdin.readline)
    out = []
    await asyncio.gather(*(terminal(ws, path, seed * 1000 + i, taps, gap, random.Random(seed * 1000 + i), cards, out)
                           for i, (path, ws) in enumerate(zip(paths, sockets))))
    for ws in sockets:
        await ws.close()
    print("\n".join(out), flush=True)
    print("done", flush=True)


try:
    asyncio.run(main(sys.argv[1], int(sys.argv[2]), float(sys.argv[3]) / 1000.0, int(sys.argv[4]), int(sys.argv[5]),
                     sys.argv[6:]))
except Exception as failure:  # reported to the benchmark, which counts it
    print("error %r" % (failure,), flush=True)
    print("done", flush=True)
