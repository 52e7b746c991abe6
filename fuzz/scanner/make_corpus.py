#!/usr/bin/env python3
"""Writes the seed corpora of the scanner fuzz targets: packed DIBs and small TIFFs as sources hand them
over, memory-transfer scripts, and listing-helper output. Run from this folder."""
import os
import struct
import zlib


def dib(width, height, bits, clr_used=0, entries=None, xppm=0, yppm=0):
    stride = ((bits * width + 31) // 32) * 4
    if entries is None:
        entries = (clr_used or (1 << bits)) if bits <= 8 else clr_used
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, stride * height, xppm, yppm, clr_used, 0)
    table = b''.join(struct.pack('<BBBB', (i * 37) & 255, (i * 91) & 255, (i * 13) & 255, 0) for i in range(entries))
    pixels = bytes((i * 7 + 3) & 255 for i in range(stride * height))
    return header + table + pixels


def packbits(raw):
    out = bytearray()
    for i in range(0, len(raw), 128):
        chunk = raw[i:i + 128]
        out.append(len(chunk) - 1)
        out += chunk
    return bytes(out)


def tiff(width, height, bits, samples, compression=1, tiled=False, big_endian=False, photometric=None):
    e = '>' if big_endian else '<'
    row_bytes = (width * bits * samples + 7) // 8
    if tiled:
        tw = th = 16
        tile_row = (tw * bits * samples + 7) // 8
        raw = bytearray(tile_row * th)
        for y in range(height):
            for x in range(row_bytes):
                raw[y * tile_row + x] = (x * 29 + y * 53) & 255
        raws = [bytes(raw)]
    else:
        raws = [bytes((x * 29 + y * 53) & 255 for x in range(row_bytes)) for y in range(height)]
    if compression == 32773:
        chunks = [packbits(r) for r in raws]
    elif compression == 8:
        chunks = [zlib.compress(r) for r in raws]
    else:
        chunks = raws
    if photometric is None:
        photometric = 2 if samples == 3 else 1
    data = b''.join(chunks)
    offsets = []
    at = 8
    for c in chunks:
        offsets.append(at)
        at += len(c)
    entries = [
        (256, 4, 1, width), (257, 4, 1, height), (258, 3, 1, bits), (259, 3, 1, compression),
        (262, 3, 1, photometric), (277, 3, 1, samples), (284, 3, 1, 1), (296, 3, 1, 2),
    ]
    extra = b''
    ifd_at = at
    # The IFD holds these entries, two resolutions and the strip (3) or tile (4) entries; its extra data
    # follows it.
    ifd_size = 2 + 12 * (len(entries) + 2 + (4 if tiled else 3)) + 4
    extra_at = ifd_at + ifd_size
    res_at = extra_at  # both resolutions: 200/1
    extra += struct.pack(e + 'II', 200, 1)

    def long_list(values):
        nonlocal extra
        if len(values) == 1:
            return values[0], False
        pos = extra_at + len(extra)
        extra += b''.join(struct.pack(e + 'I', v) for v in values)
        return pos, True
    off_val, _ = long_list(offsets)
    cnt_val, _ = long_list([len(c) for c in chunks])
    entries += [(282, 5, 1, res_at), (283, 5, 1, res_at)]
    if tiled:
        entries += [(322, 3, 1, 16), (323, 3, 1, 16), (324, 4, len(offsets), off_val), (325, 4, len(chunks), cnt_val)]
    else:
        entries += [(273, 4, len(offsets), off_val), (278, 4, 1, 1), (279, 4, len(chunks), cnt_val)]
    entries.sort()
    ifd = struct.pack(e + 'H', len(entries))
    for tag, typ, n, value in entries:
        if typ == 3 and n == 1:
            ifd += struct.pack(e + 'HHIHH', tag, typ, n, value, 0)
        else:
            ifd += struct.pack(e + 'HHII', tag, typ, n, value)
    ifd += struct.pack(e + 'I', 0)
    assert len(ifd) == ifd_size
    head = (b'MM\x00\x2a' if big_endian else b'II\x2a\x00') + struct.pack(e + 'I', ifd_at)
    return head + data + ifd + extra


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def memory_seed(width, height, bpp_index, flavor, strips):
    out = struct.pack('<hhBB', width, height, bpp_index, flavor)
    for rows, bpr, written, offered, payload in strips:
        out += struct.pack('<BBHHH', 0, rows, bpr, written, offered) + payload
    return out


def identity(name):
    version = struct.pack('<HHHH', 1, 0, 0, 0) + b'scripted'.ljust(34, b'\0')
    return (struct.pack('<I', 7) + version + struct.pack('<HHI', 2, 4, 3) + b'Vantric'.ljust(34, b'\0') +
            b'Test'.ljust(34, b'\0') + name.ljust(34, b'\0')[:34])


def main():
    native = 'corpus/fuzz_twain_native'
    write(native, 'dib24', dib(3, 2, 24))
    write(native, 'dib24_clrused5', dib(2, 2, 24, clr_used=5))
    write(native, 'dib8', dib(4, 2, 8))
    write(native, 'dib1', dib(9, 2, 1, xppm=3780))
    write(native, 'tiff_rgb_strips', tiff(3, 2, 8, 3))
    write(native, 'tiff_rgb_big_endian', tiff(3, 2, 8, 3, big_endian=True))
    write(native, 'tiff_grey_packbits', tiff(5, 3, 8, 1, compression=32773))
    write(native, 'tiff_bw_deflate', tiff(11, 2, 1, 1, compression=8, photometric=0))
    write(native, 'tiff_rgb_tiled_deflate', tiff(3, 2, 8, 3, compression=8, tiled=True))
    mem = 'corpus/fuzz_twain_memory'
    write(mem, 'rgb_rows', memory_seed(2, 3, 2, 0, [(1, 6, 6, 6, bytes(range(6)))] * 3))
    write(mem, 'grey_unrowed', memory_seed(5, 2, 1, 0, [(0, 0, 16, 16, bytes(range(16)))]))
    write(mem, 'bw_vanilla', memory_seed(8, 2, 0, 1, [(2, 4, 8, 8, b'\x0f\0\0\0\xf0\0\0\0')]))
    # A first byte with the number of files, then records: kind (0 source, 1 device, 2 end of devices),
    # file index, identity.
    lst = 'corpus/fuzz_twain_listing'

    def record(kind, index, name):
        return bytes([kind]) + struct.pack('<I', index) + identity(name)[4:]
    write(lst, 'two', bytes([2]) + record(0, 0, b'First') + record(0, 1, b'Second'))
    write(lst, 'devices', bytes([3]) + record(0, 0, b'SANE') + record(1, 0, b'Scanner virtuel (test)') +
          record(1, 0, b'Canon LiDE') + record(2, 0, b'') + record(0, 2, b'Other') + record(2, 2, b''))
    write(lst, 'unterminated', bytes([1]) + record(0, 0, b'X' * 40))
    write(lst, 'torn', bytes([3]) + record(0, 0, b'Torn')[:60])


if __name__ == '__main__':
    main()
