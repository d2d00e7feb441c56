// A name's skeleton: what two names that look alike share. The web service
// applies the same rule to the names it registers (fhweb/names.py, which
// tells the rule step by step); tests/tools/name-skeleton-cases.tsv holds
// the cases both must give.
//
// In short: compatibility forms become plain (NFKD), letters drawn with
// signs ("\/\/", "|)", "|<") and letters Unicode keeps apart ("ß", "§",
// "ð") become the letters they look like, case is folded around Unicode's
// confusable skeleton (UTS #39, ICU's spoof checker), and of the result only
// letters and digits stay, folded once more by our own look-alikes (0 o, 1
// l, 5 s, 8 b, i l, m rn, w vv, d cl; "!" between them l). A name with
// nothing left is its own key, apart from every other skeleton.
#pragma once

#include <string>

// The skeleton (UTF-8) of an engine name (Latin-1: each byte one character).
std::string LobbyNameSkeleton(const std::string& latin1_name);
