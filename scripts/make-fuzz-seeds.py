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

# The peer layer's incoming handling: byte 0 the incoming maximum, then
# [op][slot][argument][length][bytes]. Ops: 0 our attempt, 1 ENet connect,
# 2 hello (argument 0x80 | GUID choice: 0 ours, 1..3 others; else raw bytes),
# 3 program message (argument bit 0 reliable), 4 ENet close (argument picks
# the code), 5 our close, 6 time passes, 7 an unconnected datagram.
def peer_op(op, slot=0, arg=0, data=b""):
    return bytes([op, slot, arg, len(data)]) + data


HELLO = b"FHNP\x01\x01" + struct.pack(">Q", 0x0102030405060708)
UNCONNECTED = b"\x0f\xfeFHNU\x01\x01" + b"\xc1punch"
put("PeerIncoming", "incoming_hello_data", b"\x02" + peer_op(1, 0) + peer_op(3, 0, 1, b"\xc8early")
    + peer_op(2, 0, 0x81) + peer_op(3, 0, 1, b"\xc8late") + peer_op(4, 0, 1))
put("PeerIncoming", "outgoing_raw_hello", b"\x01" + peer_op(0, 1) + peer_op(1, 1) + peer_op(2, 1, 0, HELLO)
    + peer_op(3, 1, 0, b"\x10fake") + peer_op(5, 1, 1))
put("PeerIncoming", "crossing", b"\x03" + peer_op(0, 0) + peer_op(1, 0) + peer_op(1, 1) + peer_op(2, 0, 0x82)
    + peer_op(2, 1, 0x82) + peer_op(6, 0, 40, b"x" * 30) + peer_op(4, 1, 4))
put("PeerIncoming", "timeouts", b"\x01" + peer_op(1, 2) + peer_op(2, 2, 0x83) + peer_op(6, 2, 110, b"x" * 25)
    + peer_op(7, 0, 0, UNCONNECTED))
# Found by fuzzing: messages held for a hello that is then refused.
put("PeerIncoming", "refused_hello_with_held", b"\x02" + peer_op(1, 0) + peer_op(3, 0, 1, b"\xc8early")
    + peer_op(2, 0, 0x26) + peer_op(3, 0, 1, b"\xc8late"))

# The room's checks of a connected-game record (2464 bytes), then the GUIDs
# of the peer's connected systems (8 bytes each).
def scg_player(guid, pid, uid, name):
    addr = struct.pack("<HHI8x", 2, 0, 0) + struct.pack("<HH", 0, 0xFFFF)
    entry = struct.pack("<QH6x", guid, 0xFFFF) + addr + struct.pack("<iH64s3scHi", pid, uid, name, b"GB", b"L", 1500, 1)
    entry += b"10.0.0.2".ljust(16, b"\0") * 3 + struct.pack("<H", 43410) + b"10.0.0.2".ljust(16, b"\0")
    entry += struct.pack("<H", 43410) + b"".ljust(16, b"\0") + struct.pack("<H", 0)
    return entry.ljust(208, b"\0")


def connected_game(hosting, local_num, players, host_guid):
    head = struct.pack("<32sb7x", b"Friday game", hosting) + struct.pack("<Qb7x", 0, 0)
    head += struct.pack("<QH6x", host_guid, 0xFFFF) + struct.pack("<QQ", 0, 0)
    head += struct.pack("<iH64s3sc2xii4x", 1000 + 5, 77, b"Alice", b"GB", b"L", local_num, len(players))
    body = b"".join(scg_player(*p) for p in players)
    body += scg_player(0xFFFFFFFFFFFFFFFF, 0, 0, b"") * (11 - len(players))
    return head + body


PLAYERS = [(11, 1005, 77, b"Alice"), (22, 1006, 78, b"Bob"), (33, 1007, 79, b"Carol")]
put("ConnectedGame", "host", connected_game(1, 0, PLAYERS, 11) + struct.pack("<QQ", 22, 33))
put("ConnectedGame", "host_missing_player", connected_game(1, 0, PLAYERS, 11) + struct.pack("<Q", 22))
put("ConnectedGame", "guest", connected_game(0, 2, PLAYERS, 11))

# The lobby server: operations [op][connection][argument][length][bytes].
# Two players (user ids 1 and 2 from the login arguments 0 and 1, table ids 1
# and 2) log in, chat, open a game, add the other, ask for details, relay a
# join, and the clock runs past the silence limit.
def lobby_op(op, conn=0, arg=0, data=b""):
    return bytes([op, conn, arg, len(data)]) + data


def be(*values):
    return b"".join(struct.pack(">H", v) for v in values)


LOBBY_LOGINS = lobby_op(0, 0) + lobby_op(4, 0, 0) + lobby_op(0, 1) + lobby_op(4, 1, 1)
put("LobbyServer", "chat_and_list", LOBBY_LOGINS
    + lobby_op(2, 0, 0, bytes([74, 0]) + be(1, 1) + b"hello".ljust(128, b"\0"))
    + lobby_op(2, 1, 0, bytes([92]) + b"FernhollowHearts".ljust(32, b"\0") + b"".ljust(64, b"\0") + b"\x02")
    + lobby_op(2, 1, 0, bytes([75, 0]) + be(2, 2, 1, 1))
    + lobby_op(2, 0, 0, bytes([76, 0]) + be(1, 1, 1, 1, 2) + b"\x01\x01\x00"))
put("LobbyServer", "games", LOBBY_LOGINS
    + lobby_op(2, 0, 0, bytes([82, 0]) + be(1, 1) + b"Table".ljust(32, b"\0"))
    + lobby_op(2, 0, 0, bytes([84]) + b"Table".ljust(32, b"\0") + b"W" + be(2) + be(1, 1) + b"\x01\0" + be(2, 2)
               + b"\x03\0")
    + lobby_op(2, 1, 0, bytes([80, 0]) + be(2, 2))
    + lobby_op(2, 0, 0, bytes([86, 0]) + be(1, 1) + b"Table".ljust(32, b"\0")))
put("LobbyServer", "joins_and_silence", LOBBY_LOGINS
    + lobby_op(2, 0, 0, bytes([82, 0]) + be(1, 1) + b"Table".ljust(32, b"\0"))
    + lobby_op(2, 0, 0, bytes([87, 1]) + be(1, 1, 2, 2))
    + lobby_op(2, 1, 0, bytes([88, 0]) + be(1, 1, 2, 2) + b"\x01\x00")
    + lobby_op(2, 1, 0, bytes([93, 0]) + be(2, 2, 1, 1))
    + lobby_op(2, 1, 0, bytes([116, 0]) + be(2, 2))
    + lobby_op(3, 0, 40) + lobby_op(3, 0, 40) + lobby_op(1, 1))

# The lobby client's reading of LOGIN_ACCEPTED: news and a notice of three texts.
def login_accepted(table_id, user_id, kind, texts):
    lengths = [len(t) for t in texts] + [0] * (4 - len(texts))
    head = bytes([104, 0]) + be(table_id, user_id) + bytes(64) + be(lengths[0]) + struct.pack(">bx", kind)
    return head + be(*lengths[1:]) + b"".join(texts)


put("LobbyLoginAccepted", "news_and_notice", login_accepted(7, 30090, 2, [b"News\0", b"Notice\0", b"Title\0",
                                                                        b"http://x\0"]))
put("LobbyLoginAccepted", "bare", login_accepted(7, 30090, 0, []))
