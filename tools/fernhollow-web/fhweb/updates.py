"""The update check and its download, the caller's address as seen here, the
lobby server's address, and the pages only a browser shows."""

import io
import zipfile

from .web import Reply, html, not_found, text

# Set by the command line: the service's public address (links in replies and
# mails) and the latest version the check announces.
CONFIG = {"public_url": "", "latest_version": "1.000", "update_reply": None}


def own_base(req):
    """The service's address for links it gives: the public address when one
    is set, else the address this request came to, with its scheme."""
    if CONFIG["public_url"]:
        return CONFIG["public_url"]
    return req.app.bases.get(req.scheme, {}).get("maker") or req.app.bases["http"]["maker"]


def check_version(req):
    seeded = CONFIG["update_reply"]
    if seeded is not None:
        return text(seeded.replace("{base}", own_base(req)))
    try:
        version = float(req.params.get("version", ""))
    except ValueError:
        return text(" X bad version")
    latest = CONFIG["latest_version"]
    if version < float(latest):
        return text("Version %s is out of date.#DL:<%s/downloads/Game.zip>" % (latest, own_base(req)))
    return text("Your version is the latest.")


def download(req):
    if req.path != "/downloads/Game.zip":
        return not_found()
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("Game/ReadMe.txt", "Fernhollow Hearts\n")
    return Reply(buf.getvalue(), ctype="application/zip")


# The lobby's address discovery: the caller's address as seen here. A caller
# on this machine's loopback has no public address; it is given 127.0.0.2,
# which the game counts as public, so that a loopback-only machine can log in
# to a lobby server on it.
def get_ip_address(req):
    return text("127.0.0.2" if req.client.startswith("127.") else req.client)


# The lobby server's address: the lobby runs beside this service.
def get_server_ip(req):
    return text(req.server_host + "\n")


def page(req):
    """The maker's help and tell-a-friend pages: a page of the service that
    leads to its own (the network's home)."""
    return html("Fernhollow", "This group's network runs its own service: see the"
                " <a href=\"/network\">Fernhollow Network</a> pages.")


ROUTES = {
    "/cgi-bin/common/updater/CheckVersionV2.cgi": check_version,
    "/cgi-bin/common/GetIPAddress.cgi": get_ip_address,
    "/cgi-bin/mpsystem/V2/GetServerIP.cgi": get_server_ip,
    "/cgi-bin/network/HelpIG.cgi": page,
    "/cgi-bin/common/friend/ShowTellAFriend.cgi": page,
}
PREFIX_ROUTES = [("/downloads/", download), ("/m_", page)]
