#!/usr/bin/env python3
"""Renders the program's image lists and window icons into resources/icons/.

Most images come from the Breeze icon theme (Debian package breeze-icon-theme,
LGPL-3+, https://invent.kde.org/frameworks/breeze-icons); a few are drawn here
(the arrows of the items-list toolbar, the mark boxes, the letterbox, the
program icon, "replace2" and "gears"). Each list image is written at its list
size and at twice that size ("@2x", picked up by Qt on high-density screens).

Needs: breeze-icon-theme, librsvg2-bin (rsvg-convert), imagemagick.
Run from the repository root:  tools/icons/make_icons.py
The PNGs it writes are committed; the build does not run this script.
"""

import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

BREEZE = "/usr/share/icons/breeze"
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "icons")
CONVERT = "/usr/bin/convert"

# Breeze colours.
BLUE = "#1d99f3"
LIGHT_BLUE = "#3daee9"
GREEN = "#27ae60"
RED = "#da4453"
ORANGE = "#f67400"
YELLOW = "#fdbc4b"
PURPLE = "#8e44ad"
TEAL = "#16a085"
TEXT = "#232629"

TMP = tempfile.mkdtemp(prefix="vidtrove-icons-")
_counter = [0]


def tmpfile(ext):
    _counter[0] += 1
    return os.path.join(TMP, "%05d.%s" % (_counter[0], ext))


def run(args):
    subprocess.run(args, check=True)


# ---------------------------------------------------------------- drawings


def svg_doc(view, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d">%s</svg>'
            % (view, view, body))


def arrow_svg(direction, bar):
    """A filled arrow (with a bar for "to first/last") on a 16 grid, pointing up or down."""
    if bar:
        body = ('<rect x="2" y="1" width="12" height="2" rx="0.5" fill="%s"/>'
                '<path d="M8 4.5 13.5 10H10v5H6v-5H2.5z" fill="%s"/>' % (TEXT, BLUE))
    else:
        body = '<path d="M8 1.5 14 7.5H10v7H6v-7H2z" fill="%s"/>' % BLUE
    if direction == "down":
        body = '<g transform="matrix(1 0 0 -1 0 16)">%s</g>' % body
    return svg_doc(16, body)


def unchecked_svg():
    """An empty mark box with the outline of Breeze's emblem-checked."""
    frame = ("M2 0C.892 0 0 .892 0 2v12c0 1.108.892 2 2 2h12c1.108 0 2-.892 2-2V2"
             "c0-1.108-.892-2-2-2zm0 1h12c.554 0 1 .446 1 1v12c0 .554-.446 1-1 1H2"
             "c-.554 0-1-.446-1-1V2c0-.554.446-1 1-1z")
    return svg_doc(16, '<rect width="16" height="16" rx="2" fill="#fcfcfc"/>'
                   '<path d="%s" fill="%s" fill-opacity="0.55"/>' % (frame, TEXT))


def letterbox_svg():
    """A picture between two black bars."""
    return svg_doc(16, '<rect x="1" y="2" width="14" height="12" rx="1" fill="%s"/>'
                   '<rect x="2" y="5" width="12" height="6" fill="%s"/>'
                   '<path d="M2 11 6 7.5 8.5 9.5 10.5 8 14 11z" fill="#fcfcfc" fill-opacity="0.85"/>'
                   % (TEXT, LIGHT_BLUE))


def own_window_svg():
    """A window with a play sign in it: playing in a window of its own."""
    return svg_doc(24, '<path d="M3 3h18v18H3z" fill="#fcfcfc"/>'
                   '<path d="M2 2v20h20V2zm1 4h18v15H3z" fill="%s"/>'
                   '<path d="M9 9v9l7-4.5z" fill="%s"/>' % (TEXT, GREEN))


def circle_arrows(cx, cy, r, width, colour):
    """Two arcs chasing each other round (cx, cy), each ending in an arrow head."""
    parts = []
    for start in (200.0, 20.0):
        a0 = math.radians(start)
        a1 = math.radians(start + 118.0)
        x0, y0 = cx + r * math.cos(a0), cy + r * math.sin(a0)
        x1, y1 = cx + r * math.cos(a1), cy + r * math.sin(a1)
        parts.append('<path d="M%.3f %.3fA%.3f %.3f 0 0 1 %.3f %.3f" fill="none" stroke="%s" '
                     'stroke-width="%.3f"/>' % (x0, y0, r, r, x1, y1, colour, width))
        # Head: a triangle whose base straddles the arc end and whose tip runs on
        # along the tangent (clockwise travel).
        tip_angle = a1 + 0.42
        tx, ty = cx + r * math.cos(tip_angle), cy + r * math.sin(tip_angle)
        nx, ny = math.cos(a1), math.sin(a1)
        half = width * 1.25
        bx0, by0 = x1 + nx * half, y1 + ny * half
        bx1, by1 = x1 - nx * half, y1 - ny * half
        parts.append('<path d="M%.3f %.3fL%.3f %.3fL%.3f %.3fz" fill="%s"/>'
                     % (bx0, by0, tx, ty, bx1, by1, colour))
    return "".join(parts)


