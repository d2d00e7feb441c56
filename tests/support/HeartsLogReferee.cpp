/*
 * Checks a self-play log by replaying it. Each line's first word picks a branch, and the branches
 * share one Game that holds the seats' hands, the cards taken and the running totals. The lines
 * must come in playing order: game, then for each hand the deals, passes, tricks and score, since
 * each branch relies on what the earlier ones left. A finding is recorded and reading goes on. A
 * separate function runs the self-play tool as a child process to write such a log.
 */
#include "HeartsLogReferee.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

extern char** environ;

namespace {
// A card as the log writes it: rank then suit.
struct RCard {
  int rank = 0;  // 2..14
  char suit = '?';  // H S D C
  // The order lets cards go into a std::set, where a card dealt twice shows as a smaller set.
  bool operator<(const RCard& o) const { return rank != o.rank ? rank < o.rank : suit < o.suit; }
  bool operator==(const RCard& o) const { return rank == o.rank && suit == o.suit; }
};

// Ranks come from the position in kRanks plus two: in "TD" the T is at index 8, giving rank 10. On
// failure the card is left as it was.
bool ParseCard(const std::string& t, RCard* c) {
  static const std::string kRanks = "23456789TJQKA";
  if (t.size() != 2) return false;
  const size_t r = kRanks.find(t[0]);
  if (r == std::string::npos || std::string("HSDC").find(t[1]) == std::string::npos) return false;
  c->rank = static_cast<int>(r) + 2;
  c->suit = t[1];
  return true;
}

struct Rules {
  // The nine numbers of the game line, in order: 0 game length, 1 pip scoring when 1, 2 hearts
  // must be broken before they are led when 1, 3 the queen of spades breaks too when 1, 4 bonus
  // diamond (1 jack, 2 ten), 5 no points in the first trick when 0, 6 the two of clubs leads when
  // 0, 7 passing (0 rotates, 1 and 2 are fixed), 8 moon scoring (2 leaves the choice to the moon
  // line).
  int r[9] = {2, 0, 1, 1, 0, 0, 0, 0, 0};
  bool pip() const { return r[1] == 1; }
  bool qs(const RCard& c) const { return c.suit == 'S' && c.rank == 12; }
  bool bonus(const RCard& c) const {
    return c.suit == 'D' && ((r[4] == 1 && c.rank == 11) || (r[4] == 2 && c.rank == 10));
  }
  // Pip scoring gives a heart its own rank, up to 14 for the ace, and the queen of spades 25;
  // otherwise they are 1 and 13. The bonus diamond is the one negative card.
  int value(const RCard& c) const {
    if (bonus(c)) return -10;
    if (c.suit == 'H') return pip() ? c.rank : 1;
    if (qs(c)) return pip() ? 25 : 13;
    return 0;
  }
  bool breaking(const RCard& c) const { return c.suit == 'H' || (r[3] == 1 && qs(c)); }
  int length() const {
    // An index above 2 falls back to the shortest game, 50 points or 200 with pips.
    const int idx = r[0] <= 2 ? r[0] : 0;
    return pip() ? (idx == 0 ? 200 : idx == 1 ? 350 : 500) : (idx == 0 ? 50 : idx == 1 ? 75 : 100);
  }
};

typedef std::vector<RCard> Cards;

bool Holds(const Cards& h, const RCard& c) { return std::find(h.begin(), h.end(), c) != h.end(); }
// The card must be in the hand, as erasing the end iterator is undefined; callers ask Holds first.
void Take(Cards* h, const RCard& c) { h->erase(std::find(h->begin(), h->end(), c)); }

struct Game {
  int seats = 4;
  Rules rules;
  std::vector<int> totals;
  // Minus one in the fields below stands for nothing yet: no hand, no earlier pass kind, no trick
  // won, no moon.
  int hand = -1;
  int dealer = 0;
  int pass_kind = 0;
  int prev_pass_kind = -1;
  std::vector<Cards> hands, piles;
  int next_leader = -1;
  int tricks = 0;
  bool broken = false;
  bool in_claim = false;
  int claimer = -1;
  bool nopoints = false;
  int moon_seat = -1, moon_choice = -1;
  std::vector<int> deal_seen, pass_seen;
  bool over = false;
};

std::string Where(const Game& g, const std::string& line) {
  return "hand " + std::to_string(g.hand) + ": " + line;
}
}  // namespace

