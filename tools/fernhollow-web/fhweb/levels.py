"""The level changes of a counted game: an Elo rating over every pair of its
players, so that a game's changes add up to nothing (what the winners gain
the others lose), a win against a stronger player is worth more than one
against a weaker, and accounts that feed an account wins lose what they
give.

Each pair of rated players is a match: the better placed scores 1 (a tie
1/2), against the chance its level gives it, 1 / (1 + 10^(diff / 400)).
A player's change is K / (players - 1) times its scores less its chances,
so that among equal levels the winner gains K / 2 (+10) and, in a game of
three, the last loses as much. Places: the players at the table at the end
by their scores (the lowest best, equal scores equal places), then those
who left, all below them. A player let go by agreement while winning is
not rated in the game. A provisional account (one with few counted games
on the board, or a young one) counts the game as played, but no pair it is
in moves a level, its own nor its opponent's: new accounts made to feed
wins give nothing. Changes are whole numbers that still add up to nothing
(the largest remainders rounded up)."""

import math

K = 20.0
SCALE = 400.0
PRESENT, LEFT, LET_GO = 1, 0, 2


def places(result):
    """The place of each entry of a result ([[account, score, state], ...]),
    0 best; None for a player not rated."""
    present = sorted({s for _i, s, c in result if c == PRESENT})
    below = len(present)
    return [present.index(s) if c == PRESENT else below if c == LEFT else None for _i, s, c in result]


def changes(result, levels, provisional):
    """Each entry's whole level change: levels[i] is entry i's level now,
    provisional[i] whether it is provisional."""
    where = places(result)
    rated = [i for i, p in enumerate(where) if p is not None]
    if len(rated) < 2:
        return [0] * len(result)
    raw = [0.0] * len(result)
    for i in rated:
        for j in rated:
            if i == j or provisional[i] or provisional[j]:
                continue
            score = 1.0 if where[i] < where[j] else 0.5 if where[i] == where[j] else 0.0
            chance = 1.0 / (1.0 + 10.0 ** ((levels[j] - levels[i]) / SCALE))
            raw[i] += score - chance
    # Rounded first, so that a change of nothing in exact numbers is nothing here.
    raw = [round(K / (len(rated) - 1) * r, 9) for r in raw]
    whole = [math.floor(r) for r in raw]
    # The whole numbers add up to nothing: the units floor took away go to
    # the largest remainders (the earlier entry first on a tie).
    order = sorted(range(len(raw)), key=lambda i: (-(raw[i] - whole[i]), i))
    for i in order[:-sum(whole)] if sum(whole) < 0 else []:
        whole[i] += 1
    return whole