def gear_path(cx, cy, r_out, r_in, teeth, r_hole):
    pts = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step
        # tooth: flat top from a-0.22step to a+0.22step, flanks down to r_in
        for ang, rad in ((a - 0.30 * step, r_in), (a - 0.17 * step, r_out),
                         (a + 0.17 * step, r_out), (a + 0.30 * step, r_in)):
            pts.append((cx + rad * math.cos(ang), cy + rad * math.sin(ang)))
    d = "M" + "L".join("%.3f %.3f" % p for p in pts) + "z"
    # hole, drawn the other way round so that it stays empty (even-odd not needed)
    d += ("M%.3f %.3fa%.3f %.3f 0 1 0 %.3f 0a%.3f %.3f 0 1 0 %.3f 0z"
          % (cx - r_hole, cy, r_hole, r_hole, 2 * r_hole, r_hole, r_hole, -2 * r_hole))
    return d


def gears_svg(small):
    if small:
        return svg_doc(64, '<path d="%s" fill="%s" fill-rule="evenodd"/>'
                       % (gear_path(32, 32, 30, 22, 8, 9), "#4d5f73"))
    return svg_doc(64, '<path d="%s" fill="%s" fill-rule="evenodd"/>'
                   '<path d="%s" fill="%s" fill-rule="evenodd"/>'
                   % (gear_path(24, 24, 23, 17, 10, 7), "#4d5f73",
                      gear_path(46.5, 46.5, 16.5, 11.5, 8, 5), ORANGE))


def replace2_svg():
    return svg_doc(64, '<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">'
                   '<stop offset="0" stop-color="#ff9a3c"/><stop offset="1" stop-color="%s"/>'
                   '</linearGradient></defs>'
                   '<circle cx="32" cy="32" r="30" fill="url(#g)"/>'
                   '<circle cx="32" cy="32" r="29.5" fill="none" stroke="#000" stroke-opacity="0.12"/>'
                   '%s' % (ORANGE, circle_arrows(32, 32, 17, 6.5, "#ffffff")))


def program_svg(small):
    """The program icon: a blue film frame carrying the orange conversion arrows."""
    defs = ('<defs><linearGradient id="b" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="#1479c4"/>'
            '</linearGradient><linearGradient id="o" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#ff9a3c"/><stop offset="1" stop-color="%s"/>'
            '</linearGradient></defs>' % (LIGHT_BLUE, ORANGE))
    if small:
        body = ('<rect x="2" y="6" width="60" height="52" rx="6" fill="url(#b)"/>'
                '<circle cx="32" cy="32" r="21" fill="url(#o)"/>'
                + circle_arrows(32, 32, 12.5, 6, "#ffffff"))
        return svg_doc(64, defs + body)
    holes = ""
    for y in (13, 21, 29, 37, 45):
        holes += '<rect x="6" y="%d" width="5" height="4" rx="1" fill="#ffffff" fill-opacity="0.85"/>' % y
        holes += '<rect x="53" y="%d" width="5" height="4" rx="1" fill="#ffffff" fill-opacity="0.85"/>' % y
    body = ('<rect x="2" y="8" width="60" height="48" rx="4" fill="url(#b)"/>'
            '<rect x="2.5" y="8.5" width="59" height="47" rx="3.5" fill="none" stroke="#000" stroke-opacity="0.15"/>'
            + holes +
            '<rect x="14" y="11" width="36" height="42" rx="2" fill="#0f5a91" fill-opacity="0.35"/>'
            '<circle cx="32" cy="32" r="17" fill="url(#o)"/>'
            '<circle cx="32" cy="32" r="16.5" fill="none" stroke="#000" stroke-opacity="0.12"/>'
            + circle_arrows(32, 32, 10, 4.2, "#ffffff"))
    return svg_doc(64, defs + body)


