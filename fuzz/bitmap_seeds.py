#!/usr/bin/env python3
"""Seeds for bitmap_fuzzer: every binary property block of the given form
files ({...} hex data), as the picture's Data property would receive it.
A block that starts with a class name (Picture.Data of an image) loses it.

usage: bitmap_seeds.py OUTDIR FORM...
"""
import hashlib
import os
import re
import sys

BLOCK = re.compile(rb"=\s*\{([0-9A-Fa-f\s]*)\}")


def blocks(text):
    for m in BLOCK.finditer(text):
        hexdigits = re.sub(rb"\s+", b"", m.group(1))
        if len(hexdigits) % 2:
            continue
        data = bytes.fromhex(hexdigits.decode())
        if data and 0 < data[0] < 64 and data[1:1 + data[0]].isalnum():
            data = data[1 + data[0]:]  # "TBitmap" and the like
        if data:
            yield data


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    count = 0
    for path in sys.argv[2:]:
        try:
            text = open(path, "rb").read()
        except OSError:
            continue
        for data in blocks(text):
            name = hashlib.sha1(data).hexdigest()
            with open(os.path.join(out, name), "wb") as f:
                f.write(data)
            count += 1
    print(f"{count} seeds in {out}")


if __name__ == "__main__":
    main()
