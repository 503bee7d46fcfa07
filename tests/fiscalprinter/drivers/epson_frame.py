"""Epson TM-T81F frames and number fields built independently of the
program, as the oracle of the frame tests.

Reads lines from standard input and prints one hex string per line:
  frame SEQ CODE DATAHEX     (SEQ and CODE in hex; "-" for no data)
  amount5 VALUE              (the 40-bit two's complement of VALUE x 100)
  bcd TEXT                   (two digits per byte)
"""
import sys
from decimal import Decimal, ROUND_FLOOR


def frame(seq, code, data):
    body = bytes([seq, code, len(data)]) + data
    return b"\xaa\x55\x00" + body + bytes([(-sum(body)) % 256])


def amount5(text):
    # Halves are rounded up (towards plus infinity), as the program does.
    cents = int((Decimal(text) * 100 + Decimal("0.5")).to_integral_value(rounding=ROUND_FLOOR))
    return (cents % (1 << 40)).to_bytes(5, "big")


def bcd(text):
    return bytes((int(text[i]) << 4) | int(text[i + 1]) for i in range(0, len(text) - 1, 2))


def main():
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "frame":
            data = b"" if parts[3] == "-" else bytes.fromhex(parts[3])
            out = frame(int(parts[1], 16), int(parts[2], 16), data)
        elif parts[0] == "amount5":
            out = amount5(parts[1])
        elif parts[0] == "bcd":
            out = bcd(parts[1])
        else:
            out = b""
        print(out.hex() if out else "-")


if __name__ == "__main__":
    main()
