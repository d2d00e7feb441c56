"""A name's skeleton: what two names that look alike share, so that nobody
registers or takes a name that passes for another's. The lobby server
applies the same rule to its Latin-1 names (LobbyNameSkeleton, in
tools/fernhollow-lobby/LobbyNameSkeleton.cpp), step for step with the same
ICU, and tests/tools/name-skeleton-cases.tsv holds the cases both must give.

The rule, on the name's characters:
1. Compatibility forms become their plain ones (NFKD: "²" is "2", a
   fullwidth letter its letter, an accent a mark of its own).
2. Pictures of letters drawn with signs become the letter ("\\/\\/" W, "|)"
   D, "|<" K), and the letters Unicode does not count as look-alikes ours
   do ("ß" B, "§" S, "ð" d).
3. Case is folded, then Unicode's confusable skeleton (UTS #39, ICU's spoof
   checker) makes letters of other scripts and signs that look like Latin
   letters those letters ("а" a, "×" x, "¢" c with a mark, "1" l, "0" O, "m"
   rn), and case is folded again.
4. Only letters and digits stay, each folded once more by our own table of
   look-alikes (digits that read as letters: 0 o, 1 l, 5 s, 8 b; i l; and
   one form for the pairs that read as one letter: m rn, w vv, d cl); an
   exclamation mark between them reads as l. Marks (accents), spaces and
   other signs go.
A name with nothing left is its own key ("\\x01" and the name, case
folded), apart from every other skeleton."""

import icu

NFKD = icu.Normalizer2.getNFKDInstance()
SPOOF = icu.SpoofChecker()

# Step 2: signs drawn as letters, then letters Unicode keeps apart.
ART = (("\\/\\/", "W"), ("|)", "D"), ("|<", "K"))
LETTERS = {"\u00df": "B", "\u1e9e": "B", "\u00a7": "S", "\u00f0": "d", "\u00d0": "D"}
# Step 4: our look-alikes among letters and digits.
FOLD = {"0": "o", "1": "l", "5": "s", "8": "b", "i": "l", "m": "rn", "w": "vv", "d": "cl"}
BANGS = ("!", "\u00a1")


def fold_case(text):
    return str(icu.UnicodeString(text).foldCase())


def skeleton(name):
    """The name's skeleton (a text), as the lobby server computes it."""
    text = NFKD.normalize(name)
    for art, letter in ART:
        text = text.replace(art, letter)
    text = "".join(LETTERS.get(c, c) for c in text)
    text = fold_case(SPOOF.getSkeleton(0, fold_case(text)))
    kept = []
    for c in text:
        if icu.Char.isalnum(c):
            kept.append(FOLD.get(c, c))
        elif c in BANGS:
            kept.append(None)
    while kept and kept[0] is None:
        kept.pop(0)
    while kept and kept[-1] is None:
        kept.pop()
    key = "".join("l" if k is None else k for k in kept)
    return key if key else "\x01" + fold_case(name)
