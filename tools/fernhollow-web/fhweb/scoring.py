"""What a game of Hearts can give: its rules code, the points each hand
gives out, and whether final totals could have been played in a number of
hands. The game's own scoring (its server's end of a hand and its end of the
game) is the model:

- A hand gives out P points (26; 129 with pip values: the hearts their ranks
  2 to 14, the queen of spades 25), and the bonus card (the jack or ten of
  diamonds, when the rules have one) gives its taker -10 more.
- When one seat took every card worth points it shot the moon: by the
  "old moon" every other seat gets P and the shooter 0, by the "new moon"
  the shooter gets -P and the others 0 ("ask": the shooter chooses); the
  bonus card still counts for its taker. Otherwise at least two seats took
  points, so none took more than P less the smallest point card.
- The game ends after the first hand that takes a total to the game's
  length: before that hand every total was below it.

`least_hands` is the fewest hands in which final totals could be reached
under rules, or None when no number of hands gives them; it checks what
every real game must satisfy (the hands' sums, each seat's most and least,
the end), so it never refuses a result a game could give."""

import re

# The digits scoring reads are checked; the others are the game's.
RULES_RE = re.compile(r"[0-2][01][0-9]{2}[0-2][0-9]{3}[0-2][0-9]{2}")
GAME_LENGTHS = ((50, 75, 100), (200, 350, 500))  # by pip values, then the length rule
HAND_POINTS = (26, 129)   # a hand's points: plain cards, pip values
LEAST_POINT_CARD = (1, 2)  # the smallest card worth points: a heart, its rank with pip values
BONUS = -10
MOON_OLD, MOON_NEW, MOON_ASK = 0, 1, 2
MOST_HANDS = 300  # the most hands a game is looked at for (real games end far sooner)


class Rules:
    """The parts of a rules code ("ru", 11 digits: the game's rules record's
    first nine bytes, then two zeros) that scoring depends on."""

    def __init__(self, code):
        if not RULES_RE.fullmatch(code):
            raise ValueError("bad rules code")
        self.code = code
        pips = int(code[1])
        self.length = GAME_LENGTHS[pips][int(code[0])]
        self.points = HAND_POINTS[pips]
        self.least_card = LEAST_POINT_CARD[pips]
        self.bonus = BONUS if code[4] != "0" else 0
        moon = int(code[8])
        self.old_moon = moon in (MOON_OLD, MOON_ASK)
        self.new_moon = moon in (MOON_NEW, MOON_ASK)

    def most_in_a_hand(self):
        """The most one seat's total can rise in one hand."""
        return self.points if self.old_moon else self.points - self.least_card


def every_rules():
    """A rules code for each way the rules can score (the moon by "ask",
    which allows both forms; the bonus card on or off)."""
    return [Rules("%d%d00%d000200" % (length, pips, bonus)) for pips in (0, 1) for length in (0, 1, 2)
            for bonus in (0, 1)]


def _hands_fit(rules, totals, hands):
    """Whether totals could be the sums of this many hands' scores."""
    n, p, b = len(totals), rules.points, rules.bonus
    m, rest = divmod(sum(totals) - hands * b, p)
    if rest:
        return False
    # m = normal hands + (n - 1) old moons - new moons, the hands together.
    most_normal = p - rules.least_card
    for old in range(hands + 1 if rules.old_moon else 1):
        twice_new = (n - 2) * old - (m - hands)
        if twice_new < 0 or twice_new % 2:
            continue
        new = twice_new // 2
        if new and not rules.new_moon:
            continue
        normal = hands - old - new
        if normal < 0:
            continue
        # A seat's total: at most its points in every normal hand and P in
        # every old moon it did not shoot; below the bonus cards it could
        # have taken only by the new moons it shot.
        if max(totals) > normal * most_normal + old * p:
            continue
        if sum(-(-(hands * b - t) // p) for t in totals if t < hands * b) > new:
            continue
        return True
    return False


def least_hands(rules, totals, most_hands=MOST_HANDS):
    """The fewest hands (at most most_hands) in which a game of these rules
    ends with these totals (one a seat), or None."""
    top = max(totals)
    if top < rules.length or top > rules.length - 1 + rules.most_in_a_hand():
        return None
    first = max(1, -(-top // rules.most_in_a_hand()))
    for hands in range(first, most_hands + 1):
        if _hands_fit(rules, totals, hands):
            return hands
    return None
