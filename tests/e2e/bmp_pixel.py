#!/usr/bin/env python3
"""Prints the pixel (x, y) of a 24-bit BMP as the game shows it: truncated to 5-6-5 and expanded
again by bit replication, as "r g b"; "key" for the magenta key colour."""
import struct
import sys

path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
offset = struct.unpack_from("<I", data, 10)[0]
width, height = struct.unpack_from("<ii", data, 18)
bits = struct.unpack_from("<H", data, 28)[0]
if bits != 24:
    sys.exit("only 24-bit pictures")
stride = (width * 3 + 3) // 4 * 4
row = height - 1 - y if height > 0 else y
b, g, r = data[offset + row * stride + x * 3: offset + row * stride + x * 3 + 3]
r5, g6, b5 = r >> 3, g >> 2, b >> 3
if (r5, g6, b5) == (31, 0, 31):
    print("key")
else:
    print((r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2))