# ---------------------------------------------------------------- sources

def breeze_file(icon, size):
    """icon "actions/16/go-up" names one file; "actions/go-up" lets the design size follow the target."""
    parts = icon.split("/")
    if len(parts) == 3:
        path = os.path.join(BREEZE, parts[0], parts[1], parts[2] + ".svg")
        if not os.path.exists(path):
            sys.exit("missing " + icon)
        return path, None
    cat, name = parts
    sizes = sorted(int(d) for d in os.listdir(os.path.join(BREEZE, cat)) if d.isdigit()
                   and os.path.exists(os.path.join(BREEZE, cat, d, name + ".svg")))
    if not sizes:
        sys.exit("missing " + icon)
    if size in sizes:
        best = size
    elif size == 24 and 22 in sizes:
        best = 22
    else:
        bigger = [s for s in sizes if s >= size]
        best = bigger[0] if bigger else sizes[-1]
    return os.path.join(BREEZE, cat, str(best), name + ".svg"), best


def rasterise(svg_path, size, out, design=None, scale=1):
    """Renders an SVG at size*scale; a 22-pixel design for a 24 list is drawn at 22 and centred."""
    px = size * scale
    if design == 22 and size == 24:
        inner = tmpfile("png")
        run(["rsvg-convert", "-w", str(22 * scale), "-h", str(22 * scale), svg_path, "-o", inner])
        run([CONVERT, inner, "-background", "none", "-gravity", "center", "-extent",
             "%dx%d" % (px, px), out])
    else:
        run(["rsvg-convert", "-w", str(px), "-h", str(px), svg_path, "-o", out])


def write_svg(text):
    path = tmpfile("svg")
    with open(path, "w") as f:
        f.write(text)
    return path


def recoloured(svg_path, colour, everything=False, source=TEXT):
    with open(svg_path) as f:
        text = f.read()
    if everything:
        text = re.sub(r"#[0-9a-fA-F]{6}\b|#[0-9a-fA-F]{3}\b", colour, text)
    else:
        text = text.replace(source, colour)
    return write_svg(text)


def render(entry, size, scale, out):
    """Writes the image that entry describes, size*scale pixels square, to out."""
    if isinstance(entry, str):
        path, design = breeze_file(entry, size)
        rasterise(path, size, out, design, scale)
        return
    kind = entry[0]
    if kind == "svg":  # a drawing of ours
        rasterise(write_svg(entry[1]), size, out, None, scale)
    elif kind == "tint":  # a Breeze icon with one colour (by default the text colour) changed
        path, design = breeze_file(entry[1], size)
        source = entry[3] if len(entry) > 3 else TEXT
        rasterise(recoloured(path, entry[2], source=source), size, out, design, scale)
    elif kind in ("emblem", "round"):  # a white glyph on a coloured square or disc
        colour, glyph = entry[1], entry[2]
        shape = ('<rect width="64" height="64" rx="10" fill="%s"/>' % colour if kind == "emblem"
                 else '<circle cx="32" cy="32" r="31" fill="%s"/>' % colour)
        back = tmpfile("png")
        rasterise(write_svg(svg_doc(64, shape)), size, back, None, scale)
        gpath, _ = breeze_file(glyph, 16 if size <= 16 else 22)
        white = recoloured(gpath, "#ffffff", everything=True)
        g = tmpfile("png")
        gsize = max(8, int(round(size * scale * 0.62)))
        run(["rsvg-convert", "-w", str(gsize), "-h", str(gsize), white, "-o", g])
        run([CONVERT, back, g, "-gravity", "center", "-composite", out])
    elif kind == "badge":  # base icon with a small emblem at its lower right
        base, badge = entry[1], entry[2]
        fraction = entry[3] if len(entry) > 3 else 0.5
        b = tmpfile("png")
        render(base, size, scale, b)
        bsize = int(round(size * fraction))
        e = tmpfile("png")
        render(badge, bsize, scale, e)
        run([CONVERT, b, e, "-gravity", "SouthEast", "-composite", out])
    else:
        sys.exit("unknown entry kind " + kind)


def finish(path):
    """Strips time stamps and metadata so that re-running gives the same files."""
    run([CONVERT, path, "-strip", "-define", "png:exclude-chunks=date,time", "PNG32:" + path])


