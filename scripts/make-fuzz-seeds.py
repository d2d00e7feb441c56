#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora into tests/fuzz/corpus/<Name>/: a few
small, valid inputs of each kind, so that fuzzing starts from the formats'
real shapes. Run again after changing a seed below."""
import base64
import io
import os
import struct
import zlib

from PIL import Image

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus")


def put(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def picture(mode, size=(3, 2)):
    img = Image.new(mode, size)
    for y in range(size[1]):
        for x in range(size[0]):
            v = (x * 80 + y * 40) % 256
            img.putpixel((x, y), v if mode in ("L", "P") else tuple([v, 255 - v, 128, 200][: len(mode)]))
    return img


def encoded(img, fmt, **kw):
    out = io.BytesIO()
    img.save(out, fmt, **kw)
    return out.getvalue()


def tga(width, height, bits):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, bits, 8 if bits == 32 else 0)
    pixel = bytes([10, 20, 30, 255][: bits // 8])
    return header + pixel * (width * height)


# TGA
put("Tga", "rgba_2x2.tga", tga(2, 2, 32))
put("Tga", "rgb_3x1.tga", tga(3, 1, 24))

# JPEG
put("Jpeg", "rgb.jpg", encoded(picture("RGB", (8, 8)), "JPEG", quality=50))
put("Jpeg", "grey.jpg", encoded(picture("L", (8, 8)), "JPEG", quality=50))
put("Jpeg", "progressive.jpg", encoded(picture("RGB", (16, 8)), "JPEG", progressive=True))

# The general image reader: a choice byte, then the file.
put("ImageLoad", "png_rgba", b"\x04" + encoded(picture("RGBA"), "PNG"))
put("ImageLoad", "png_grey", b"\x00" + encoded(picture("L"), "PNG"))
put("ImageLoad", "png_palette", b"\x83" + encoded(picture("P"), "PNG"))
put("ImageLoad", "bmp", b"\x03" + encoded(picture("RGB"), "BMP"))
put("ImageLoad", "gif", b"\x04" + encoded(picture("P"), "GIF"))
put("ImageLoad", "tga", b"\x04" + tga(2, 2, 32))
put("ImageLoad", "jpeg", b"\x03" + encoded(picture("RGB", (8, 8)), "JPEG"))
put("ImageLoad", "pnm16", b"\x04P5\n2 2\n65535\n" + b"\x12\x34" * 4)

# .x models
X_MATERIAL = ('xof 0302txt 0064\nMaterial DeckSide {\n 1.0;1.0;1.0;1.0;;\n 0.0;\n 0.0;0.0;0.0;;\n'
              ' 0.0;0.0;0.0;;\n TextureFilename {\n  "ds.tga";\n }\n}\n')
X_MESH = (' Mesh Side {\n  3;\n  0.0;0.0;0.0;,\n  1.0;0.0;0.0;,\n  0.0;1.0;0.0;;\n  1;\n  3;0,1,2;;\n'
          '  MeshNormals {\n   1;\n   0.0;0.0;1.0;;\n   1;\n   3;0,0,0;;\n  }\n')
X_INLINE = ('  MeshMaterialList {\n   1;\n   1;\n   0;;\n   Material {\n    0.5;0.25;0.125;1.0;;\n    8.0;\n'
            '    0.1;0.2;0.3;;\n    0.0;0.0;0.0;;\n    TextureFilename {\n     "side.png";\n    }\n   }\n  }\n')
X_REFERENCED = ('  MeshMaterialList {\n   1;\n   1;\n   0;;\n   { DeckSide }\n  }\n  MeshTextureCoords {\n   3;\n'
                '   0.0;0.0;,\n   1.0;0.0;,\n   0.0;1.0;;\n  }\n')
X_FRAME = ' FrameTransformMatrix {\n  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,10.0,20.0,30.0,1.0;;\n }\n'
put("Xfile", "inline.x", X_MATERIAL + "Frame Root {\n" + X_FRAME + X_MESH + X_INLINE + " }\n}\n")
put("Xfile", "referenced.x", X_MATERIAL + "Frame Root {\n" + X_FRAME + X_MESH + X_REFERENCED + " }\n}\n")

# Text files: a buffer-size byte, then the file in each encoding.
TEXT = "Language=English\r\nMisc_Yes=Yes#No\nLatin=caf\u00e9\n"
put("TextFile", "ansi", b"\x07" + TEXT.encode("latin-1"))
put("TextFile", "utf8_bom", b"\x05" + b"\xef\xbb\xbf" + TEXT.encode("utf-8"))
put("TextFile", "utf16le_bom", b"\x09" + b"\xff\xfe" + TEXT.encode("utf-16-le"))
put("TextFile", "utf16be_bom", b"\x03" + b"\xfe\xff" + TEXT.encode("utf-16-be"))

# Language files
put("Languages", "english.txt", "; texts\nLanguage=English\nFlagCountryCode=GB\n\n[Going online]\n"
    "Misc_GoOnline=Go Online ?\nMisc_Two=One#Two##Three\nMisc_Arg=Hello %s\\nagain\n")
put("Languages", "utf8.txt", b"\xef\xbb\xbfLanguage=English\nMisc_Caf=Caf\xc3\xa9\n")

# JSON
put("Json", "members.json", '{"s":"text","c":1,"n":-3,"f":2.5,"big":1e300,"a":[1,2,3,4],'
    '"d":[0.25,0.5,1,2],"o":{"x":1},"t":true,"z":null}')
put("Json", "nested.json", '{"Sets":[{"Name":"A","Stages":[]}],"u":4294967295,"e":"\\u00e9\\n"}')

# Inflate: a flag byte (1 gzip), then the stream.
put("Inflate", "zlib", b"\x00" + zlib.compress(b"Fernhollow Hearts " * 8, 9))
gz = zlib.compressobj(9, zlib.DEFLATED, 31)
put("Inflate", "gzip", b"\x01" + gz.compress(b"hearts and spades " * 4) + gz.flush())

# Packed text: Base64 (URL-friendly characters) of deflated data.
def friendly(b64):
    return b64.replace(b"=", b"_").replace(b"/", b".").replace(b"+", b"-")
put("PackedText", "deflated", friendly(base64.b64encode(zlib.compress(b"{\"a\":1}" * 3, 9))))
put("PackedText", "plain", base64.b64encode(b"just base64\x00"))
put("PackedText", "prefixed", b"FHS1" + friendly(base64.b64encode(bytes(range(16)))))

# Base64 and Base32 texts
put("Base64", "padded", base64.b64encode(b"Queen of spades"))
put("Base64", "base32", base64.b32encode(b"Hearts!").rstrip(b"="))

# Animated pictures
STAGE = ('{"Number":0,"TexNum":%d,"Locks":[0,0,0,0],"Main Area":[0.25,0.25,0.5,0.5],"Trans Type":%d,'
         '"Trans Speeds":[1,2],"Trans End Area":[0,0,1,1],"Trans Random Area":[0,0,1,1],'
         '"RotFlags":[1,1],"RotValues":[0,90,10,1],"Show":1,"Alpha Level":0.8,"Alpha Blend Type":1,'
         '"Alpha Times":[0.5,0.5,1,0],"Alpha Throb On":1,"Alpha Throb Min Level":0.2,"Alpha Throb Speed":0.5,'
         '"Alpha Throb Mult":1,"TC Default":0,"TC TC":[0,0,1,1],"TC Tile":[2,2],"TC Move":1,"TC Speed":[0.1,0]}')
put("Picture", "sets.ttx", '{"Draw Area":[0,0,640,480],"Textures":[{"Number":0,"Path":"","Filename":"a.png"},'
    '{"Number":1,"Path":"","Filename":"b.png"}],"Sets":[{"Name":"Back","Stages":[' + STAGE % (0, 4) + ","
    + STAGE % (1, 2) + ']}]}')
put("Picture", "layers.ttx", '{"Layers":[' + STAGE[:-1] % (0, 1) + ',"Name":"L"}]}')

# Settings
put("Settings", "settings.json", '{\n  "EncryptionPassword": "FERNHOLLOW_FHS",\n'
    '  "WebSiteAddress": "https://www.fernhollow.example"\n}\n')

# Game server: setup byte, then [seat][id][size|0x80 exact][payload].
put("GameServerMessages", "deal_done", bytes([0x00, 1, 4, 0x80, 2, 4, 0x80, 3, 4, 0x80, 0, 0, 0]))
put("GameServerMessages", "remote_pass", bytes([0x42, 1, 6, 0x80, 1, 0, 2, 0, 3, 0, 4, 1, 9, 0x80, 0, 1, 0, 2]))
put("GameServerMessages", "three_seats", bytes([0x81, 0, 1, 0x80, 1, 21, 0, 2, 13, 0x80, 1, 1]))

# Game client: setup byte, then [id][size] and a payload, or for a game
# state [count] and [offset hi][offset lo][value] pairs.
put("GameClientMessages", "state", bytes([0x12, 2, 0, 2, 0, 0, 1, 0, 1, 9]))
put("GameClientMessages", "players", bytes([0x02, 2, 0, 1, 0, 5, 127, 15, 0x80, 2, 0, 0, 0]))
put("GameClientMessages", "need_play", bytes([0x24, 18, 0x80] + [1] * 37 + [20, 0x80, 3]))

# The version check's replies
put("UpdateReply", "newer", "Version 2.900 is out of date.\nIt plays faster.#DL:<https://www.fernhollow.example/downloads/Game.zip>")
put("UpdateReply", "latest", "Your version is the latest.")
put("UpdateReply", "error", " X maintenance")

# The tournament script's list and creation replies
put("ToursReply", "list", '{"ToursList":[{"id":"4","na":"Spring League","ty":"1","np":"6","gp":"12","se":"212"},'
    '{"id":"9","na":"Knock","ty":"2","np":"0","gp":"0","se":"1"}]}')
put("ToursReply", "empty", '{"ToursList":[]}')
put("ToursReply", "exists", "X EXISTS")

# The deck scripts' replies: one leading byte, the letter, a blank, the text
for name, reply in (("yes", " Y go ahead"), ("code", " X 12"), ("no", " N Uploads are closed."),
                    ("version", " V 430 431"), ("final", " Y Thank you")):
    put("DeckUploadReply", name, reply)

# Downloaded archives: a good one and one with a link entry
def zip_of(entries):
    import zipfile
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in entries:
            # A fixed time keeps the seeds the same at every run.
            if isinstance(info, str):
                info = zipfile.ZipInfo(info)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return buf.getvalue()


def unix_entry(name, mode):
    import zipfile
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = mode << 16
    return info


put("UpdateArchive", "good.zip", zip_of([("Game/ReadMe.txt", b"Fernhollow\n"), ("Game/Data/", b""),
                                         (unix_entry("Game/run", 0o100755), b"#!/bin/sh\n")]))
put("UpdateArchive", "link.zip", zip_of([(unix_entry("link", 0o120777), b"/tmp"), ("link/x", b"x")]))
put("UpdateArchive", "parent.zip", zip_of([("a/../../x", b"x")]))
