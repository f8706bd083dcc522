#!/usr/bin/env python3
# Writes the small inputs of the golden cases: the pictures in inputs/, shared
# by several cases, and the few files a case holds itself (a source named
# in.bmp, an old target, a folder). Bitmaps are written field by field here,
# so that each damaged header is exactly the one its case needs; the PNG
# files come from Pillow (a python3 that has it: /usr/bin/python3 on Debian).
#   python3 make_inputs.py        (from this folder)
import os
import struct
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def write(path, data):
    path = os.path.join(HERE, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def bitmap(width, height, bpp, rows, palette=b"", compression=0, colors_used=0, signature=b"BM", pad_rows=True,
           declared_info_size=40, gap=b""):
    """A bitmap with a 40-byte information header (whatever size it declares),
    the palette (4-byte entries), `gap` and `rows` (bytes, in stored order)."""
    pixels = b"".join(padded(r) if pad_rows else r for r in rows)
    offset = 14 + 40 + len(palette) + len(gap)
    info = struct.pack("<IiiHHIIiiII", declared_info_size, width, height, 1, bpp, compression, len(pixels), 2835, 2835,
                       colors_used, 0)
    head = signature + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + palette + gap + pixels


def masked32(width, height, info_size, compression, masks, rows):
    """A 32-bit bitmap with bit fields: the masks at offset 54, inside an
    information header of `info_size` bytes or right after a 40-byte one."""
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, 32, compression, len(pixels), 2835, 2835, 0, 0)
    info += b"".join(struct.pack("<I", m) for m in masks)
    info += b"\0" * max(0, info_size - len(info))
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels


def entries(colors):
    """Palette entries from (red, green, blue) triples, stored blue first."""
    return b"".join(bytes([b, g, r, 0]) for r, g, b in colors)


def packed(indices, bpp):
    bits = "".join(format(i, "0%db" % bpp) for i in indices)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[k:k + 8], 2) for k in range(0, len(bits), 8))


def bgr(colors):
    return b"".join(bytes([b, g, r]) for r, g, b in colors)


def bgra(colors):
    return b"".join(bytes([b, g, r, a]) for r, g, b, a in colors)


def words555(colors):
    return b"".join(struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3) for r, g, b in colors)


# The pictures of every depth are 5 x 3, so that each row but the 32-bit one
# ends in fill bytes. Rows are listed top row first and stored bottom-up; the
# top row is one colour, so the run-length stream starts with a run packet.
COLORS = [(255, 255, 255), (200, 40, 16), (16, 200, 40), (40, 16, 200), (0, 0, 0), (128, 128, 128),
          (250, 130, 6), (6, 250, 130), (130, 6, 250), (66, 34, 198), (255, 0, 255), (0, 255, 255),
          (255, 255, 0), (34, 66, 119), (119, 198, 66), (198, 119, 34)]
INDICES = [[3, 3, 3, 3, 3], [0, 1, 2, 4, 5], [5, 4, 2, 1, 0]]


def bottom_up(rows):
    return list(reversed(rows))


def plain_24():
    """A plain 5 x 3 24-bit picture of 15 colours."""
    return bitmap(5, 3, 24, bottom_up([bgr(COLORS[0:5]), bgr(COLORS[5:10]), bgr(COLORS[10:15])]))