def write_list(folder, size, table, count=None):
    dest = os.path.join(OUT, folder)
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(dest)
    indexes = range(count) if count is not None else sorted(table)
    for i in indexes:
        entry = table[i]
        for scale, suffix in ((1, ""), (2, "@2x")):
            out = os.path.join(dest, "%02d%s.png" % (i, suffix))
            render(entry, size, scale, out)
            finish(out)


# ---------------------------------------------------------------- the lists

A = "actions/"  # Breeze actions, design size following the list size

# The main window's menu list (16 pixels). Numbers are the ones the menus,
# toolbars, tree, tabs and option pages use; the others are spare images of
# general use so that no index is blank.
MENU = {
    0: ("svg", arrow_svg("up", False)),              # Move Up
    1: ("svg", arrow_svg("down", False)),            # Move Down
    2: ("tint", "emblems/16/emblem-added", GREEN, LIGHT_BLUE),   # Add
    3: ("tint", "emblems/16/emblem-remove", RED, LIGHT_BLUE),    # Remove
    4: A + "document-open",                          # Add from Local
    5: A + "document-save-as",
    6: A + "document-save",
    7: ("tint", A + "gtk-convert", BLUE),            # Converter, General
    8: "apps/48/knotes",                             # Notes, Events
    9: A + "edit-copy",
    10: A + "view-visible",                          # View
    11: A + "edit-paste",
    12: "apps/48/help-browser",                      # Help Topics, Destination
    13: A + "edit-find",
    14: A + "tag",                                   # IDv Tags
    15: A + "zoom-in",
    16: A + "run-build",                             # Convert
    17: "places/32/folder-videos",                   # Items Lists (tree root)
    18: A + "user-identity",                         # About tab, IDv Tags page
    19: A + "tools-wizard",                          # Video Effects
    20: "devices/16/audio-input-microphone",         # Audio Recorder
    21: "devices/16/camera-video",                   # Camera Capture
    22: "apps/48/ktip",                              # About
    23: A + "edit-cut",                              # Splitter, Range
    24: "status/16/dialog-information",              # Information
    25: A + "zoom-out",
    26: A + "cloud-download",                        # Add from YouTube!
    27: A + "edit-clear-all",                        # Remove All
    28: A + "edit-undo",
    29: A + "edit-redo",
    30: A + "document-print",
    31: A + "configure",
    32: A + "document-edit",                         # Edit (item)
    33: A + "go-previous",
    34: A + "go-next",
    35: A + "media-playback-pause",
    36: A + "media-playback-stop",
    37: A + "media-seek-backward",
    38: ("tint", A + "media-playback-start", GREEN),  # Play
    39: A + "media-seek-forward",
    40: A + "media-skip-backward",
    41: A + "media-skip-forward",
    42: A + "view-media-playlist",                   # items list node
    43: A + "media-playlist-play",                   # items list node, selected
    44: A + "folder-new",
    45: A + "document-open-folder",
    46: "mimetypes/16/video-mp4",                    # bottom panel decoration
    47: ("tint", A + "love", RED),                   # Credits tab
    48: A + "document-new",                          # New Items List
    49: A + "edit-select-text",                           # Rename Items List
    50: A + "edit-delete",                           # Remove Items List
    51: A + "document-properties",                   # Items List Properties
    52: A + "view-list-details",
    53: A + "view-list-icons",
    54: A + "view-sort-ascending",
    55: A + "view-sort-descending",
    56: A + "view-filter",
    57: A + "view-fullscreen",
    58: A + "window-close",
    59: A + "dialog-ok-apply",
    60: A + "dialog-cancel",
    61: A + "player-volume",
    62: A + "player-volume-muted",
    63: A + "media-eject",
    64: A + "kr_combine",                            # Joiner
    65: A + "flag",
    66: A + "tools-media-optical-burn",              # Audio CD Burner
    67: A + "document-export",
    68: A + "document-import",
    69: A + "object-rotate-left",
    70: A + "object-rotate-right",
    71: A + "object-flip-horizontal",
    72: A + "object-flip-vertical",
    73: A + "transform-crop",
    74: "emblems/16/emblem-checked",                 # Mark/Unmark All
    75: A + "clock",
    76: A + "bookmark-new",
    77: A + "globe",
    78: A + "link",
    79: A + "lock",
    80: ("svg", arrow_svg("up", True)),              # Move To First
    81: ("svg", arrow_svg("down", True)),            # Move To Last
    82: A + "system-run",
}

