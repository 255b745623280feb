#!/usr/bin/env python3
"""Compares two screenshots of the play screen taken before and after the hero walked: finds
the offset by which the ground has scrolled (rows of the first picture found again in the
second, moved up and to the left by the camera's move) and tells whether the cell readout at
the upper right changed. Prints "offset DX DY" and "cell changed" or "cell same"; exits 1 when
no offset is found, or the offset is (0, 0), or the readout did not change."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, width, height, depth, colour = 8, b"", 0, 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack_from(">IIBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if depth != 8 or colour not in (2, 6):
        sys.exit(f"{path}: only 8-bit RGB or RGBA")
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(bytes(line) if bpp == 3 else bytes(v for i, v in enumerate(line) if i % 4 != 3))
        prev = line
    return width, height, rows


def main():
    w1, h1, a = read_png(sys.argv[1])
    w2, h2, b = read_png(sys.argv[2])
    if (w1, h1) != (w2, h2) or w1 < 640 or h1 < 480:
        sys.exit("the screenshots differ in size or are smaller than the view")
    # Segments of ground rows in the lower left quarter of the first picture, away from the
    # hero in the middle and the texts at the top; the camera moved right and down, so they
    # show again up and to the left.
    votes = {}
    for y in range(300, 470, 10):
        for x0 in (20, 120):
            seg = a[y][x0 * 3:(x0 + 96) * 3]
            if len(set(seg)) < 24:
                continue  # too plain to place
            for dy in range(0, 160):
                if y - dy < 0:
                    break
                row = b[y - dy]
                at = row.find(seg, max(0, (x0 - 200) * 3), (x0 + 96) * 3)
                while at != -1 and at % 3 != 0:
                    at = row.find(seg, at + 1, (x0 + 96) * 3)
                if at != -1:
                    key = (x0 - at // 3, dy)
                    votes[key] = votes.get(key, 0) + 1
    if not votes:
        print("no ground row found again")
        return 1
    (dx, dy), n = max(votes.items(), key=lambda kv: kv[1])
    print(f"offset {dx} {dy} ({n} rows)")
    # The cell readout "(x,y)" centred at x 565 around y 35.
    same = all(a[y][500 * 3:630 * 3] == b[y][500 * 3:630 * 3] for y in range(32, 50))
    print("cell same" if same else "cell changed")
    return 0 if (dx, dy) != (0, 0) and n >= 3 and not same else 1


if __name__ == "__main__":
    sys.exit(main())
