#!/usr/bin/env python3
"""A private Secret Service for tests: a session bus of its own and an
unlocked gnome-keyring on it, keeping its keyrings under the folder given.

Prints "BUS <address>" once the keyring answers on the bus, then waits; when
its parent (the test) goes away, or after --max-seconds, it stops both.
"""

import argparse
import os
import signal
import subprocess
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--home", required=True)
    ap.add_argument("--max-seconds", type=float, default=120.0)
    args = ap.parse_args()
    # The test ends the session with SIGTERM: stop the daemons on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    env = dict(os.environ)
    env["HOME"] = args.home
    env["XDG_DATA_HOME"] = os.path.join(args.home, "data")
    env["XDG_RUNTIME_DIR"] = os.path.join(args.home, "run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    bus = subprocess.Popen(["dbus-daemon", "--session", "--print-address=1", "--nofork"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    address = bus.stdout.readline().decode().strip()
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--components=secrets",
                                "--unlock"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=env)
    keyring.stdin.write(b"test password")
    keyring.stdin.close()
    children = [keyring, bus]
    try:
        # Ready once the keyring owns its name on the bus.
        ready = False
        for _ in range(100):
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                "string:org.freedesktop.secrets"],
                               capture_output=True, text=True, env=env)
            if "boolean true" in r.stdout:
                ready = True
                break
            time.sleep(0.1)
        print(("BUS " + address) if ready else "FAILED")
        sys.stdout.flush()
        parent = os.getppid()
        deadline = time.monotonic() + args.max_seconds
        while ready and os.getppid() == parent and time.monotonic() < deadline:
            time.sleep(0.2)
    finally:
        for c in children:
            c.terminate()
        for c in children:
            try:
                c.wait(timeout=5)
            except subprocess.TimeoutExpired:
                c.kill()
                c.wait()


if __name__ == "__main__":
    main()
