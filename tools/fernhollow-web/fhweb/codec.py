"""The scripts' packed text: Blowfish (ECB over whole 8-byte blocks), zlib and
URL-safe Base64, the account hash form, session tokens and the tournament
script's coded values. Code of its own (pycryptodome's Blowfish, Python's
zlib), so the game's codec and this one check each other."""

import base64
import hashlib
import json
import random
import re
import secrets
import zlib

from Cryptodome.Cipher import Blowfish

# The scripts' cipher keys (the game holds the same ones).
KEY_RELAY = "QZ_LampFerm"
KEY_UPDATE_DETAILS = "QZR_FABLE_63"
KEY_CHANGE_EMAIL = "QZR_T_MORSE_28"
KEY_AVATAR = "QZR_VANE_81"
KEY_GET_RATINGS = "QZR_SPRUCEWM_58"
KEY_GET_GAMES = "QZR_CANOPY_72"
KEY_GET_GAME_DATA = "QZR_BOW_519"
KEY_SET_GAME_DATA = "QZR_MAP_204"
KEY_UPDATE_STATS = "QZR_OWL_JT_65"
KEY_REPORT_PLAYER = "QZR_MN_TOP_47"
KEY_CHECK_STATUSES = "QzWindmosDu276"
KEY_RANKINGS = "QZRV_HUT_837"
KEY_FRIENDS = "QzTarbellMon583"
KEY_SUBMIT_GAME = "QZR_WB_318"
KEY_SUBMIT_CHAT = "QZR_PLM_52"

ALL_KEYS = [KEY_RELAY, KEY_UPDATE_DETAILS, KEY_CHANGE_EMAIL, KEY_AVATAR, KEY_GET_RATINGS,
            KEY_GET_GAMES, KEY_GET_GAME_DATA, KEY_SET_GAME_DATA, KEY_UPDATE_STATS,
            KEY_REPORT_PLAYER, KEY_CHECK_STATUSES, KEY_RANKINGS, KEY_FRIENDS, KEY_SUBMIT_GAME,
            KEY_SUBMIT_CHAT]

B64_TO_URL = str.maketrans("=/+", "_.-")
URL_TO_B64 = str.maketrans("_.-", "=/+")

# What a request's JSON may hold: nesting, number sizes and text lengths
# past these are bad data, refused before anything else reads them.
JSON_MAX_DEPTH = 16
JSON_MAX_DIGITS = 30
# The largest inflated packed text taken (the biggest request, a data query,
# is a few hundred bytes; a chat log a few kilobytes).
MAX_INFLATED = 256 * 1024


_CIPHERS = {}


def blowfish(key, data, encrypt):
    """Blowfish ECB over the whole 8-byte blocks; the tail stays plain."""
    if len(data) < 8:
        raise ValueError("fewer than 8 bytes")
    whole = len(data) // 8 * 8
    # ECB keeps no state between calls: one cipher a key (its key schedule
    # is most of the work of a small message).
    cipher = _CIPHERS.get(key)
    if cipher is None:
        cipher = _CIPHERS[key] = Blowfish.new(key.encode("latin-1"), Blowfish.MODE_ECB)
    head = cipher.encrypt(data[:whole]) if encrypt else cipher.decrypt(data[:whole])
    return head + data[whole:]


def b64_encode(data):
    return base64.b64encode(data).decode("ascii").translate(B64_TO_URL)


def b64_decode(text):
    return base64.b64decode(text.translate(URL_TO_B64).encode("ascii"), validate=True)


def inflate(data, limit=MAX_INFLATED):
    """One whole zlib stream of at most limit bytes (ValueError otherwise)."""
    d = zlib.decompressobj()
    out = d.decompress(data, limit + 1)
    if len(out) > limit or d.unconsumed_tail:
        raise ValueError("inflates past %d bytes" % limit)
    return out


def pack(key, data):
    return b64_encode(zlib.compress(blowfish(key, data, True), 9))


def unpack(key, text):
    return blowfish(key, inflate(b64_decode(text)), False)


def _bounded_int(text):
    if len(text.lstrip("-")) > JSON_MAX_DIGITS:
        raise ValueError("number too long")
    return int(text)


def _bounded_float(text):
    if len(text) > JSON_MAX_DIGITS + 10:
        raise ValueError("number too long")
    value = float(text)
    if value != value or value in (float("inf"), float("-inf")):
        raise ValueError("number out of range")
    return value


def _no_constant(name):
    raise ValueError("%s is not a number" % name)


