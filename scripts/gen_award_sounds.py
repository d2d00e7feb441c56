#!/usr/bin/python3
"""Synthesises the award sounds into Resources/ (mono, 16-bit PCM, 44.1 kHz):

  Unlock.wav  a soft two-note chime
  Bronze.wav  a rising three-note bell arpeggio
  Silver.wav  a brighter four-note arpeggio
  Gold.wav    a short fanfare ending on a shimmering chord

Each note is a bell: a few inharmonic partials with their own decays, a
short attack, and a touch of room echo.

Usage: scripts/gen_award_sounds.py [output folder]
"""
import math
import os
import struct
import sys
import wave

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def freq(note):
    """Frequency of a note name like 'C5' or 'F#5'."""
    names = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
    n = names[note[0]]
    rest = note[1:]
    if rest.startswith("#"):
        n += 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((n + 12 * (octave + 1) - 69) / 12.0)


def bell(buf, start, f, length, gain, bright=1.0):
    partials = [(1.0, 1.0, 1.0), (2.0, 0.45 * bright, 1.6), (3.01, 0.22 * bright, 2.4), (4.2, 0.12 * bright, 3.5),
                (0.5, 0.18, 0.8)]
    s0 = int(start * RATE)
    n = int(length * RATE)
    for i in range(n):
        if s0 + i >= len(buf):
            break
        t = i / RATE
        attack = min(1.0, t / 0.004)
        v = 0.0
        for ratio, amp, decay in partials:
            v += amp * math.exp(-t * decay * 2.2) * math.sin(2 * math.pi * f * ratio * t)
        buf[s0 + i] += gain * attack * v


def finish(buf):
    # A little room: two quiet echoes.
    out = list(buf)
    for delay, g in ((0.071, 0.22), (0.133, 0.12)):
        d = int(delay * RATE)
        for i in range(d, len(out)):
            out[i] += g * buf[i - d]
    peak = max(1e-9, max(abs(v) for v in out))
    scale = 0.85 / peak
    fade = int(0.05 * RATE)
    for i in range(fade):
        out[-1 - i] *= i / fade
    return [int(max(-32767, min(32767, v * scale * 32767))) for v in out]


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples))


def make(notes, total, bright=1.0):
    buf = [0.0] * int(total * RATE)
    for start, name, length, gain in notes:
        bell(buf, start, freq(name), length, gain, bright)
    return finish(buf)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "Unlock.wav"), make([(0.0, "E5", 0.7, 0.7), (0.12, "B5", 0.7, 0.6)], 0.9, 0.7))
    write(os.path.join(out, "Bronze.wav"),
          make([(0.0, "C5", 0.9, 0.7), (0.12, "E5", 0.9, 0.65), (0.24, "G5", 1.0, 0.7)], 1.3, 0.8))
    write(os.path.join(out, "Silver.wav"),
          make([(0.0, "D5", 0.9, 0.6), (0.1, "F#5", 0.9, 0.6), (0.2, "A5", 0.9, 0.6), (0.3, "D6", 1.1, 0.7)], 1.5,
               1.1))
    write(os.path.join(out, "Gold.wav"),
          make([(0.0, "G4", 0.3, 0.55), (0.14, "C5", 0.3, 0.6), (0.28, "E5", 0.3, 0.6), (0.42, "G5", 0.25, 0.6),
                (0.6, "C5", 1.5, 0.55), (0.6, "E5", 1.5, 0.5), (0.6, "G5", 1.5, 0.5), (0.6, "C6", 1.6, 0.65),
                (0.75, "E6", 1.3, 0.3), (0.9, "G6", 1.1, 0.2)], 2.3, 1.3))


if __name__ == "__main__":
    main()
