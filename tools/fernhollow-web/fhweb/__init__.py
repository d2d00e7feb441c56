"""The Fernhollow web service: the maker's web scripts the game calls for
online accounts, avatars, ratings and ranked results, friends' statuses,
rankings, the mail relay, the update check, tournaments, deck uploads and the
Facebook online list, and the lobby server's account checks.

Modules: `web` (the WSGI application, requests, replies and the route
table), `accounts` (accounts, sessions, sign-in limits, providers' tokens,
lobby tickets and keys), `names` (names' skeletons: look-alikes, by the
lobby server's rule too), `limits` (what a stranger can repeat), `results`
(ratings, recent games, ranked results, the lobby's started games),
`scoring` (what a game of Hearts can end with), `levels` (the level
changes of a counted game),
`friends` (statuses and the Facebook online list), `decks`, `tours`, `mail`
(outbox, mail limits, the relay), `updates` (version check, downloads,
small pages), `store` (one store interface, SQLite and PostgreSQL behind
it), `codec` (the scripts' packed text), `standins` (the test pages and the
sign-in providers' stand-ins) and `server` (the command line and the WSGI
server).
"""