def depth_pictures():
    two = [COLORS[1], COLORS[3]]
    write("inputs/d01.bmp", bitmap(5, 3, 1, bottom_up([packed([i % 2 for i in row], 1) for row in INDICES]),
                                   palette=entries(two)))
    write("inputs/d04.bmp", bitmap(5, 3, 4, bottom_up([packed(row, 4) for row in INDICES]),
                                   palette=entries(COLORS)))
    # Six entries stored, and colours-used 6: the palette read of 1024 bytes
    # takes the two unused colours after them, the pixel bytes, then zeros
    # past the end.
    write("inputs/d08.bmp", bitmap(5, 3, 8, bottom_up([bytes(row) for row in INDICES]),
                                   palette=entries(COLORS[:6]), colors_used=6, gap=entries(COLORS[10:12])))
    true_colour = [[COLORS[9]] * 5, COLORS[1:6], COLORS[6:9] + COLORS[13:15]]
    write("inputs/d16.bmp", bitmap(5, 3, 16, bottom_up([words555(row) for row in true_colour])))
    # Two of these differ only in the low 3 bits of each channel: one GP32
    # colour, one index.
    near = [(200, 40, 16), (207, 47, 23)]
    write("inputs/d24.bmp", bitmap(5, 3, 24, bottom_up([bgr([COLORS[9]] * 5), bgr(near + COLORS[2:5]),
                                                        bgr(COLORS[6:9] + COLORS[13:15])])))
    # Alpha on both sides of 128, the flag bit's edge.
    alpha = [[COLORS[9] + (255,)] * 5,
             [COLORS[1] + (0,), COLORS[2] + (128,), COLORS[3] + (129,), COLORS[4] + (255,), COLORS[5] + (200,)],
             [COLORS[6] + (0,), COLORS[6] + (255,), COLORS[7] + (64,), COLORS[8] + (255,), COLORS[9] + (128,)]]
    write("inputs/d32.bmp", bitmap(5, 3, 32, bottom_up([bgra(row) for row in alpha])))
    # 32 bits with bit fields: a paint program's "X8 R8 G8 B8" (a 124-byte
    # header, an alpha mask of 0, every fourth byte 0), opaque; and red in
    # the low byte with alpha in the high one, compression 6 after a 40-byte
    # header, the colours and alpha of d32.bmp.
    write("inputs/d32-xrgb.bmp", masked32(5, 3, 124, 3, [0xFF0000, 0xFF00, 0xFF, 0],
                                          bottom_up([bgra([c[:3] + (0,) for c in row]) for row in alpha])))
    write("inputs/d32-rgba-comp6.bmp", masked32(5, 3, 40, 6, [0xFF, 0xFF00, 0xFF0000, 0xFF000000],
                                                bottom_up([b"".join(bytes(c) for c in row) for row in alpha])))
    # An 8-bit picture with no rows: empty outputs, but a palette all the same.
    write("inputs/d08-empty.bmp", bitmap(3, 0, 8, [], palette=entries(COLORS[:4]), colors_used=4))


