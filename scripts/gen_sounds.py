#!/usr/bin/python3
"""Synthesises the table's sound effects into Resources/: card drops, pick-ups
and deals (five variations each), the four table effects (hearts broken, the
queen of spades, the bonus card, a shot moon) and the three game-over tunes.
Every file is mono, 16-bit PCM at 22,050 Hz. The noise is seeded, so the
output is the same on every run.

Usage: scripts/gen_sounds.py [output folder]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def seconds(t):
    return int(t * RATE)


def silence(t):
    return [0.0] * seconds(t)


def mix(dst, src, at=0.0, gain=1.0):
    """Adds src into dst starting at `at` seconds, growing dst as needed."""
    start = seconds(at)
    need = start + len(src)
    if need > len(dst):
        dst.extend([0.0] * (need - len(dst)))
    for i, v in enumerate(src):
        dst[start + i] += v * gain
    return dst


class Biquad:
    """RBJ band-pass / low-pass / high-pass filter, one sample at a time."""

    def __init__(self, kind, freq, q):
        self.set(kind, freq, q)
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def set(self, kind, freq, q):
        w = 2 * math.pi * min(freq, RATE * 0.45) / RATE
        alpha = math.sin(w) / (2 * q)
        c = math.cos(w)
        if kind == "bp":
            b0, b1, b2 = alpha, 0.0, -alpha
        elif kind == "lp":
            b0, b1, b2 = (1 - c) / 2, 1 - c, (1 - c) / 2
        else:
            b0, b1, b2 = (1 + c) / 2, -(1 + c), (1 + c) / 2
        a0, a1, a2 = 1 + alpha, -2 * c, 1 - alpha
        self.b = (b0 / a0, b1 / a0, b2 / a0)
        self.a = (a1 / a0, a2 / a0)

    def __call__(self, x):
        y = self.b[0] * x + self.b[1] * self.x1 + self.b[2] * self.x2 - self.a[0] * self.y1 - self.a[1] * self.y2
        self.x2, self.x1 = self.x1, x
        self.y2, self.y1 = self.y1, y
        return y


def noise_burst(rng, length, attack, decay, kind, freq, q, sweep=1.0):
    """Filtered noise with an attack/exponential-decay envelope; the filter
    frequency moves by the factor `sweep` over the burst."""
    n = seconds(length)
    f = Biquad(kind, freq, q)
    out = []
    for i in range(n):
        t = i / RATE
        if sweep != 1.0 and i % 32 == 0:
            f.set(kind, freq * sweep ** (i / n), q)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-t / decay)
        out.append(f(rng.uniform(-1, 1)) * env)
    return out


def tone(freq, length, decay, harmonics=((1, 1.0),), attack=0.005, vibrato=0.0, glide=1.0):
    """A decaying tone built from harmonics; `glide` bends the pitch by that
    factor over the note."""
    n = seconds(length)
    out = []
    phase = [0.0] * len(harmonics)
    for i in range(n):
        t = i / RATE
        f = freq * glide ** (i / n) * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t))
        env = min(1.0, t / attack) * math.exp(-t / decay)
        v = 0.0
        for k, (mult, amp) in enumerate(harmonics):
            phase[k] += 2 * math.pi * f * mult / RATE
            v += amp * math.sin(phase[k])
        out.append(v * env)
    # a short release so no note ends in a click
    tail = min(n, seconds(0.01))
    for i in range(tail):
        out[n - tail + i] *= 1 - i / tail
    return out


BELL = ((1, 1.0), (2.0, 0.35), (3.01, 0.18), (4.2, 0.08))
BRASS = ((1, 1.0), (2, 0.6), (3, 0.45), (4, 0.3), (5, 0.2), (6, 0.1))
SOFT = ((1, 1.0), (2, 0.25), (3, 0.08))


def note(name):
    """Frequency of a note such as "C5" or "F#4"."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


def card_drop(k):
    rng = random.Random(100 + k)
    slap = noise_burst(rng, 0.12, 0.0008, 0.018 + 0.003 * k, "bp", 2600 + 350 * k, 0.9)
    body = noise_burst(rng, 0.12, 0.001, 0.03, "lp", 420 + 40 * k, 0.7)
    out = mix(slap, body, 0, 1.6)
    return mix(silence(0.02), out, 0.004)