def json_depth_ok(text, limit=JSON_MAX_DEPTH):
    """True when no array or object in the JSON text nests deeper than limit
    (strings are skipped, so brackets inside them do not count)."""
    depth = 0
    in_string = False
    escaped = False
    for ch in text:
        if in_string:
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
        elif ch in "[{":
            depth += 1
            if depth > limit:
                return False
        elif ch in "]}":
            depth -= 1
    return True


def parse_json(text):
    """JSON from outside: nesting and numbers bounded (ValueError if not)."""
    if not json_depth_ok(text):
        raise ValueError("JSON nested too deep")
    return json.loads(text, parse_int=_bounded_int, parse_float=_bounded_float,
                      parse_constant=_no_constant)


def unpack_json(key, text):
    """The object of a "J+0" body: JSON text and one NUL (a second NUL allowed)."""
    raw = unpack(key, text.rstrip("\0"))
    if not raw.endswith(b"\0"):
        raise ValueError("no terminating zero")
    obj = parse_json(raw[:-1].decode("latin-1"))
    if not isinstance(obj, dict):
        raise ValueError("not an object")
    return obj


def pack_json(key, obj):
    return pack(key, json.dumps(obj, separators=(",", ":")).encode("latin-1") + b"\0")


def random_letters(n):
    out = ""
    for _ in range(n):
        c = chr(ord("A") + random.randrange(26))
        out += c.lower() if random.randrange(2) else c
    return out


def hash48(digest):
    """The account hash form: 2 letters, the 32-byte digest, 2 letters, Base64."""
    return b64_encode(random_letters(2).encode() + digest + random_letters(2).encode())


def digest_of_hash48(text):
    raw = b64_decode(text)
    if len(raw) != 36:
        raise ValueError("hash of %d bytes" % len(raw))
    return raw[2:34]


TOKEN_RE = re.compile(r"[A-Za-z0-9._-]{48}")


def new_token():
    """A session token: 36 random bytes in the URL-safe Base64 form, 48 characters."""
    return b64_encode(secrets.token_bytes(36))


def secret_key(secret):
    """What the store keeps of a secret it must recognise (tokens, tickets, codes)."""
    return hashlib.sha256(secret.encode("ascii")).hexdigest()


# The tournament script's coding: a 12-letter Blowfish key and a Base32 alphabet
# (options --tours-key and --tours-alphabet).
TOURS = {"key": "FernTourMaps", "alphabet": "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"}


def decode_coded(text):
    """Base32 (own alphabet, no padding) of Blowfish-ECB of the zero-padded text."""
    alphabet = TOURS["alphabet"]
    if len(text) > 1024:
        raise ValueError("coded value too long")
    bits = 0
    count = 0
    out = bytearray()
    for ch in text:
        value = alphabet.find(ch)
        if value < 0:
            raise ValueError("not in the alphabet")
        bits = ((bits << 5) | value) & 0xFFFF
        count += 5
        if count >= 8:
            count -= 8
            out.append((bits >> count) & 0xFF)
    if len(out) == 0 or len(out) % 8:
        raise ValueError("not whole blocks")
    return blowfish(TOURS["key"], bytes(out), False).rstrip(b"\0").decode("latin-1")


def encode_coded(text):
    data = text.encode("latin-1")
    data += b"\0" * (max(8, (len(data) + 7) // 8 * 8) - len(data))
    raw = blowfish(TOURS["key"], data, True)
    alphabet = TOURS["alphabet"]
    out = ""
    bits = 0
    count = 0
    for byte in raw:
        bits = ((bits << 8) | byte) & 0xFFFF
        count += 8
        while count >= 5:
            count -= 5
            out += alphabet[(bits >> count) & 31]
    if count:
        out += alphabet[(bits << (5 - count)) & 31]
    return out


def self_test():
    """Known answers of the codec."""
    for key in ALL_KEYS:
        data = ("packed text under " + key).encode() + b"\0"
        assert unpack(key, pack(key, data)) == data, key
    assert b64_encode(b"abc\0") == "YWJjAA__"
    for text in ("Hearts", "A longer tournament name", "x"):
        assert decode_coded(encode_coded(text)) == text
        assert len(encode_coded(text)) == -(-8 * max(8, (len(text) + 7) // 8 * 8) // 5)
    assert not json_depth_ok("[" * 17 + "]" * 17) and json_depth_ok('["[[[[[[[[[[[[[[[[[["]')
    return True
