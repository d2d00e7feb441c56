#!/usr/bin/env python3
"""Renders a page of the service in WebKitGTK (the browser engine the game
opens the pages in) on the display, saves what it drew as a PNG and prints,
as JSON, what the page's script reads of the drawn layout: for every table
cell its text and box, and for every row its background colour.

    page_render.py URL OUT.png

Exits 2 when the page did not load within a minute."""

import json
import os
import sys

import gi

os.environ.setdefault("WEBKIT_DISABLE_COMPOSITING_MODE", "1")
gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

LAYOUT = """JSON.stringify(Array.from(document.querySelectorAll("tr")).map(function (tr) {
  return {background: getComputedStyle(tr).backgroundColor,
          cells: Array.from(tr.children).map(function (c) {
            var r = c.getBoundingClientRect();
            return {text: c.innerText, x: r.left, y: r.top, w: r.width, h: r.height};
          })};
}))"""


def main():
    url, out = sys.argv[1], sys.argv[2]
    result = {}
    window = Gtk.Window()
    window.set_default_size(900, 900)
    view = WebKit2.WebView()
    window.add(view)
    window.show_all()

    def read(_view, res, _data):
        value = view.run_javascript_finish(res).get_js_value()
        result["rows"] = json.loads(value.to_string())
        w = window.get_window()
        Gdk.pixbuf_get_from_window(w, 0, 0, w.get_width(), w.get_height()).savev(out, "png", [], [])
        Gtk.main_quit()

    def loaded(_view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            # A moment for the first frame to reach the window.
            GLib.timeout_add(1500, lambda: view.run_javascript(LAYOUT, None, read, None) and False)

    view.connect("load-changed", loaded)
    view.load_uri(url)
    GLib.timeout_add_seconds(60, Gtk.main_quit)
    Gtk.main()
    if "rows" not in result:
        sys.exit(2)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
