// The games of stats-bench's long histories: game n of a player who has
// played many, every record different from every other (the statistics keep
// one copy of records that are alike byte for byte), with the dates running
// on at a dozen games a day.
#pragma once
#include "Stats.h"

// Game n (n >= 0) of the history: a valid four-seat record, zero-filled
// before it is filled; its date is never earlier than game n - 1's.
StatsGame StatsBenchMakeGame(long n);
