#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora into tests/fuzz/corpus/<Name>/: a few
small, valid inputs of each kind, so that fuzzing starts from the formats'
real shapes. Run again after changing a seed below."""
import base64
import io
import json
import os
import struct
import sys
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
# A guest's client (byte 0's bit 6) takes the hand's opening state, then a
# pass, the start of play and a card, each judged by its replica of the
# host's server.
put("GameClientMessages", "guest_judges", bytes([0x42, 2, 0, 0, 5, 0x80, 2] + [0] * 40 + [4]
                                                + [7, 0x80, 1, 3, 0, 14, 1, 12, 3, 2]
                                                + [8, 0x80, 3] + [0] * 236 + [10, 0x80] + [0] * 472))

# The guests' check of their host: [scenario][seed][steps] of a real host's
# game, then six-byte operations [op][id][nth][hi][lo][value] on its
# messages to seat 1 (0 drop, 1 repeat, 2 move on, 3 set a byte, 4 insert the
# host's whole state, 5 copy a card over the next). Offsets: a seat's total
# is at 16 + 176 * seat + 36 (big-endian), the deck at 898.
def host_op(op, msg_id, nth, offset=0, value=0):
    return bytes([op, msg_id, nth, offset >> 8, offset & 0xFF, value])
put("HostMessages", "honest_game", bytes([0x00, 3, 255]))
put("HostMessages", "three_seats_moon_asked", bytes([0x05, 7, 255]))
put("HostMessages", "moon_asked_early_end", bytes([0x10, 0, 40]))
put("HostMessages", "claim_with_a_card", bytes([0x08, 9, 255]))
put("HostMessages", "forged_score", bytes([0x00, 3, 120]) + host_op(3, 12, 0, 16 + 176 * 2 + 37, 0x0F))
put("HostMessages", "duplicate_deck", bytes([0x00, 3, 30]) + host_op(5, 2, 0, 898))
put("HostMessages", "mid_hand_state", bytes([0x00, 3, 60]) + host_op(4, 10, 5) + host_op(3, 2, 1, 16 + 176 * 3 + 37, 0x0B))
put("HostMessages", "late_and_repeated", bytes([0x02, 5, 200]) + host_op(1, 10, 3) + host_op(1, 2, 0) + host_op(4, 7, 2, 0, 1))
# Three seats whose leaders free to claim played on, the guest's first state
# the first hand's score (the deal dropped): its replay tries each possible
# claim in turn.
put("HostMessages", "claims_passed_up_first_state", bytes([0x09, 5, 255]) + host_op(0, 2, 0) + host_op(4, 12, 0))
put("HostMessages", "claims_passed_up_other_deal", bytes([0x09, 19, 255]) + host_op(0, 2, 0) + host_op(4, 12, 0))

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

# Data-query replies: the reply as it comes, or the JSON a "Y " reply packs.
put("DataQueryReply", "code_only_json", '{"rc":3}')
put("DataQueryReply", "rows_not_an_array_json", '{"rc":0,"num_cols":2,"rows":{}}')
put("DataQueryReply", "missing_cells_json", '{"rc":0,"num_cols":4,"rows":[{},{"_2":"x"},{}]}')
put("DataQueryReply", "huge_table_json", '{"rc":0,"num_cols":65536,"rows":[' + ",".join(["{}"] * 300) + "]}")
put("DataQueryReply", "no_reply", "N " + "A" * 40)

# A saved game: the first byte picks one of the harness's played games (its
# top bit a local human seat), then each [offset lo][offset hi][value] sets a
# byte of the record's fields. Offsets below 3,396 are the record's bytes from
# the table's block (record offset 48) to the end of the server state; above,
# each card group (the deck, then seats 0..4 with six groups each) has 157
# slots: its card count, then suit, rank and face of each card.
SAVED_HEAD = 48
GROUPS = 3396
VARS = 1104           # the server state in the record
TABLE = 48            # the table's block in the record


def edit(record_offset, value):
    x = record_offset - SAVED_HEAD
    return bytes([x & 0xFF, x >> 8, value & 0xFF])


for moment in range(4):
    put("SavedGame", "game_%d" % moment, bytes([moment]))
    put("SavedGame", "game_%d_human" % moment, bytes([0x80 | moment]))
put("SavedGame", "negative_dealer", bytes([1]) + edit(VARS + 1753, -1))
put("SavedGame", "cards_per_hand", bytes([1]) + edit(VARS + 896, 30))
put("SavedGame", "leader_outside", bytes([1]) + edit(VARS + 1797 + 26, 9))
put("SavedGame", "pass_target", bytes([0]) + edit(VARS + 1755 + 8, 7))
put("SavedGame", "table_leader", bytes([2]) + edit(TABLE + 912 + 133, -1))
put("SavedGame", "deck_count", bytes([0]) + bytes([GROUPS & 0xFF, GROUPS >> 8, 60]))
put("SavedGame", "hand_card", bytes([1]) + bytes([(GROUPS + 157 + 2) & 0xFF, (GROUPS + 157 + 2) >> 8, 1]))


# Statistics and awards transfer files, as JSON text (the harness deflates
# and, for the transfer file, enciphers it).
def stats_record(date, scores, moons, game_type=0, hands=7):
    players = ",".join('{"CPI":%d,"AIL":2,"UN":"Player %d","UID":%d,"SC":%d,"SM":%d}' % (i, i, 100 + i, s, m)
                       for i, (s, m) in enumerate(zip(scores, moons)))
    return ('{"Date":%d,"GT":%d,"NP":%d,"LP":0,"NHP":%d,"GR":"BBBACACAXXXXXXXXX","Players":[%s]}'
            % (date[0] * 416 + date[1] * 32 + date[2], game_type, len(scores), hands, players))


STATS = ('{"Version":2.200000047683716,"SGames":[' + stats_record((2026, 3, 2), [40, 40, 75, 90], [0, 1, 0, 0]) + ","
         + stats_record((2025, 12, 31), [10, 20, 30], [0, 0, 1], 2, 9) + "]%s}")
put("Statistics", "two_games", b"\x00" + (STATS % "").encode("latin-1"))
put("Statistics", "network_only", b"\x03" + (STATS % "").encode("latin-1"))
put("Statistics", "repeated", b"\x00" + ('{"Version":2.2,"SGames":[' + ",".join(
    [stats_record((2026, 1, 5), [26, 0, 52, 78], [1, 0, 0, 0])] * 3) + "]}").encode("latin-1"))
# An older file's name as engine text (Latin-1 as it stands), and members the
# reader does not know, nested, which it steps over.
put("Statistics", "older_latin1", b"\x00" + (STATS % "").replace("Player 1", "Zo\xeb").encode("latin-1"))
put("Statistics", "unknown_members", b"\x00" + ('{"Version":2.2,"Extra":{"a":[1,{"b":null}],"c":true},"SGames":['
                                               + stats_record((2026, 2, 2), [1, 2, 3], [0, 0, 0])[:-1]
                                               + ',"More":[[{"x":"y"}]]}]}').encode("latin-1"))
put("AwardsTransfer", "bob", STATS % ',"User":"Bob"')
put("AwardsTransfer", "no_games", '{"Version":2.2,"User":"Bob"}')


# Deck settings files: the standard decks' own, and one with numbers beyond
# their range.
DECKS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "Deck Settings")
for name in sorted(os.listdir(DECKS)):
    with open(os.path.join(DECKS, name), "rb") as f:
        put("DeckSettings", name.replace(" ", "_"), f.read())
put("DeckSettings", "out_of_range.dat", "MCG_MAIN_PIPS_X: 1e30\r\nMCG_SIDE_PIPS_W: nan\r\nMCG_HEARTS_COL: inf 0 0\r\n"
    "MCG_RANKS_ON: 2\r\nMCG_SIDE_PIPS_ON: 3\r\nMCG_ADD_PIPS_TO_COURT_CARDS: 1\r\n")


# The deck generator's 204-byte settings record of the default look, field by
# field as CardsGenSettingsToBytes writes it.
def gen_record(overrides=None):
    out = bytearray(204)
    floats = {0: 0.0, 8: 1, 12: 1, 16: 1, 20: 0.5, 24: 0.742, 28: 0, 32: 0, 40: 0.1, 44: 0.1, 48: 1, 52: 1,
              80: 1.0, 84: 0.3, 88: 0.2, 92: 0.23, 96: 0.45, 100: 0.16, 104: 0.1, 108: 0.13, 112: 0.13,
              116: 0.2, 120: 0.24, 124: 0.43, 136: 0.1, 140: 0.05, 144: 1, 148: 1, 160: 1, 164: 1, 168: 0.85,
              172: 1, 176: 0, 180: 0, 188: 0.16, 192: 0.15, 196: 1, 200: 1}
    floats.update(overrides or {})
    for offset, value in floats.items():
        struct.pack_into("<f", out, offset, value)
    out[38] = out[128] = out[129] = 1
    struct.pack_into("<i", out, 156, 1)
    struct.pack_into("<i", out, 184, 2)
    return bytes(out)


put("DeckGenRecord", "default", gen_record())
put("DeckGenRecord", "far_pips", gen_record({176: 1e30, 180: -1e30}))
put("DeckGenRecord", "not_numbers", gen_record({196: float("nan"), 84: float("inf")}))


# Keychain items of the file store: the friends list's item with its block
# packed under the store's cipher key by the web service's own codec.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools", "fernhollow-web"))
from fernhollow_web import pack  # noqa: E402

FRIENDS = b'{"Version":1,"Friends":[{"nm":"Bob","em":"b@x.test","st":1}]}\0'
SECRET = pack("QzTarbellMon583", FRIENDS)
put("KeychainItem", "friends.item", json.dumps({"service": "FHs DataFrn ", "account": "DataFrn",
                                                 "label": "FHs DataFrn ", "secret": SECRET}))
put("KeychainItem", "service_not_text.item", json.dumps({"service": 7, "account": "DataFrn", "secret": SECRET}))
put("KeychainItem", "not_an_object.item", json.dumps(["FHs DataFrn ", "DataFrn", SECRET]))

# Account replies: a selector byte (0 details, 1 password check, 2 ratings
# table, 3 recent games table, 4 ratings file blocks), then the input.
put("AccountReplies", "details", b"\x00" + b'Y {"un":"Ann Lee","em":"ann@example.test","cc":"GB","ave":"png"}')
put("AccountReplies", "check", b"\x01Y 1 " + b"T" * 48)
put("AccountReplies", "registered_no_mail", b"\x01Y " + b"T" * 48 + b" NOMAIL")
# A registration or a look-up past the asking address's bound, and one
# whose hash the service had no room for now.
put("AccountReplies", "limit", b"\x01X LIMIT")
put("AccountReplies", "busy", b"\x01X BUSY")
put("AccountReplies", "ratings", b"\x02" + b'{"rc":1,"num_cols":5,"rows":[{"_0":"Ann","_1":"1510","_2":"40",'
    b'"_3":"22","_4":"18"}]}')
put("AccountReplies", "games", b"\x03" + b'{"rc":2,"num_cols":11,"rows":[{"_0":"Ann","_1":"Bob","_2":"Cy",'
    b'"_3":"Di","_4":"10","_5":"45","_6":"60","_7":"80","_8":"2026-03-14 21:05:00","_9":"","_10":"2"},'
    b'{"_0":"","_1":"Bob","_2":"","_3":"","_4":"1","_5":"2","_6":"","_7":"","_8":"x","_9":"","_10":""}]}')
entry = bytearray(6652)
entry[0:5] = b"Room1"
entry[64] = 2
entry[84:88] = struct.pack("<i", 1)
entry[88] = 2
entry[90:93] = b"Ann"
put("AccountReplies", "ratings_file", b"\x04" + struct.pack("<ii", 1000, 1) + bytes(entry))


# The sign-ins' provider replies: one leading byte picks the reader
put("SignInReplies", "fb_me", b"\x00" + b'{"id":"1000001","name":"Ren\\u00e9e","first_name":"Ren\\u00e9e",'
    b'"last_name":"User","email":"t@example.test","friends":{"data":[{"name":"A","id":"1000002"},'
    b'{"id":"7"}]}}')
put("SignInReplies", "fb_error", b"\x00" + b'{"error":{"type":"OAuthException"}}')
put("SignInReplies", "escapes", b"\x01\x10" + b"a\\u00e9\\u0142\\u001f\\u00")
put("SignInReplies", "token", b"\x02" + b'{"access_token":"AT","expires_in":3600,"refresh_token":"RT"}')
put("SignInReplies", "profile", b"\x03" + b'{"id":"1234567890123456789","displayName":"Test User","emails":'
    b'[{"value":"bad"},{"value":"g@example.test","type":"account"}],"name":{"familyName":"User",'
    b'"givenName":"Test"},"image":{"url":"https://127.0.0.1:1/photo.jpg?sz=50"}}')
put("SignInReplies", "success_url", b"\x04" + b"http://127.0.0.1:1/connect/login_success.html#access_token=TOK"
    b"&expires_in=3600")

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

# Online rooms: op 5 sends a signed LOGIN_TICKET (of the name and account
# its argument gives; bit 7: its signature spoilt) before op 4's login; the
# web service's stand-in answers the game records at each tick (op 3), ok
# when the argument is even. A spoilt ticket and a private room's login
# under a verified account's name are refused.
LOBBY_ONLINE = (lobby_op(0, 0) + lobby_op(5, 0, 0) + lobby_op(4, 0, 0x40) + lobby_op(0, 1) + lobby_op(5, 1, 1)
                + lobby_op(4, 1, 0x41) + lobby_op(3, 0, 0))
put("LobbyServer", "online_logins_and_start", LOBBY_ONLINE
    + lobby_op(2, 0, 0, bytes([82, 0]) + be(1, 1) + b"Table".ljust(32, b"\0"))
    + lobby_op(2, 1, 0, bytes([93, 0]) + be(2, 2, 1, 1))
    + lobby_op(2, 0, 0, bytes([84]) + b"Table".ljust(32, b"\0") + b"W" + be(2) + be(1, 1) + b"\x01\0" + be(2, 2)
               + b"\x08\0")
    + lobby_op(2, 0, 0, bytes([96, 2]) + b"Table".ljust(32, b"\0") + b"A".ljust(64, b"\0") + b"B".ljust(64, b"\0"))
    + lobby_op(3, 0, 0)
    # The joined player's word on the start: the game id sent back.
    + lobby_op(2, 1, 0, bytes([97, 0]) + be(1) + b"Table".ljust(32, b"\0") + b"0123456789abcdef" * 2 + b"\0\0"))
put("LobbyServer", "refused_ticket_and_names", lobby_op(0, 0) + lobby_op(5, 0, 0x80)
    + lobby_op(4, 0, 0x40) + lobby_op(3, 0, 1) + lobby_op(0, 1) + lobby_op(4, 1, 0)
    + lobby_op(0, 2) + lobby_op(2, 2, 0, bytes([95, 0]) + b"0123456789ABCDEF\0") + lobby_op(4, 2, 0x42))
put("LobbyServer", "owner_takes_its_name", lobby_op(0, 0) + lobby_op(4, 0, 0) + lobby_op(0, 1) + lobby_op(5, 1, 1)
    + lobby_op(4, 1, 0x41) + lobby_op(1, 1) + lobby_op(0, 2) + lobby_op(4, 2, 0x21) + lobby_op(0, 3)
    + lobby_op(5, 3, 1) + lobby_op(4, 3, 1))
put("LobbyServer", "joins_without_a_join", LOBBY_LOGINS
    + lobby_op(2, 1, 0, bytes([93, 0]) + be(2, 2, 1, 1))
    + lobby_op(2, 0, 0, bytes([88, 0]) + be(2, 2, 1, 1) + b"\x01\x00")
    + lobby_op(2, 0, 0, bytes([93, 0]) + be(1, 1, 2, 2)))

# The lobby client's reading of LOGIN_ACCEPTED: news and a notice of three texts.
def login_accepted(table_id, user_id, kind, texts):
    lengths = [len(t) for t in texts] + [0] * (4 - len(texts))
    head = bytes([104, 0]) + be(table_id, user_id) + bytes(64) + be(lengths[0]) + struct.pack(">bx", kind)
    return head + be(*lengths[1:]) + b"".join(texts)


put("LobbyLoginAccepted", "news_and_notice", login_accepted(7, 30090, 2, [b"News\0", b"Notice\0", b"Title\0",
                                                                        b"http://x\0"]))
put("LobbyLoginAccepted", "bare", login_accepted(7, 30090, 0, []))

# The lobby client's games, joins and start: [role] then [sender][length][bytes]
# records with byte 0 on the wire (number + 100); sender 0 is the server,
# senders 1 to 3 the players online (table ids 7 to 9, user ids 300 to 302;
# player 1 is the client itself).
def to_client(sender, number, body):
    msg = bytes([number + 100]) + body
    return bytes([sender, len(msg)]) + msg


def ext(sub, table_id, user_id, payload=b""):
    return bytes([sub]) + be(table_id, user_id) + payload


def compact(name, players):
    out = name.ljust(32, b"\0") + b"W\0" + be(len(players))
    for t, u, status, result in players:
        out += be(t, u) + bytes([status, result])
    return out.ljust(102, b"\0")


put("LobbyClientGames", "list_and_create", bytes([0])
    + to_client(0, 85, b"")
    + to_client(0, 81, b"\0" + be(2) + b"\0" + b"Standard".ljust(32, b"\0") + b"W" + be(1) + be(8, 301) + b"\x01\0"
                + b"\0" + b"Other".ljust(32, b"\0") + b"W" + be(2) + be(9, 302) + b"\x01\0" + be(8, 301) + b"\x08\0")
    + to_client(0, 83, b"\x01"))
put("LobbyClientGames", "host_handshake", bytes([1])
    + to_client(3, 98, ext(1, 9, 302)) + to_client(3, 98, ext(3, 9, 302))
    + to_client(2, 98, ext(6, 8, 301))
    + to_client(3, 88, b"\0" + be(300, 7, 302, 9) + b"\x01\0")
    + to_client(2, 76, b"\0" + be(8, 301, 8, 301, 2) + b"\x02\x01"))
put("LobbyClientGames", "joined_details_and_start", bytes([2])
    + to_client(2, 98, ext(7, 8, 301, compact(b"Standard", [(8, 301, 1, 1), (7, 300, 8, 1)])))
    + to_client(2, 98, ext(5, 8, 301))
    + to_client(2, 98, ext(8, 8, 301))
    + bytes([2, 1, 21]))
GID = b"0123456789abcdef0123456789abcdef"
put("LobbyClientGames", "game_ids", bytes([2])
    + to_client(0, 97, b"\0" + be(8) + b"Standard".ljust(32, b"\0") + GID + b"\0\0")
    + to_client(0, 97, b"\0" + be(9) + b"Standard".ljust(32, b"\0") + GID + b"\0\0")
    + to_client(0, 97, b"\0" + be(8) + b"Standard".ljust(32, b"\0") + GID.upper() + b"\0\0"))
put("LobbyClientGames", "stranger_peer_join", bytes([0])
    + to_client(0, 94, b"\0" + be(9, 302) + bytes(4) + b"127.0.0.1".ljust(16, b"\0") + be(40002) + bytes(48)
                + b"10.0.0.9".ljust(16, b"\0") + be(53) + bytes(16) + be(0))
    + bytes([0, 1, 21]) + to_client(0, 88, b"\0" + be(300, 7, 302, 9) + b"\x01\0"))
put("LobbyClientGames", "accepted_invitation", bytes([8])
    + to_client(3, 98, ext(2, 9, 302)) + to_client(3, 98, ext(4, 9, 302))
    + to_client(0, 94, b"\0" + be(9, 302) + bytes(4) + b"127.0.0.1".ljust(16, b"\0") + be(40002) + bytes(48)
                + b"".ljust(16, b"\0") + be(40002) + bytes(16) + be(0)))
put("LobbyClientGames", "invited", bytes([4])
    + to_client(0, 87, b"\x01" + be(302, 9, 300, 7))
    + to_client(3, 98, ext(2, 9, 302)) + to_client(3, 98, ext(4, 9, 302))
    + to_client(0, 94, b"\0" + be(9, 302) + bytes(4) + b"127.0.0.1".ljust(16, b"\0") + be(40002) + bytes(48)
                + b"".ljust(16, b"\0") + be(40002) + bytes(16) + be(0)))
# The web service's reply to a game result: the player count byte, then the reply.
put("SubmitGameReply", "four", bytes([4]) + b"Y 1510 1500 1500 1490")
put("SubmitGameReply", "short", bytes([2]) + b"Y 1510")
put("SubmitGameReply", "refused", bytes([3]) + b"X TOKEN")
put("SubmitGameReply", "no_database", bytes([3]) + b"X NODB")
# The results not yet submitted ("PendingResults.json" in the data folder).
def pending(*results):
    out = []
    for account, gid, names, *gn in results:
        r = {"vr": 1.1000000238418579, "pr": "Hearts", "rn": "", "gt": 2, "ru": "00010000000"}
        for k, name in enumerate(names, 1):
            r["u%d" % k], r["s%d" % k], r["c%d" % k] = name, 10 * k, 1
        r["gid"] = gid
        if gn:
            r["gn"] = gn[0]
        out.append({"un": account, "gid": gid, "result": r})
    return json.dumps({"version": 1, "results": out})
GID = "0123456789abcdef0123456789abcdef"
put("PendingResults", "one", pending(("Ann", GID, ["Ann", "Bob", "Cy"])))
put("PendingResults", "two", pending(("Ann", GID, ["Ann", "Bob", "Cy", "Dee"]),
                                     ("Bob", "f" * 32, ["Bob", "Ann", "Cy"])))
put("PendingResults", "bad_gid", pending(("Ann", GID.upper(), ["Ann", "Bob", "Cy"]), ("Ann", GID, ["Ann", "Bob"])))
put("PendingResults", "empty", json.dumps({"version": 1, "results": []}))
put("PendingResults", "numbered", pending(("Ann", GID, ["Ann", "Bob", "Cy"], 1), ("Ann", GID, ["Ann", "Bob", "Cy"], 2),
                                          ("Ann", GID, ["Ann", "Bob"], 0)))
# STUN answers (RFC 3489): header [type][length][transaction id 16], then
# [type][length][value] attributes.
def stun(msg_type, attrs, test=1):
    body = b"".join(struct.pack(">HH", t, len(v)) + v for t, v in attrs)
    return struct.pack(">HH", msg_type, len(body)) + bytes([test]) + b"\x5a" * 15 + body


def stun_addr(port, ip):
    return struct.pack(">BBH", 0, 1, port) + bytes(ip)


put("StunMessage", "binding_answer", stun(0x0101, [(1, stun_addr(40000, [192, 0, 2, 7])),
                                                   (4, stun_addr(3478, [127, 0, 0, 1])),
                                                   (5, stun_addr(3479, [127, 0, 0, 2])),
                                                   (0x20, stun_addr(40001, [126, 8, 24, 19])),
                                                   (0x8022, b"stund 0.97\0\0")]))
put("StunMessage", "request", stun(0x0001, [(3, struct.pack(">I", 4)), (6, b"user")], test=2))
put("StunMessage", "error", stun(0x0111, [(9, b"\0\0\x04\x00Bad Request\0"), (10, struct.pack(">HH", 0x30, 0x31))]))
put("StunMessage", "bare_test3", stun(0x0101, [], test=3))

# Punch-through messages: [240][kind][fields] to and from the facilitator,
# and the 19-byte punch datagram.
NAT_GUID_A = struct.pack(">Q", 0x1122334455667788)
NAT_GUID_B = struct.pack(">Q", 0x0102030405060708)
put("NatPunchthrough", "register", bytes([240, 1, 10, 0, 0, 2]) + struct.pack(">H", 43410))
put("NatPunchthrough", "open", bytes([240, 2]) + NAT_GUID_B)
put("NatPunchthrough", "connect_at", bytes([240, 3]) + NAT_GUID_B + bytes([5, 6, 7, 8]) + struct.pack(">H", 40001)
    + bytes([10, 0, 0, 2]) + struct.pack(">HBHH", 43410, 1, 7, 200))
put("NatPunchthrough", "refused", bytes([240, 4]) + NAT_GUID_B + bytes([65]))
put("NatPunchthrough", "punch", bytes([1]) + NAT_GUID_A + NAT_GUID_B + struct.pack(">H", 7))
# The direct client's address-list file.
put("DirectClientIpList", "list", b"192.168.0.7\n43410\n_10.0.0.5_ _Home_ 50000\n_10.0.0.6_ __ 2000\n")
put("DirectClientIpList", "bad_lines", b"1.2.3.4\r\n80\r\nno markers here\n_1.1.1.1_ _x\n_2.2.2.2_ _Work_ 99999999999\n")
# The friends list: the keychain store's text (0), the status check's results
# (1, packed by the target) and its whole reply (2)
put("FriendsReplies", "store", b"\x00" + b'{"Version":1,"Friends":[{"nm":"Ann","em":"ann@example.test","st":1},'
    b'{"nm":"","em":"old@example.test","st":-1}]}')
put("FriendsReplies", "results", b"\x01" + b'{"results":[{"un":"Ann","em":"ann@example.test","co":1},'
    b'{"un":"","em":"bob@example.test","nv":1},{"un":"X","em":"none@example.test"}]}')
put("FriendsReplies", "refusal", b"\x02X NODB")

# The rankings reply's JSON: the top rows and the stretch around the player
put("RankingsReply", "stretch", '{"range":[60,62,61],"top":[["Ann",1900,40,20,5],["Bob",1850,30,10,10]],'
    '"values":[["Cy",1500,9,3,3],["Di",1499,12,4,4],["Ed",1400,2,0,2]]}')
put("RankingsReply", "empty", '{"range":[10,9,12]}')
# The pre-game room's frames: 198, message number, direction (10 to the host,
# 11 from it), compressed flag (its 0x80 bit: the guest first takes its
# initial message), payload.
def room_frame(number, direction, payload=b"", flag=0):
    return bytes([198, number, direction, flag]) + payload


def room_chat(sender, text):
    return bytes([sender & 0xFF, 0xFF, 0xFF, 0]) + struct.pack(">H", len(text)) + text + b"\0"


ROOM_DETAILS = bytes([1, 0, 0, 0]) + struct.pack(">bxxxIH64s3sc", 0, 1002, 2, b"Guest", b"GB", b"L").ljust(188, b"\0")
put("PreGameFrame", "details", room_frame(74, 10, ROOM_DETAILS))
put("PreGameFrame", "settings", room_frame(82, 10, bytes([1, 0, 0, 0]) + struct.pack(">I", 1) + b"\x01"))
put("PreGameFrame", "chat", room_frame(87, 10, room_chat(1, b"hello")))
put("PreGameFrame", "votes", room_frame(91, 10, bytes([1, 0xFF, 1])))
put("PreGameFrame", "compressed", room_frame(87, 10, zlib.compress(room_chat(1, b"hi")), 1))
put("PreGameFrame", "server_vars", room_frame(108, 11, struct.pack(">I", 3) + b"abc", 0x80))
put("PreGameFrame", "player_left", room_frame(125, 11, bytes([1, 6]), 0x80))
# The host tells the guest (player 2) that its own seat was given away.
put("PreGameFrame", "player_left_local", room_frame(125, 11, bytes([2, 6]), 0x80))
put("PreGameFrame", "player_left_broke_rules", room_frame(125, 11, bytes([1, 9]), 0x80))
put("PreGameFrame", "ping", room_frame(119, 11, bytes([2]), 0x80))
put("PreGameFrame", "system_chat", room_frame(116, 11, room_chat(-99, b"Ending the game."), 0x80))
put("PreGameFrame", "hand_over", bytes([161, 2, 4]))
# A direct game's join (version 1) and the host's answers (1 seated, 2 full).
put("PreGameFrame", "direct_join", bytes([162, 1]))
put("PreGameFrame", "direct_join_seated", bytes([163, 1]))
put("PreGameFrame", "direct_join_full", bytes([163, 2]))
# A computer going to sleep: a guest tells the host, the host tells the
# others; a player number past the room's players is refused.
put("PreGameFrame", "suspended", room_frame(90, 10, bytes([1, 1])))
put("PreGameFrame", "suspended_guest", room_frame(120, 11, bytes([3, 1]), 0x80))
put("PreGameFrame", "suspended_bad_player", room_frame(120, 11, bytes([7, 1]), 0x80))
# Views of who hosts, straight from player 1 (direction 12): sender, host,
# lost, answer wanted, left and unreachable players (16 bits each), to a
# guest (player 2) or, with the flag's 0x40 bit, to the host. An ask from a
# player that lost host 0; a view that knows host 0 left and player 1 hosts;
# one that says player 2's seat was given away; a bad flag, a mask beyond
# the room's players, a sender other than the packet's, a view in another
# direction.
def host_view(sender, host, lost, answer, left, unreachable):
    return bytes([sender, host, lost, answer]) + struct.pack(">HH", left, unreachable)


put("PreGameFrame", "host_view_ask", room_frame(95, 12, host_view(1, 0, 1, 1, 0, 0x001), 0x80))
put("PreGameFrame", "host_view_ahead", room_frame(95, 12, host_view(1, 1, 0, 0, 0x001, 0), 0x80))
put("PreGameFrame", "host_view_seat_gone", room_frame(95, 12, host_view(1, 0, 0, 0, 0x004, 0), 0x80))
put("PreGameFrame", "host_view_to_host", room_frame(95, 12, host_view(1, 0, 1, 1, 0, 0x009), 0x40))
put("PreGameFrame", "host_view_bad_flag", room_frame(95, 12, host_view(1, 0, 2, 0, 0, 0), 0x80))
put("PreGameFrame", "host_view_bad_mask", room_frame(95, 12, host_view(1, 0, 1, 0, 0x800, 0), 0x80))
put("PreGameFrame", "host_view_other_sender", room_frame(95, 12, host_view(3, 0, 1, 0, 0, 0), 0x80))
put("PreGameFrame", "host_view_to_host_direction", room_frame(95, 10, host_view(1, 0, 1, 1, 0, 0)))

# The Hearts room's settings: the player count, then rules (9), seats, seed
# (32 bits), dealer, games won (11 x 16 bits), big-endian, and the personas
# of the two computer seats.
put("RoomVars", "defaults", bytes([3, 1, 1, 0, 1, 1, 0, 0, 1, 0, 4]) + struct.pack(">I", 7) + bytes([0])
    + struct.pack(">11h", 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0) + bytes([4, 1]))
put("RoomVars", "bad_dealer", bytes([4, 1, 1, 0, 1, 1, 0, 0, 1, 0, 3]) + struct.pack(">I", 7) + bytes([5])
    + bytes(22) + bytes([0, 16]))
put("RoomVars", "bad_persona", bytes([2, 1, 1, 0, 1, 1, 0, 0, 1, 0, 4]) + struct.pack(">I", 7) + bytes([0])
    + bytes(22) + bytes([16, 17]))

# Message sequences to one room (tests/fuzz/RoomSequence.h): byte 0 even for
# a host, odd for a guest; then per message: direction (1 to the host),
# sender, number, length (16 bits), payload.
def room_msgs(role, *messages):
    out = bytes([role])
    for to_host, sender, number, payload in messages:
        out += bytes([to_host, sender, number]) + struct.pack(">H", len(payload)) + payload
    return out


def avatar_details(owner, requester, size, parts, ext, digest=b""):
    return (bytes([owner, requester, 0, 0]) + struct.pack(">I", size) + bytes([parts, 0]) + ext.ljust(6, b"\0")
            + digest)


def avatar_part(owner, requester, part, data):
    return bytes([owner, requester, part, 0]) + struct.pack(">I", len(data)) + data


AVATAR = bytes(range(256)) * 40 + b"x"  # 10,241 bytes: two parts
put("AvatarMessages", "guest_two_parts", room_msgs(
    1, (0, 0, 104, avatar_details(1, 2, len(AVATAR), 2, b"png", bytes(16))),
    (0, 0, 105, avatar_part(1, 2, 0, AVATAR[:10000])), (0, 0, 105, avatar_part(1, 2, 1, AVATAR[10000:]))))
put("AvatarMessages", "guest_v1_details", room_msgs(
    1, (0, 0, 104, avatar_details(3, 2, 5, 1, b"tga")), (0, 0, 105, avatar_part(3, 2, 0, b"hello"))))
put("AvatarMessages", "guest_reports", room_msgs(
    1, (0, 0, 106, bytes([2, 1])), (0, 0, 107, bytes([2, 255])), (0, 0, 103, bytes([1, 2, 1, 0, 255] + [0] * 8))))
put("AvatarMessages", "host_relays", room_msgs(
    0, (1, 1, 76, bytes([1, 0, 1, 0, 255])), (1, 1, 77, avatar_details(1, 0, 5, 1, b"jpg", bytes(16))),
    (1, 1, 78, avatar_part(1, 0, 0, b"hello")), (1, 1, 75, bytes([1])), (1, 2, 79, bytes([2, 1]))))
put("AvatarMessages", "bad_count", room_msgs(1, (0, 0, 104, avatar_details(1, 2, 25000, 200, b"png", bytes(16)))))


def saved_game(owner, data, claimed=None):
    return bytes([owner, 0, 0, 0]) + struct.pack(">I", len(data) if claimed is None else claimed) + zlib.compress(data)


put("ResumeMessages", "guest_agrees", room_msgs(
    1, (0, 0, 111, bytes([2, 1])), (0, 0, 111, bytes([2, 1])), (0, 0, 113, saved_game(1, b"saved" * 100)),
    (0, 0, 114, b"")))
put("ResumeMessages", "guest_own_game", room_msgs(
    1, (0, 0, 111, bytes([2, 255])), (0, 0, 112, b""), (0, 0, 113, saved_game(2, b"mine" * 50)), (0, 0, 114, b"")))
put("ResumeMessages", "guest_cancel", room_msgs(1, (0, 0, 111, bytes([2, 255])), (0, 0, 115, bytes([1, 1, 0]))))
put("ResumeMessages", "host_sweep", room_msgs(
    0, (1, 0, 83, bytes([0, 255])), (1, 1, 83, bytes([1, 1])), (1, 2, 83, bytes([2, 11])),
    (1, 1, 85, saved_game(1, b"saved" * 100)), (1, 2, 83, bytes([2, 20])), (1, 3, 86, bytes([3, 0, 1]))))
put("ResumeMessages", "size_mismatch", room_msgs(1, (0, 0, 113, saved_game(2, b"abc", 4))))
# The proposer's saved game reached the others, then a player found it is not
# for this room's players and cancels with an error.
put("ResumeMessages", "cancel_after_data", room_msgs(
    1, (0, 0, 111, bytes([2, 1])), (0, 0, 111, bytes([2, 1])), (0, 0, 113, saved_game(1, b"saved" * 100)),
    (0, 0, 115, bytes([3, 0, 1]))))
# The lobby's login news: one line, several lines with a carriage return, an
# over-long line.
put("LobbyNews", "one_line", b"Tournament tonight at eight")
put("LobbyNews", "lines", b"First line\r\nSecond line\nThird")
put("LobbyNews", "long", b"n" * 700 + b"\n\n")
# A saved network game (tests/fuzz/NetSavedGame_fuzz.cpp edits a real one):
# byte 0 the room's player count + 1, then edits of (offset, low first; value).
NET_VARS = 48  # the server state in the record
def net_edit(*edits):
    return b"".join(struct.pack("<HB", offset, value & 0xFF) for offset, value in edits)
put("NetSavedGame", "as_saved", bytes([5]))
put("NetSavedGame", "any_room", bytes([0]))
put("NetSavedGame", "other_room", bytes([4]))
put("NetSavedGame", "version", bytes([5]) + net_edit((3, 0)))
put("NetSavedGame", "settings_seats", bytes([5]) + net_edit((8 + 9, 3)))
put("NetSavedGame", "dealer", bytes([5]) + net_edit((NET_VARS + 1753, -1)))
NET_PLAYERS = 2388  # the players after the state, 68 bytes each
put("NetSavedGame", "first_version", bytes([11]))
put("NetSavedGame", "nameless_player", bytes([5]) + net_edit((NET_PLAYERS + 68, 0)))
put("NetSavedGame", "endless_name", bytes([5]) + net_edit(*[(NET_PLAYERS + 136 + i, 65) for i in range(64)]))
put("NetSavedGame", "user_id", bytes([5]) + net_edit((NET_PLAYERS + 64, 0x12), (NET_PLAYERS + 65, 0x34)))
NET_IDENTITY = 2660  # the game's id and term after the players
put("NetSavedGame", "second_version", bytes([17]))
put("NetSavedGame", "term", bytes([5]) + net_edit((NET_IDENTITY + 11, 9)))
put("NetSavedGame", "no_identity", bytes([5]) + net_edit(*[(NET_IDENTITY + i, 0) for i in range(16)]))
put("NetSavedGame", "identity_without_id", bytes([5]) + net_edit(*[(NET_IDENTITY + i, 0) for i in range(8)]))
put("NetSavedGame", "identity_tail", bytes([5]) + net_edit((NET_IDENTITY + 15, 1)))

# The host's GAME_TERM message: the game's id (64 bits), its term (32 bits),
# big-endian, 4 zero bytes.
put("GameTerm", "first_term", struct.pack(">QI4x", 0x1122334455667788, 0))
put("GameTerm", "taken_over", struct.pack(">QI4x", 0x1122334455667788, 3))
put("GameTerm", "no_id", struct.pack(">QI4x", 0, 1))
put("GameTerm", "tail", struct.pack(">QII", 5, 1, 1))
put("GameTerm", "short", struct.pack(">QI", 5, 1))

# A machine's record of the games played past: "FHPP", version 1, the count,
# 2 zero bytes, 32 entries of (id 64 bits, term 32 bits), unused ones zero.
def played_past(entries, count=None, version=1):
    body = b"".join(struct.pack(">QI", i, t) for i, t in entries).ljust(32 * 12, b"\0")
    return b"FHPP" + bytes([version, len(entries) if count is None else count, 0, 0]) + body
put("PlayedPast", "empty", played_past([]))
put("PlayedPast", "two", played_past([(0x1122334455667788, 1), (7, 3)]))
put("PlayedPast", "full", played_past([(i + 1, i % 4) for i in range(32)]))
put("PlayedPast", "twice", played_past([(7, 1), (7, 2)]))
put("PlayedPast", "count_short", played_past([(7, 1), (8, 2)], count=1))
put("PlayedPast", "version", played_past([(7, 1)], version=2))


# The lobby server's reader of the web service's answer to a started game's
# record, after byte 0.
put("LobbyWebAnswers", "recorded", b"\x00" + b'{"ok": true}')
put("LobbyWebAnswers", "gid_refused", b"\x00" + b'{"ok": false, "why": "gid"}')
put("LobbyWebAnswers", "unverified", b"\x00" + b'{"ok": false, "why": "unverified"}')
# The shared key file's text and the service's address.
put("LobbyWebAnswers", "key_file", b"k" + b"  0123456789abcdef-key \r\nsecond line\n")
put("LobbyWebAnswers", "key_file_form_feed", b"k" + b"0123456789abcdef-key\x0c\n")
put("LobbyWebAnswers", "service_loopback", b"u" + b"http://127.0.0.1:8080")
put("LobbyWebAnswers", "service_tls", b"u" + b"https://cards.example.net:8443/")
put("LobbyWebAnswers", "service_plain_remote", b"u" + b"http://[2001:db8::1]:80/x")

# The handshake guard: [flags and address][time step][length][datagram];
# ENet's connection request (52 bytes), answered with a cookie, then sent
# again returning it (flag 0x80) until over the budgets, a request with a
# made-up cookie, a datagram of a connection, one of no connection that is
# no request, and a cookie answer's payload.
def enet_connect(connect_id, cookie=0):
    return (struct.pack(">HH", 0x8FFF, 0) + bytes([0x82, 0xFF]) + struct.pack(">HHBB", 1, 0, 0xFF, 0xFF)
            + struct.pack(">IIIIIIII", 1392, 65536, 2, 0, 0, 5000, 2, 2) + struct.pack(">II", connect_id, cookie))


def guard_op(address, step, datagram):
    return bytes([address, step, len(datagram)]) + datagram


put("HandshakeGuard", "cookie_returned", guard_op(0, 0, enet_connect(7)) + guard_op(0x80, 5, b"\x07\0\0\0")
    + guard_op(1, 0, enet_connect(8, 0x12345678)) + guard_op(0, 1, b"\x80\x05" + bytes(10))
    + guard_op(2, 0, b"\x8f\xff\x00\x00\x83\xff\x00\x01") + guard_op(3, 0, struct.pack(">II", 9, 77)))
put("HandshakeGuard", "budgets", b"".join(guard_op(0, 0, enet_connect(i)) + guard_op(0x80, 0, struct.pack("<I", i))
                                          for i in range(40)) + guard_op(0, 250, enet_connect(99)))

# The account's lobby ticket reply (AccountReplies, selector 5).
put("AccountReplies", "lobby_ticket", b"\x05Y 0123456789abcdef0123456789abcdef")
put("AccountReplies", "lobby_ticket_refused", b"\x05X TOKEN")

# net-relay's control file: link changes, one a line.
put("NetRelayLinks", "changes", "delay=300,jitter=100,loss=5,reorder=10\n0=\n2@20=delay=1500,jitter=500,loss=5\n"
    "1=out.delay=10,in.loss=20,dup=3,hold=80\n# a note\n@7=in.delay=3000\n")
put("NetRelayLinks", "refused", "loss=101\n1.5=delay=1\nno equals sign\n3=\n")
put("AccountReplies", "lobby_ticket_signed", b"\x05Y 1.17.1800000120.1.0123456789abcdef.48617a656c." + b"c" * 64)

# A lobby ticket as the lobby server reads it (MpSystemLobbyTicket.h): the
# web service's form, its fields at their bounds, and texts that are not one.
TICKET_MAC = b"0f" * 32
put("LobbyTicket", "signed", b"1.17.1800000120.1.0123456789abcdef.48617a656c." + TICKET_MAC)
put("LobbyTicket", "bounds", b"1.999999999999999999.0.0.ffffffffffffffff." + b"41" * 63 + b"." + TICKET_MAC)
put("LobbyTicket", "not_one", b"1.0.1.2.0123456789abcdef.4.." + TICKET_MAC)

# The lobby server's file of used tickets (LobbyUsedTickets.h): lines of a
# nonce and an expiry, a torn last line, and a file that is not one.
put("LobbyUsedTickets", "used", b"0123456789abcdef 1800000120\nffffffffffffffff 999999999999999999\n")
put("LobbyUsedTickets", "torn_last_line", b"0123456789abcdef 1800000120\nfedcba98765")
put("LobbyUsedTickets", "not_one", b"lobby-key-of-the-service-0123\n")
