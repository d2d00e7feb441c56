#!/usr/bin/python3
"""Synthesises the ten network-play cues into Resources/ (mono, 16-bit PCM,
44.1 kHz, each under a second), in the voice of the award sounds:

  MpLogin.wav        two notes rising: the lobby took the login
  MpLogout.wav       the same two notes falling
  MpPlOnline.wav     a soft high tap rising: a player came online
  MpPlOffline.wav    a soft tap falling: a player went offline
  MpIncomingReq.wav  three quick bright notes: a join request or invitation
  MpConnectOk.wav    a quick major arpeggio: a join was accepted
  MpConnectFail.wav  a falling minor third, darker: a join failed
  MpStartGame.wav    a short chord: a game starts
  MpForceLogout.wav  two low notes falling: the server logged us out
  MpChat.wav         one short, soft tap: a chat line

The bells come from gen_award_sounds.py; the taps are a mellow mallet.

Usage: scripts/gen_mp_sounds.py [output folder]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_award_sounds import RATE, ROOT, bell, finish, freq, write  # noqa: E402


def mallet(buf, start, f, length, gain):
    """A wooden mallet: the fundamental and a soft fourth partial, quick decay."""
    s0 = int(start * RATE)
    for i in range(int(length * RATE)):
        if s0 + i >= len(buf):
            break
        t = i / RATE
        attack = min(1.0, t / 0.002)
        v = math.exp(-t * 18.0) * math.sin(2 * math.pi * f * t)
        v += 0.25 * math.exp(-t * 40.0) * math.sin(2 * math.pi * f * 3.99 * t)
        buf[s0 + i] += gain * attack * v


def cue(total, bells=(), mallets=(), bright=1.0):
    buf = [0.0] * int(total * RATE)
    for start, name, length, gain in bells:
        bell(buf, start, freq(name), length, gain, bright)
    for start, name, length, gain in mallets:
        mallet(buf, start, freq(name), length, gain)
    return finish(buf)


CUES = {
    "MpLogin.wav": cue(0.75, bells=[(0.0, "G5", 0.6, 0.6), (0.11, "D6", 0.6, 0.6)], bright=0.8),
    "MpLogout.wav": cue(0.75, bells=[(0.0, "D6", 0.6, 0.55), (0.11, "G5", 0.6, 0.55)], bright=0.6),
    "MpPlOnline.wav": cue(0.45, mallets=[(0.0, "A5", 0.3, 0.7), (0.07, "E6", 0.35, 0.7)]),
    "MpPlOffline.wav": cue(0.45, mallets=[(0.0, "E6", 0.3, 0.6), (0.07, "A5", 0.35, 0.6)]),
    "MpIncomingReq.wav": cue(0.8, bells=[(0.0, "E6", 0.5, 0.55), (0.09, "E6", 0.5, 0.55), (0.18, "B6", 0.6, 0.6)],
                             bright=0.9),
    "MpConnectOk.wav": cue(0.9, bells=[(0.0, "C6", 0.6, 0.55), (0.07, "E6", 0.6, 0.55), (0.14, "G6", 0.7, 0.6)],
                           bright=0.9),
    "MpConnectFail.wav": cue(0.8, bells=[(0.0, "E5", 0.6, 0.6), (0.14, "C#5", 0.7, 0.6)], bright=0.4),
    "MpStartGame.wav": cue(0.95, bells=[(0.0, "C5", 0.9, 0.5), (0.0, "E5", 0.9, 0.45), (0.0, "G5", 0.9, 0.45),
                                        (0.06, "C6", 0.9, 0.55)], bright=1.0),
    "MpForceLogout.wav": cue(0.85, bells=[(0.0, "A4", 0.7, 0.65), (0.16, "E4", 0.7, 0.65)], bright=0.5),
    "MpChat.wav": cue(0.3, mallets=[(0.0, "D6", 0.25, 0.6)]),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    os.makedirs(out, exist_ok=True)
    for name, samples in CUES.items():
        write(os.path.join(out, name), samples)


if __name__ == "__main__":
    main()
