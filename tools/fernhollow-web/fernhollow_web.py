#!/usr/bin/env python3
"""The Fernhollow web service: the maker's web scripts the game calls for
online accounts, avatars, ratings and ranked results, friends' statuses,
rankings, the mail relay, the update check, tournaments, deck uploads and the
Facebook online list, and the lobby server's account checks.

A group of players runs it on one machine of theirs (or several sharing one
PostgreSQL database); the game finds it through the setting
"WebSiteAddress". It is served by Debian's gunicorn:

    python3 fernhollow_web.py --db accounts.sqlite --host 0.0.0.0 --port 8080 \\
        --public-url https://cards.example.net:8443 \\
        [--tls-cert cert.pem --tls-key key.pem --tls-port 8443] [--log web.log] \\
        [--lobby-key-file lobby.key] \\
        [--smtp mail.example.net:25 --mail-from ...] [--workers 4 --threads 16]

(--public-url is needed once it listens beyond this machine: the links it
mails point there.)

    python3 fernhollow_web.py --db postgresql://fernhollow@dbhost/fernhollow ...

It prints "PORT <n>" (and "TLSPORT <n>" with a certificate) once it listens.
The code is the package fhweb beside this file (see its modules). Tests
start it with --test-pages (and --exit-with-parent, --max-seconds), which adds
the test-only pages and the sign-in providers' stand-ins, each role on a port
of its own ("PORT_FBGRAPH", "PORT_FBWWW", "PORT_GACC", "PORT_GAPI").
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# The codec, for scripts that pack data as the game does (the fuzz seeds).
from fhweb.codec import pack, unpack  # noqa: E402,F401

if __name__ == "__main__":
    from fhweb.server import main
    main()
