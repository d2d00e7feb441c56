"""The deck scripts: the check and the final request (a deck offered for
publication), the upload of a deck and the connection test. What the service
keeps of them in memory is bounded (the last few of each, for the test
pages), and one address uploads at most a few decks an hour."""

import collections
import math
import struct
import threading
import zlib

from . import limits
from .web import text

DECK_VERSION = 430
DECK_HEAD = 576
DECK_MAX_INFLATED = 64 * 1024 * 1024
DECK_EXTENSIONS = {"png", "tga", "jpg", "bmp", "gif"}
PLATFORM_LETTERS = set("MWIPALRSFrBb")
# Part k (1 to 7) is present exactly when its element is the deck's own
# picture: type 1, for the aces any type above 0.
DECK_PART_TYPE = {1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 6: 5, 7: 6}
UPLOADS_PER_ASKER = 20  # an hour
KEPT = 100              # requests of each kind kept for the test pages


class DeckState:
    def __init__(self):
        self.lock = threading.Lock()
        self.deck_checks = collections.deque(maxlen=KEPT)   # queries of check requests
        self.deck_finals = collections.deque(maxlen=KEPT)   # queries of final requests
        self.deck_uploads = collections.deque(maxlen=KEPT)  # decoded uploads
        self.deck_check_reply = None
        self.deck_final_reply = None
        self.deck_upload_delta = 0


DECKS = DeckState()


def deck_player_name(digits):
    """The player's name sent as three decimal digits a byte."""
    if not digits.isdigit() or len(digits) % 3 or len(digits) > 60:
        raise ValueError("bad name digits")
    values = [int(digits[i:i + 3]) for i in range(0, len(digits), 3)]
    if any(v > 255 for v in values):
        raise ValueError("byte above 255")
    return bytes(values).decode("latin-1")


def deck_query(req):
    p = req.params
    if p.get("p", "") not in PLATFORM_LETTERS or not p.get("game") or not p.get("uid", "").isdigit():
        raise ValueError("bad query")
    return {"game": p["game"], "v": p.get("v", ""), "platform": p["p"],
            "name": deck_player_name(p.get("un", "")), "uid": int(p["uid"])}


def deck_check_or_final(req):
    """One leading byte, the answer letter at index 1 and its text from index 3."""
    query = deck_query(req)
    if req.params.get("check") == "1":
        with DECKS.lock:
            DECKS.deck_checks.append(query)
            seeded = DECKS.deck_check_reply
        if seeded is not None:
            return text(seeded)
        if query["v"] != str(DECK_VERSION):
            return text(" V %s %d" % (query["v"], DECK_VERSION))
        return text(" Y Go ahead")
    with DECKS.lock:
        DECKS.deck_finals.append(query)
        seeded = DECKS.deck_final_reply
    return text(seeded if seeded is not None else " Y Thank you")


def c_text(data, size):
    """A zero-terminated text in a field of size bytes."""
    field = data[:size]
    end = field.find(b"\0")
    if end < 0:
        raise ValueError("unterminated field")
    return field[:end].decode("latin-1")


def deck_settings_ok(record):
    """The 204-byte CardsGenSettings record: finite floats, small counts."""
    floats = [0, 8, 12, 16, 20, 24, 28, 32, 40, 44, 48, 52, 64, 68, 72, 76] + \
        list(range(80, 128, 4)) + [136, 140, 144, 148, 160, 164, 168, 172, 176, 180, 188, 192, 196, 200]
    for off in floats:
        v = struct.unpack_from("<f", record, off)[0]
        if not math.isfinite(v) or abs(v) > 1e6:
            return False
    for off in (56, 132, 156, 184):
        if not 0 <= struct.unpack_from("<i", record, off)[0] <= 16:
            return False
    return True


def decode_deck(body):
    """The upload's inflated buffer checked and summed up (ValueError if bad)."""
    d = zlib.decompressobj()
    raw = d.decompress(body, DECK_MAX_INFLATED + 1)
    if len(raw) > DECK_MAX_INFLATED or d.unconsumed_tail or not d.eof:
        raise ValueError("not one whole zlib stream within the size limit")
    if len(raw) < DECK_HEAD + 44:
        raise ValueError("short deck")
    if raw[64] != 0 or raw[271] != 0 or raw[304:308] != b"\x01\x01\x01\x00":
        raise ValueError("bad head")
    types = list(struct.unpack_from("<7i", raw, 308))
    indices = list(struct.unpack_from("<8i", raw, 336))
    if any(not 0 <= t <= 3 for t in types) or any(not 0 <= i < 1000 for i in indices) or raw[368] > 1:
        raise ValueError("bad element choices")
    if not deck_settings_ok(raw[372:576]):
        raise ValueError("bad deck settings")
    parts = []
    at = DECK_HEAD
    for k in range(11):
        if at + 4 > len(raw):
            raise ValueError("cut part")
        n = struct.unpack_from("<i", raw, at)[0]
        at += 4
        if n < 0 or (n > 0 and (n < 3 or at + n > len(raw))):
            raise ValueError("bad part size")
        t = DECK_PART_TYPE.get(k)
        own = t is not None and (types[t] > 0 if k == 4 else types[t] == 1)
        if (n > 0) != own:
            raise ValueError("part %d does not match its element type" % k)
        ext = raw[at:at + 3].decode("latin-1") if n else ""
        if n and ext.lower() not in DECK_EXTENSIONS:
            raise ValueError("bad picture type")
        parts.append({"size": n, "ext": ext})
        at += n
    if at != len(raw):
        raise ValueError("trailing bytes")
    return {"publisher": c_text(raw[0:144], 65), "country": c_text(raw[144:272], 128),
            "deck": c_text(raw[272:304], 32), "types": types, "indices": indices,
            "center_pip": raw[368], "raw_size": len(raw), "parts": parts}


def deck_upload(req):
    if (req.content_type or "").split(";")[0].strip() != "text/xml":
        return text("X BADTYPE")
    if not limits.allow(req.db, "deck-upload", req.client, UPLOADS_PER_ASKER, req.now()):
        return text("X LIMIT")
    try:
        deck = decode_deck(req.body)
    except (ValueError, zlib.error) as e:
        return text("X BADDECK %s" % e)
    deck["sent_size"] = len(req.body)
    with DECKS.lock:
        DECKS.deck_uploads.append(deck)
        delta = DECKS.deck_upload_delta
    return text("Y %d" % (len(req.body) + delta))


def deck_upload_test(req):
    return text("Y %d" % len(req.body))


ROUTES = {
    "/cgi-bin/common/decks/CheckOrSendEmail.cgi": deck_check_or_final,
    "/cgi-bin/common/decks/UploadDeck.cgi": deck_upload,
    "/cgi-bin/common/decks/UploadTest.cgi": deck_upload_test,
}
