"""Device end of a serial line for the port tests.

Usage: serial_peer.py DEVICE BAUD EXPECT:REPLY ...
Opens DEVICE, prints "ready", then for each pair reads as many bytes as
EXPECT (hex) holds, prints them in hex and writes REPLY (hex)."""
import sys
import time

import serial

device, baud = sys.argv[1], int(sys.argv[2])
port = serial.Serial(device, baud, timeout=10)
print("ready", flush=True)
for pair in sys.argv[3:]:
    expect, reply = pair.split(":")
    want = len(bytes.fromhex(expect))
    got = port.read(want) if want else b""
    print(got.hex(), flush=True)
    if reply:
        port.write(bytes.fromhex(reply))
        port.flush()
# Give the other end time to read before the line goes away.
time.sleep(0.5)
port.close()
