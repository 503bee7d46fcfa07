"""Tremol frames built independently of the program, as the oracle of the
frame tests.

Reads lines from standard input and prints one hex frame per line:
  request SEQ CODE DATAHEX     (SEQ and CODE in hex; also the reply layout)
  ack SEQ FPR CMD              (FPR and CMD: error codes 0..15)
An empty DATAHEX is written as "-".
"""
import sys
from functools import reduce


def check(body):
    """XOR of the covered bytes, one nibble per character, 0x30 added."""
    total = reduce(lambda a, b: a ^ b, body, 0)
    return bytes([0x30 + (total >> 4), 0x30 + (total & 0x0F)])


def request(seq, code, data):
    body = bytes([(len(data) + 0x23) % 256, seq, code]) + data
    return b"\x02" + body + check(body) + b"\x0a"


def ack(seq, fpr, cmd):
    body = bytes([seq, 0x30 + fpr, 0x30 + cmd])
    return b"\x06" + body + check(body) + b"\x0a"


def main():
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "request":
            data = b"" if parts[3] == "-" else bytes.fromhex(parts[3])
            out = request(int(parts[1], 16), int(parts[2], 16), data)
        elif parts[0] == "ack":
            out = ack(int(parts[1], 16), int(parts[2]), int(parts[3]))
        else:
            out = b""
        print(out.hex() if out else "-")


if __name__ == "__main__":
    main()