def png_pictures():
    palette = Image.new("P", (5, 3))
    palette.putpalette([c for rgb in COLORS[:6] for c in rgb])
    palette.putdata([i for row in INDICES for i in row])
    # tRNS: entry 1 transparent, entry 2 half, the others opaque.
    palette.save(os.path.join(HERE, "inputs/palette.png"), transparency=bytes([255, 0, 128, 255]))
    rgba = Image.new("RGBA", (5, 3))
    rgba.putdata([COLORS[9] + (255,)] * 5 +
                 [COLORS[1] + (0,), COLORS[2] + (128,), COLORS[3] + (129,), COLORS[4] + (255,), COLORS[5] + (200,)] +
                 [COLORS[6] + (0,), COLORS[6] + (255,), COLORS[7] + (64,), COLORS[8] + (255,), COLORS[9] + (128,)])
    rgba.save(os.path.join(HERE, "inputs/rgba.png"))
    whole = open(os.path.join(HERE, "inputs/rgba.png"), "rb").read()
    write("inputs/png-cut.png", whole[:len(whole) // 2])

    # A whole, valid PNG whose header is one pixel wider than the reader takes.
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    width = (1 << 20) + 1
    rows = zlib.compress(b"\0" + b"\0" * 3 * width)
    write("inputs/png-too-wide.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, 1, 8, 2, 0, 0, 0)) +
          chunk(b"IDAT", rows) + chunk(b"IEND", b""))


def over_256_pictures():
    # 17 x 16 pixels, each its own GP32 colour: 272 colours.
    colors = [((i * 8) & 0xF8, (i // 32 * 8) & 0xF8, (255 - i) & 0xF8) for i in range(272)]
    rows = [colors[y * 17:(y + 1) * 17] for y in range(16)]
    write("inputs/over256-d16.bmp", bitmap(17, 16, 16, [words555(r) for r in rows]))
    write("inputs/over256-d24.bmp", bitmap(17, 16, 24, [bgr(r) for r in rows]))
    write("inputs/over256-d32.bmp", bitmap(17, 16, 32, [bgra([c + (255,) for c in r]) for r in rows]))


def refused_bitmaps():
    """Each fails the check it is named after and also the checks after it,
    so that it shows that check comes first."""
    ok24 = plain_24()
    write("inputs/too-short.bmp", b"XY" + b"\0" * 51)
    write("inputs/not-a-bitmap.bmp", bitmap(5, 3, 48, [b"\0" * 32] * 3, declared_info_size=12, signature=b"MB"))
    write("inputs/header-size.bmp", bitmap(5, 3, 48, [b"\0" * 32] * 3, declared_info_size=12))
    # An information header past the end of the file, pixels said to start
    # inside the headers, and the pixels of 16-bit bit fields where their
    # masks should be: damage, refused before the depth.
    past_end = bytearray(bitmap(5, 3, 48, [b"\0" * 32] * 3, compression=4, declared_info_size=0xFFFFFFF0))
    struct.pack_into("<I", past_end, 10, 0)
    write("inputs/header-past-end.bmp", bytes(past_end))
    in_header = bytearray(bitmap(5, 3, 48, [b"\0" * 32] * 3, compression=4))
    struct.pack_into("<I", in_header, 10, 30)
    write("inputs/pixels-in-header.bmp", bytes(in_header))
    write("inputs/pixels-on-masks.bmp", bitmap(5, 3, 16, [words555(COLORS[0:5])] * 3, compression=3))
    write("inputs/depth.bmp", bitmap(5, 3, 48, [b"\0" * 32] * 3, compression=4))
    write("inputs/compression.bmp", bitmap(-5, 3, 24, [b"\0" * 16] * 3, compression=1))
    write("inputs/dimensions-width.bmp", bitmap(-5, (1 << 20) + 1, 24, [b"\0" * 16]))
    write("inputs/dimensions-rle-top-down.bmp", bitmap(5, -3, 8, [b"\x05\x01\x00\x00"] * 3 + [b"\x00\x01"],
                                                       palette=entries(COLORS[:4]), compression=1, colors_used=4,
                                                       pad_rows=False))
    write("inputs/too-large-side.bmp", bitmap((1 << 20) + 1, 1, 8, [b"\0" * 4], palette=entries(COLORS[:2])))
    write("inputs/too-large-bytes.bmp", bitmap(32768, 16384, 32, [b"\0" * 4]))
    write("inputs/cut-short.bmp", ok24[:-2])  # the last fill byte and the last pixel byte
    write("inputs/no-last-fill.bmp", ok24[:-1])  # only the last fill byte: read whole
    # Run-length rows: one row of five, an end of row, then nothing.
    write("inputs/rle-cut.bmp", bitmap(5, 3, 8, [b"\x05\x02\x00\x00"], palette=entries(COLORS[:4]), compression=1,
                                       colors_used=4, pad_rows=False))


def viewer_inputs():
    # A 4 x 2 picture in each form gp32conv writes: raw words, indices plain
    # and run-length encoded, and a palette file.
    words = [0xFFFF, 0xF801, 0x07C0, 0x003E, 0x0001, 0x0000, 0x8421, 0x7BDE]
    write("inputs/view.raw", b"".join(struct.pack("<H", w) for w in words))
    write("inputs/view.idx", bytes([1, 1, 1, 1, 2, 3, 0, 255]))
    write("inputs/view.rle", bytes([0x80, 1, 0x04, 2, 3, 0, 255]))
    write("inputs/view.pal", b"".join(struct.pack("<H", (i * 0x0101) & 0xFFFE) for i in range(256)))
    write("inputs/view-odd.raw", b"\xFF" * 15)
    write("inputs/view-zero-packet.rle", bytes([0x02, 1, 1, 0x00, 5]))
    write("inputs/view-cut-packet.rle", bytes([0x04, 1, 1]))
    write("inputs/view-short.pal", b"\0" * 510)


def gp32_words(words):
    return b"".join(struct.pack("<H", w) for w in words)


def gp32_word(r, g, b):
    return (r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1


# Colours of the shared-palette cases: X is the colour whose palette word,
# 0x4D42, is stored as the bytes "BM".
X, X_NEAR, RED, BLUE, BLACK = (72, 168, 8), (75, 170, 12), (248, 0, 0), (0, 0, 248), (0, 0, 0)


def shared_palette_inputs():
    # X in entries 0 and 2: the lowest entry from 1 wins. Flag bits set in
    # the file (entries 1 and 3) are ignored. The file starts with "BM", but
    # its size field does not say 512: a palette file all the same.
    write("inputs/x-twice.pgp32", gp32_words([gp32_word(*X), gp32_word(*RED) | 1, gp32_word(*X),
                                              gp32_word(*BLUE) | 1] + [0] * 252))
    # X only in entry 0, which an opaque pixel then takes.
    write("inputs/x-in-entry-0.pgp32", gp32_words([gp32_word(*X), gp32_word(*RED), gp32_word(*BLUE)] + [0] * 253))
    # 4 x 2, 24 bits: X and X_NEAR are one GP32 colour; black is in every
    # zero entry.
    write("inputs/x-red-blue.bmp", bitmap(4, 2, 24, bottom_up([bgr([X, RED, BLUE, BLACK]),
                                                               bgr([X_NEAR, RED, X, BLACK])])))
    # A real 8-bit bitmap of three colours used, padded to exactly 512 bytes
    # with a file-size field that says so: read as a picture, and only its
    # three entries are held (black, in the zeros after them, is not).
    small = bitmap(1, 1, 8, [b"\0"], palette=entries([X, RED, BLUE]), colors_used=3)
    small = small[:2] + struct.pack("<I", 512) + small[6:]
    write("inputs/bm-512.bmp", small + b"\0" * (512 - len(small)))
    # A 4-bit palette PNG (PLTE of 16 entries, the last 11 black).
    png4 = Image.new("P", (4, 2))
    png4.putpalette([c for rgb in [X, RED, BLUE, (255, 255, 0), (0, 255, 0)] for c in rgb])
    png4.putdata([0, 1, 2, 3, 4, 0, 1, 2])
    png4.save(os.path.join(HERE, "inputs/x-red-blue-4bit.png"), bits=4)
    # The colours of d04's pixels in reverse order from entry 1: its own
    # indices are not kept. Entry 0 is black too, which entry 2 then takes.
    write("inputs/reversed.pgp32", gp32_words([0] + [gp32_word(*c) for c in reversed(COLORS[:6])] + [0] * 249))
    # d32's opaque colours after entry 0: its transparent pixels take 0,
    # and its opaque black the lowest black entry from 1.
    write("inputs/d32.pgp32", gp32_words([0] + [gp32_word(*COLORS[i]) for i in (9, 3, 4, 5, 6, 8)] + [0] * 249))
    # Sources for d08.bmp as a palette, which holds its first 6 entries;
    # COLORS[10] and [11] stand in its table after them, not held.
    write("inputs/on-d08.bmp", bitmap(3, 2, 24, bottom_up([bgr([COLORS[5], COLORS[0], COLORS[4]]),
                                                          bgr([COLORS[1], COLORS[1], COLORS[2]])])))
    write("inputs/off-d08.bmp", bitmap(3, 2, 24, bottom_up([bgr([COLORS[5], COLORS[0], COLORS[10]]),
                                                           bgr([COLORS[11], COLORS[1], COLORS[2]])])))
    # 255 and 256 GP32 colours, each pixel its own.
    many = [((i % 16) * 16, (i // 16) * 16, 8 * (i % 3)) for i in range(256)]
    write("inputs/c255.bmp", bitmap(17, 15, 24, [bgr(many[y * 17:(y + 1) * 17]) for y in range(15)]))
    write("inputs/c256.bmp", bitmap(16, 16, 24, [bgr(many[y * 16:(y + 1) * 16]) for y in range(16)]))
    # Two sprites of one game: a 24-bit one on a magenta key, and an RGBA
    # PNG with transparent pixels, sharing some colours.
    magenta = (255, 0, 255)
    write("inputs/sprite-a.bmp", bitmap(4, 3, 24, bottom_up([bgr([magenta, RED, RED, magenta]),
                                                             bgr([X, BLUE, BLACK, X]),
                                                             bgr([magenta, (248, 248, 248), BLUE, magenta])])))
    sprite = Image.new("RGBA", (3, 3))
    sprite.putdata([(0, 0, 0, 0), BLUE + (255,), (0, 0, 0, 0),
                    (200, 100, 50, 255), X + (255,), (200, 100, 50, 255),
                    RED + (128,), magenta + (255,), (16, 32, 64, 255)])
    sprite.save(os.path.join(HERE, "inputs/sprite-b.png"))


def case_files():
    write("same_file_target_is_source/in.bmp", plain_24())
    write("same_file_palette_is_source/in.bmp", plain_24())
    # Old outputs that a refused run must leave as they are.
    write("over256_d24_keeps_old_targets/out.idx", b"old index stream\n")
    write("over256_d24_keeps_old_targets/out.pal", b"old palette\n")
    # Folders stand in the case by a file inside them.
    write("source_is_a_folder/sub/keep", b"")
    # A palette file named by the case, given again under another name.
    write("use_palette_is_target/pal.pgp32", gp32_words([0] * 256))
    # Named in "--use-palette=FILE", which holds no shared input's name.
    write("use_palette_entry_0_only_rle/entry0.pgp32", gp32_words([gp32_word(*X), gp32_word(*RED),
                                                                   gp32_word(*BLUE)] + [0] * 253))
    write("use_palette_is_palette_file/pal.pgp32", gp32_words([0] * 256))
    write("key_checked_before_same_file/in.bmp", plain_24())
    write("pal_palette_is_a_source/in.bmp", plain_24())
    write("target_is_a_folder/sub/keep", b"")


depth_pictures()
png_pictures()
over_256_pictures()
refused_bitmaps()
viewer_inputs()
shared_palette_inputs()
case_files()