# The effects-script creator has a menu list of its own: the same images
# except where its toolbars and effect kinds number them differently.
EFFECTS_MENU = {
    17: "mimetypes/16/audio-mpeg",                   # AudioDub
    19: ("tint", A + "media-playback-start", GREEN),  # Run (test the script)
    20: A + "tools-wizard",                          # Effects list
    21: A + "object-rotate-right",                   # Rotates
    22: A + "add-subtitle",                          # SubTitle
    23: A + "media-seek-backward",                   # Reverse
    24: A + "object-flip-horizontal",                # Flip
    25: A + "bordertool",                            # Borders
    26: A + "transform-crop",                        # Crop
    27: ("svg", letterbox_svg()),                    # Letterbox
    28: "actions/22/blurimage",                      # Blur
    29: "actions/22/sharpenimage",                   # Sharpen
    30: A + "paint-gradient-linear",                 # Fade
}

VIDEO = "mimetypes/64/video-mp4"

# Top toolbar and tool-button bar (32 pixels).
CONTROL = {
    0: ("badge", VIDEO, ("tint", "emblems/22/emblem-added", GREEN, LIGHT_BLUE), 0.5),  # Add
    1: ("badge", VIDEO, ("emblem", ORANGE, A + "document-edit"), 0.5),       # Edit
    2: ("badge", VIDEO, ("tint", "emblems/22/emblem-remove", RED, LIGHT_BLUE), 0.5),  # Remove
    3: "apps/48/knotes",                                                     # Notes
    4: "places/64/folder-videos",
    5: "places/64/folder-open",
    6: ("svg", gears_svg(False)),                                            # Options
    7: ("svg", replace2_svg()),
    8: "categories/32/applications-utilities",                               # Tools
    9: "apps/48/help-browser",                                               # Help
    10: "apps/48/ktip",
    11: ("badge", VIDEO, ("svg", replace2_svg()), 0.56),                     # Video Convert
    12: ("badge", VIDEO, ("emblem", TEAL, A + "link"), 0.5),                 # Video Joiner
    13: ("badge", VIDEO, ("emblem", PURPLE, A + "edit-cut"), 0.5),           # Video Splitter
    14: "preferences/32/preferences-desktop-effects",                        # Video Effects
    15: "devices/64/camera-web",                                             # Camera Capture
    16: ("round", RED, "devices/audio-input-microphone"),                    # Audio Recorder
}

# Preview player toolbar (24 pixels).
PLAYER = {
    0: ("tint", A + "media-playback-start", GREEN),  # Play
    1: A + "media-playback-pause",                   # Pause
    2: A + "media-playback-stop",                    # Stop
    3: ("svg", own_window_svg()),                    # External Player
}

# Items grid: mark and kind (16 pixels).
GRID = {
    0: ("svg", unchecked_svg()),                     # not marked
    1: "emblems/16/emblem-checked",                  # marked
    2: "mimetypes/16/video-mp4",                     # video
    3: "mimetypes/16/audio-mpeg",                    # audio only
}

# Scenario editor toolbar (24 pixels).
SCENS = {
    0: A + "document-save",                          # Save Scenario
    1: A + "document-new",                           # New Scenario
    2: A + "edit-delete",                            # Erase Scenario
}

APP_SIZES = (16, 24, 32, 48, 64, 128, 256)
APP = {
    # name: (image for 16 and 24 pixels, image for larger sizes)
    "AAA": (("svg", program_svg(True)), ("svg", program_svg(False))),
    "replace2": (("svg", replace2_svg()), ("svg", replace2_svg())),
    "gears": (("svg", gears_svg(True)), ("svg", gears_svg(False))),
}


def write_app_icons():
    dest = os.path.join(OUT, "app")
    shutil.rmtree(dest, ignore_errors=True)
    os.makedirs(dest)
    for name, (small, large) in APP.items():
        for size in APP_SIZES:
            out = os.path.join(dest, "%s-%d.png" % (name, size))
            render(small if size <= 24 else large, size, 1, out)
            finish(out)
    shutil.copyfile(os.path.join(dest, "AAA-256.png"), os.path.join(OUT, "AAA.png"))


def main():
    try:
        write_list("menu", 16, MENU, 83)
        write_list("effects", 16, EFFECTS_MENU)
        write_list("control", 32, CONTROL, 17)
        write_list("player", 24, PLAYER, 4)
        write_list("grid", 16, GRID, 4)
        write_list("scens", 24, SCENS, 3)
        write_app_icons()
    finally:
        shutil.rmtree(TMP, ignore_errors=True)


if __name__ == "__main__":
    main()