RefereeReport RefereeHeartsLog(const std::string& text) {
  RefereeReport rep;
  std::istringstream in(text);
  std::string line;
  Game g;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string word;
    ls >> word;
    if (word == "game") {
      int number;
      std::string w1, w2;
      // A new game line drops all state of the game before it; only the report carries on.
      g = Game();
      ls >> number >> w1 >> g.seats >> w2;
      for (int i = 0; i < 9; i++) ls >> g.rules.r[i];
      g.totals.assign(g.seats, 0);
      // The points list grows to the largest seat count met, so games of three and four seats can
      // share one report.
      if (rep.points.size() < static_cast<size_t>(g.seats)) rep.points.resize(g.seats, 0);
    } else if (word == "resume") {
      // A game resumed from a saved one goes on from the saved totals, at a
      // hand whose pass kind follows from its number.
      int hand = 0, trick = 0;
      std::string w1, w2;
      ls >> w1 >> hand >> w2 >> trick >> w1;
      for (int s = 0; s < g.seats; s++) ls >> g.totals[s];
      if (!ls || hand < 0) rep.Error("bad resume line: " + line);
      g.hand = hand - 1;
      g.prev_pass_kind = -1;
      if (g.rules.r[7] == 0 && hand > 0) {
        const int four[4] = {2, 3, 4, 5}, three[3] = {2, 3, 5};
        // Rebuilds the kind of the hand before the resumed one, so that the next hand line is
        // checked as usual. Resuming at hand 1 with four seats gives four[0], which is 2, and the
        // hand line must then say 3. At hand 0 there is no earlier kind.
        g.prev_pass_kind = g.seats == 4 ? four[(hand - 1) % 4] : three[(hand - 1) % 3];
      }
      for (int s = 0; s < g.seats; s++) {
        // A game saved with a total already at its length may end without another hand.
        if (g.totals[s] >= g.rules.length()) g.over = true;
      }
    } else if (word == "hand") {
      std::string w;
      ls >> g.hand >> w >> g.dealer >> w >> g.pass_kind;
      // The pass kinds follow the passing rule.
      int expect;
      if (g.rules.r[7] == 1) {
        expect = 0;
      } else if (g.rules.r[7] == 2) {
        expect = 1;
      } else if (g.prev_pass_kind < 0) {
        // Without an earlier hand the rotation starts at kind 2.
        expect = 2;
      } else if (g.seats == 4) {
        // Four seats rotate through 2, 3, 4, 5 and back to 2. Three seats have nobody opposite, so
        // kind 4 is left out.
        expect = g.prev_pass_kind == 5 ? 2 : g.prev_pass_kind + 1;
      } else {
        expect = g.prev_pass_kind == 2 ? 3 : g.prev_pass_kind == 3 ? 5 : 2;
      }
      if (g.pass_kind != expect) rep.Error(Where(g, "pass kind " + std::to_string(g.pass_kind) + " not " + std::to_string(expect)));
      g.prev_pass_kind = g.pass_kind;
      g.hands.assign(g.seats, Cards());
      g.piles.assign(g.seats, Cards());
      g.tricks = 0;
      g.broken = false;
      g.in_claim = false;
      g.nopoints = false;
      g.moon_seat = -1;
      g.next_leader = -1;
      g.deal_seen.assign(g.seats, 0);
      g.pass_seen.assign(g.seats, 0);
    } else if (word == "deal") {
      int s;
      ls >> s;
      std::string t;
      while (ls >> t) {
        RCard c;
        if (!ParseCard(t, &c)) rep.Error(Where(g, "bad card " + t));
        g.hands[s].push_back(c);
      }
      g.deal_seen[s] = 1;
      // The deck is checked when the last seat's deal is read, so that seat's line has to come
      // after the others.
      if (s == g.seats - 1) {
        // Every card of the deck once; with three seats the two of diamonds is out.
        std::set<RCard> all;
        size_t total = 0;
        for (const Cards& h : g.hands) {
          if (h.size() != (g.seats == 4 ? 13u : 17u)) rep.Error(Where(g, "hand of " + std::to_string(h.size())));
          total += h.size();
          all.insert(h.begin(), h.end());
        }
        RCard two;
        ParseCard("2D", &two);
        const size_t want = g.seats == 4 ? 52 : 51;
        // Both numbers are needed: a card dealt twice in place of another keeps the total at 52
        // but leaves 51 different cards.
        if (all.size() != want || total != want) rep.Error(Where(g, "deal does not hold the deck"));
        if (g.seats == 3 && all.count(two)) rep.Error(Where(g, "two of diamonds dealt with three seats"));
      }
    } else if (word == "pass") {
      int s;
      ls >> s;
      const int n = g.seats;
      int target = -1;
      // Kinds 0 and 2 pass to the next seat and 1 and 3 to the previous one, wrapping round: with
      // four seats, seat 3 passes to seat 0 under kind 2. Kind 5 leaves the target at -1, as no
      // pass belongs in that hand.
      if (g.pass_kind == 0 || g.pass_kind == 2) target = (s + 1) % n;
      if (g.pass_kind == 1 || g.pass_kind == 3) target = (s + n - 1) % n;
      if (g.pass_kind == 4 && n == 4) target = (s + 2) % n;
      if (target < 0) rep.Error(Where(g, "pass in a hand without passing"));
      Cards passed;
      std::string t;
      while (ls >> t) {
        RCard c;
        ParseCard(t, &c);
        // The second test catches one card named twice in the same pass.
        if (!Holds(g.hands[s], c) || Holds(passed, c)) rep.Error(Where(g, "passed card not held: " + line));
        passed.push_back(c);
      }
      if (passed.size() != 3) rep.Error(Where(g, "pass of " + std::to_string(passed.size())));
      g.pass_seen[s] = 1;
      // Passes are applied together once the last seat has passed.
      for (const RCard& c : passed) {
        if (Holds(g.hands[s], c)) Take(&g.hands[s], c);
      }
      // Static, because the passes of a hand are spread over several lines and this block is left
      // after each. Holding the cards back keeps a later seat from passing on a card it has just
      // been given. Seat 0 must come first, as it clears what an unfinished hand may have left,
      // and the last seat must come last, as it hands the cards out.
      static std::vector<std::pair<int, Cards>> pending;
      if (s == 0) pending.clear();
      if (target >= 0) pending.push_back({target, passed});
      if (s == n - 1) {
        for (auto& p : pending) {
          for (const RCard& c : p.second) g.hands[p.first].push_back(c);
        }
        pending.clear();
      }
    } else if (word == "claim") {
      ls >> g.claimer;
      g.in_claim = true;
      rep.claims++;
      // Before the first trick of a hand there is no known leader, so an early claim is not held
      // against one.
      if (g.next_leader >= 0 && g.claimer != g.next_leader) rep.Error(Where(g, "claim by a seat that does not lead"));
    } else if (word == "trick") {
      int t, leader;
      std::string w;
      ls >> t >> w >> leader;
      const int n = g.seats;
      std::vector<std::pair<int, RCard>> plays;
      for (int k = 0; k < n; k++) {
        std::string tok;
        ls >> tok;
        const size_t colon = tok.find(':');
        RCard c;
        if (colon == std::string::npos || !ParseCard(tok.substr(colon + 1), &c)) {
          rep.Error(Where(g, "bad play " + tok));
          continue;
        }
        // A play is written as seat, colon, card: "2:QS" is the queen of spades from seat 2.
        plays.push_back({atoi(tok.substr(0, colon).c_str()), c});
      }
      int winner;
      ls >> w >> winner;
      // After a claim the order of play and following suit no longer matter. Each card must still
      // be in the hand of the seat named, and it goes to the claimer's pile, so the cards and
      // points still add up at the score.
      if (g.in_claim) {
        for (auto& p : plays) {
          if (!Holds(g.hands[p.first], p.second)) {
            rep.Error(Where(g, "claimed card not held: " + line));
            continue;
          }
          Take(&g.hands[p.first], p.second);
          g.piles[g.claimer].push_back(p.second);
        }
        if (winner != g.claimer || leader != g.claimer) rep.Error(Where(g, "claim trick not the claimer's"));
        continue;
      }
      // Who leads.
      RCard two_c;
      ParseCard("2C", &two_c);
      int expect_leader = g.next_leader;
      if (g.tricks == 0) {
        // With rule 6 at 0 the holder of the two of clubs replaces the seat after the dealer. The
        // passes have been applied by now, so this is the holder after passing.
        expect_leader = (g.dealer + 1) % n;
        if (g.rules.r[6] == 0) {
          for (int s = 0; s < n; s++) {
            if (Holds(g.hands[s], two_c)) expect_leader = s;
          }
        }
      }
      if (leader != expect_leader) rep.Error(Where(g, "wrong leader: " + line));
      const RCard led = plays.empty() ? RCard() : plays[0].second;
      for (size_t k = 0; k < plays.size(); k++) {
        const int s = plays[k].first;
        const RCard& c = plays[k].second;
        rep.cards_played++;
        // With four seats and leader 2, the plays must come from seats 2, 3, 0 and 1.
        if (s != (leader + static_cast<int>(k)) % n) rep.Error(Where(g, "out of turn: " + line));
        const Cards& h = g.hands[s];
        if (!Holds(h, c)) {
          rep.illegal++;
          rep.Error(Where(g, "card not held: " + line));
          continue;
        }
        bool ok = true;
        bool has_led = false;
        for (const RCard& x : h) has_led |= x.suit == led.suit;
        // These two record that a hand offers no alternative: a seat with nothing but point cards
        // may play one in the first trick, and a seat with nothing but breaking cards may lead one
        // before hearts are broken.
        bool only_points = true, only_breaking = true;
        for (const RCard& x : h) {
          if (!(x.suit == 'H' || g.rules.qs(x))) only_points = false;
          if (!g.rules.breaking(x)) only_breaking = false;
        }
        // Whoever holds the two of clubs may play no other card until it is gone.
        if (g.rules.r[6] == 0 && Holds(h, two_c) && !(c == two_c)) ok = false;
        // The leader's own card sets the suit, so has_led means nothing at k 0. A follower who
        // holds the suit is judged by suit alone; the tests in the other branch are for leads and
        // discards.
        if (k > 0 && has_led) {
          if (c.suit != led.suit) ok = false;
        } else {
          if (g.tricks == 0 && g.rules.r[5] == 0 && (c.suit == 'H' || g.rules.qs(c)) && !only_points) ok = false;
          if (k == 0 && g.rules.r[2] == 1 && g.rules.breaking(c) && !g.broken && !only_breaking) ok = false;
        }
        if (!ok) {
          rep.illegal++;
          rep.Error(Where(g, "illegal card: " + line));
        }
      }
      int best = -1, expect_winner = -1;
      for (auto& p : plays) {
        // Cards of other suits cannot win, however high.
        if (p.second.suit == led.suit && p.second.rank > best) {
          best = p.second.rank;
          expect_winner = p.first;
        }
      }
      if (winner != expect_winner) rep.Error(Where(g, "wrong winner: " + line));
      for (auto& p : plays) {
        if (Holds(g.hands[p.first], p.second)) Take(&g.hands[p.first], p.second);
        // The pile and the next lead follow the winner the log names, so one wrong winner is not
        // reported again as a wrong leader in the next trick.
        g.piles[winner].push_back(p.second);
        if (g.rules.breaking(p.second)) g.broken = true;
      }
      g.next_leader = winner;
      g.tricks++;
    } else if (word == "nopoints") {
      g.nopoints = true;
      rep.nopoints++;
      size_t left = g.hands[0].size();
      for (int s = 0; s < g.seats; s++) {
        if (g.hands[s].size() != left) rep.Error(Where(g, "unequal hands at no points"));
        for (const RCard& c : g.hands[s]) {
          // The bonus diamond has a value too, so a hand cannot be cut short while it is still
          // out.
          if (g.rules.value(c) != 0) rep.Error(Where(g, "a counting card was left at no points"));
          // The unplayed cards go to their holders' piles at no cost, which keeps the card count
          // at the score whole.
          g.piles[s].push_back(c);
        }
        g.hands[s].clear();
      }
    } else if (word == "moon") {
      std::string w;
      ls >> g.moon_seat >> w >> g.moon_choice;
      rep.moons++;
    } else if (word == "score") {
      int h;
      ls >> h;
      const int n = g.seats;
      size_t cards = 0;
      for (int s = 0; s < n; s++) {
        if (!g.hands[s].empty()) rep.Error(Where(g, "cards left in a hand at the score"));
        cards += g.piles[s].size();
      }
      if (cards != (n == 4 ? 52u : 51u)) rep.Error(Where(g, "cards taken " + std::to_string(cards)));
      // Points of the hand from the cards each seat took.
      int point_total = 0, takers = 0, taker = -1;
      std::vector<int> pile_points(n, 0), bonus(n, 0);
      for (int s = 0; s < n; s++) {
        for (const RCard& c : g.piles[s]) {
          const int v = g.rules.value(c);
          // Bonus points are kept apart from the others, so a seat that took only the bonus
          // diamond does not count as a taker and does not spoil a moon.
          if (v > 0) pile_points[s] += v;
          if (v < 0) bonus[s] += v;
        }
        point_total += pile_points[s];
        if (pile_points[s] > 0) {
          takers++;
          taker = s;
        }
      }
      // With pips the hearts 2 to 14 add up to 104 and the queen brings 25, giving 129; otherwise
      // thirteen hearts and 13 for the queen give 26.
      if (point_total != (g.rules.pip() ? 129 : 26)) rep.Error(Where(g, "points in the hand " + std::to_string(point_total)));
      std::vector<int> score(n, 0);
      if (takers == 1) {
        if (g.moon_seat != taker) rep.Error(Where(g, "moon not reported for seat " + std::to_string(taker)));
        // Unless the rule is 2, the choice in the moon line has to repeat the rule's own number.
        const int choice = g.rules.r[8] == 2 ? g.moon_choice : g.rules.r[8];
        if (g.moon_choice != choice) rep.Error(Where(g, "moon choice differs from the rule"));
        for (int s = 0; s < n; s++) {
          // Choice 0 charges the full points to everyone but the shooter; any other choice takes
          // them off the shooter's total, 26 or 129. A bonus counts for the seat that took it
          // either way.
          if (choice == 0 && s != taker) score[s] = point_total;
          if (choice != 0 && s == taker) score[s] = -point_total;
          score[s] += bonus[s];
        }
      } else {
        if (g.moon_seat >= 0) rep.Error(Where(g, "moon reported without a shooter"));
        for (int s = 0; s < n; s++) score[s] = pile_points[s] + bonus[s];
      }
      for (int s = 0; s < n; s++) {
        int t;
        ls >> t;
        // The totals are the referee's own sums; the logged ones are compared with them and never
        // copied in.
        g.totals[s] += score[s];
        rep.points[s] += score[s];
        if (t != g.totals[s]) rep.Error(Where(g, "total of seat " + std::to_string(s) + " is " + std::to_string(t) +
                                                  " not " + std::to_string(g.totals[s])));
      }
      for (int s = 0; s < n; s++) {
        if (g.totals[s] >= g.rules.length()) g.over = true;
      }
      rep.hands++;
    } else if (word == "end") {
      int number;
      ls >> number;
      if (!g.over) rep.Error("game " + std::to_string(number) + " ended before its length");
      for (int s = 0; s < g.seats; s++) {
        int t;
        ls >> t;
        if (t != g.totals[s]) rep.Error("game end totals differ");
      }
      rep.games++;
    } else if (word == "games=" || word.rfind("games=", 0) == 0) {
      continue;
    } else if (!word.empty()) {
      rep.Error("unknown line: " + line);
    }
  }
  return rep;
}

std::string RunHeartsSelfPlay(const std::vector<std::string>& args, const std::string& log_path) {
  // The tool is built beside the test executables.
  std::string dir = ".";
  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (len > 0) {
    // readlink writes no terminating zero, which is why one byte of the buffer was kept free.
    self[len] = 0;
    dir = self;
    dir = dir.substr(0, dir.rfind('/'));
  }
  const std::string tool = dir + "/hearts-selfplay";
  const std::string out_path = log_path + ".out";
  std::vector<std::string> all = {tool};
  all.insert(all.end(), args.begin(), args.end());
  all.push_back("--log");
  all.push_back(log_path);
  all.push_back("--debug-log");
  all.push_back(log_path + ".debug");
  std::vector<char*> argv;
  // The pointers refer to the strings inside all, so that vector must not change before the spawn.
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's standard output goes to a file, from which the summary is read once the child has
  // ended; its error output is dropped.
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawn(&pid, tool.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return "";
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream f(out_path);
  std::string line, summary;
  while (std::getline(f, line)) {
    // When several lines begin with games=, the last one is returned.
    if (line.rfind("games=", 0) == 0) summary = line;
  }
  return summary;
}