def card_pickup(k):
    rng = random.Random(200 + k)
    swish = noise_burst(rng, 0.16 + 0.01 * k, 0.05, 0.05, "bp", 1500 + 200 * k, 1.4, sweep=2.6)
    tick = noise_burst(rng, 0.03, 0.0005, 0.006, "hp", 3000, 0.7)
    return mix(swish, tick, 0.0, 0.5)


def deal(k):
    rng = random.Random(300 + k)
    flick = noise_burst(rng, 0.1, 0.02, 0.03, "bp", 3200 + 250 * k, 1.2, sweep=0.55)
    out = mix(silence(0.03), flick)
    return mix(out, card_drop(k % 5), 0.07 + 0.005 * k, 0.8)


def broken():
    out = []
    rng = random.Random(400)
    crack = noise_burst(rng, 0.25, 0.001, 0.05, "bp", 1800, 0.8)
    mix(out, crack, 0.0, 1.0)
    mix(out, tone(note("E5"), 0.45, 0.25, SOFT, glide=0.94), 0.02, 0.6)
    mix(out, tone(note("C5"), 0.8, 0.35, SOFT, glide=0.9), 0.3, 0.6)
    return out


def black_lady():
    out = []
    for f, at in (("D3", 0.0), ("F3", 0.05), ("A3", 0.1), ("D4", 0.15)):
        mix(out, tone(note(f), 1.5, 0.6, BRASS, attack=0.04, vibrato=0.004), at, 0.35)
    rng = random.Random(500)
    mix(out, noise_burst(rng, 1.2, 0.2, 0.4, "lp", 180, 0.8), 0.0, 0.6)
    return out


def bonus():
    out = []
    for i, n in enumerate(("C6", "E6", "G6", "C7")):
        mix(out, tone(note(n), 0.6, 0.22, BELL), 0.07 * i, 0.45)
    return out


def moon():
    out = []
    for f in ("C4", "G4", "E5"):
        mix(out, tone(note(f), 2.2, 1.4, SOFT, attack=0.5, vibrato=0.006, glide=1.06), 0.0, 0.25)
    for i, n in enumerate(("G5", "C6", "E6", "G6", "C7")):
        mix(out, tone(note(n), 0.9, 0.35, BELL), 0.4 + 0.18 * i, 0.3)
    return out


def fanfare(notes, hold, instrument, decay):
    out = []
    t = 0.0
    for n, length in notes:
        for part in n.split("+"):
            mix(out, tone(note(part), length + hold, decay, instrument, attack=0.015, vibrato=0.003), t, 0.3)
        t += length
    return out


def win_game():
    return fanfare((("C5", 0.14), ("E5", 0.14), ("G5", 0.14), ("C6", 0.22), ("G5", 0.12), ("C5+E5+G5+C6", 0.9)),
                   0.2, BRASS, 0.45)


def middle_game():
    return fanfare((("G4", 0.2), ("C5", 0.2), ("D5+G4", 0.8)), 0.2, BELL, 0.5)


def lose_game():
    out = []
    t = 0.0
    for n, length in (("G4", 0.35), ("F#4", 0.35), ("F4", 0.35), ("E4", 1.1)):
        mix(out, tone(note(n), length + 0.1, 0.6 if length > 1 else 0.3, BRASS, attack=0.03,
                      vibrato=0.012 if length > 1 else 0.0, glide=0.97 if length > 1 else 1.0), t, 0.45)
        t += length
    return out


def write(path, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = 0.85 * 32767 / peak
    data = b"".join(struct.pack("<h", int(max(-32767, min(32767, v * scale)))) for v in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    os.makedirs(out, exist_ok=True)
    sounds = {}
    for k in range(5):
        sounds["CardDrop%d.wav" % (k + 1)] = card_drop(k)
        sounds["CardPickup%d.wav" % (k + 1)] = card_pickup(k)
        sounds["Deal%02d.wav" % (k + 1)] = deal(k)
    sounds.update({
        "Broken.wav": broken(),
        "BlackLady.wav": black_lady(),
        "Bonus.wav": bonus(),
        "Moon.wav": moon(),
        "WinGame.wav": win_game(),
        "MiddleGame.wav": middle_game(),
        "LoseGame.wav": lose_game(),
    })
    for name, samples in sorted(sounds.items()):
        write(os.path.join(out, name), samples)
    print("wrote %d sounds to %s" % (len(sounds), out))


if __name__ == "__main__":
    main()
