"""Datecs frames built independently of the program, as the oracle of the
frame tests.

Reads lines from standard input and prints one hex frame per line:
  request SEQ CODE DATAHEX          (SEQ and CODE in hex)
  reply SEQ CODE DATAHEX STATUSHEX
  encode CODEC TEXTHEX              (TEXTHEX: the text in UTF-8)
An empty DATAHEX is written as "-".
"""
import sys


def check(body):
    """Sum of the bytes from LEN through the end-of-data byte, as four
    characters of one nibble each plus 0x30, most significant first."""
    total = sum(body) & 0xFFFF
    return bytes(0x30 + ((total >> shift) & 0xF) for shift in (12, 8, 4, 0))


def request(seq, code, data):
    body = bytes([len(data) + 0x24, seq, code]) + data + b"\x05"
    return b"\x01" + body + check(body) + b"\x03"


def reply(seq, code, data, status):
    body = bytes([len(data) + 0x2B, seq, code]) + data + b"\x04" + status + b"\x05"
    return b"\x01" + body + check(body) + b"\x03"


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    if parts[0] == "request":
        out = request(int(parts[1], 16), int(parts[2], 16), unhex(parts[3]))
    elif parts[0] == "reply":
        out = reply(int(parts[1], 16), int(parts[2], 16), unhex(parts[3]), unhex(parts[4]))
    elif parts[0] == "encode":
        out = unhex(parts[2]).decode("utf-8").encode(parts[1], errors="replace")
    else:
        raise SystemExit("unknown request " + parts[0])
    print(out.hex() if out else "-", flush=True)
