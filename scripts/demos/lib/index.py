#!/usr/bin/env python3
"""Writes the demonstration's index.html: every picture a demonstration
printed a line for, captioned by that line, grouped by deliverable, the most
telling pictures of each first.

usage: index.py OUTPUT_FOLDER   (the folder holding each demonstration's
                                 output as <name>.txt and its pictures)
"""
import html
import os
import re
import sys

# Deliverable, its demonstration's output, what it shows, and the picture
# names shown first (in this order; the rest follow in the order printed).
GROUPS = [
    ("libwayline", "wayline", "the navigation engine: maps, routes, guidance, search and its GL frames", [
        "drive_start.png", "drive_route.png", "drive_turn.png", "drive_detour.png", "drive_recalculated.png",
        "drive_arrival.png", "drive_sheet.png", "andorra_route_frame.png", "route_request_andorra.png",
        "settings_day.png", "settings_night.png", "navigation_screen_day.png", "navigation_screen_night.png",
        "guidance_town_drive.png", "andorra_picture.png", "shop_route_monaco.png",
    ]),
    ("libpictorn", "pictorn", "the photo-editing engine: estimation, edits and their render", [
        "flow-input.png", "flow-result.png", "astronaut_pop_sheet.png", "faces_astronaut.png",
    ]),
    ("flashferry", "flashferry", "the firmware downloader over a serial port (text only)", []),
    ("libhandsight", "handsight", "the gesture client (text only)", []),
]

PATH = re.compile(r"(?:/[^\s,;:()\"']+)?[A-Za-z0-9_.+-]+\.png")


def captions(lines, within):
    """Picture path -> caption, in the order the lines name them.

    A line names one picture or several ("route: A.png, animation: B.png,
    C.png"): each picture's caption is the text before it, back to the
    previous picture; a bare file name takes the folder of the path before it
    and the caption before it; a later picture of a line that opens with a
    heading ("the road turned by 90 degrees: the frame A.png, the mask B.png")
    keeps that heading. Only pictures under `within` (the build folder)
    count."""
    found = {}
    for line in lines:
        line = line.rstrip("\n")
        heading = None
        last_dir = None
        last_caption = None
        start = 0
        for i, m in enumerate(PATH.finditer(line)):
            path = m.group(0)
            text = line[start:m.start()].strip(" ,;:-(").strip()
            text = re.sub(r"[:,]\s*$", "", text).strip()
            start = m.end()
            if path.startswith("/"):
                last_dir = os.path.dirname(path)
            elif last_dir:
                path = os.path.join(last_dir, path)
            else:
                continue
            if i == 0 and ": " in text:
                heading = text.split(": ", 1)[0]
            if not text:
                text = last_caption or ""
            elif i > 0 and heading and not text.startswith(heading):
                text = heading + ": " + text
            rest = line[m.end():].strip(" ,;.")
            if i == 0 and not text and rest:
                text = rest
            last_caption = text
            # (a caption of a word or two, "wrote ...", gives way to a later line's)
            if not path.startswith(within + os.sep):
                continue  # an input photo, not a picture of the demonstration
            if (path not in found or len(found[path].split()) < 3) and os.path.isfile(path):
                found[path] = text or os.path.splitext(os.path.basename(path))[0].replace("_", " ")
    return found


def main():
    out = os.path.abspath(sys.argv[1])
    index = os.path.join(out, "index.html")
    parts = ["<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Demonstration</title>",
             "<style>body{font-family:sans-serif;margin:1em 2em}figure{display:inline-block;vertical-align:top;"
             "width:420px;margin:0 1em 1.5em 0}figure img{max-width:420px;max-height:320px;border:1px solid #ccc;"
             "image-rendering:pixelated}figcaption{font-size:90%}</style></head><body>",
             "<h1>Demonstration</h1>"]
    failed = []
    for _, name, _, _ in GROUPS:
        log = os.path.join(out, name + ".txt")
        if os.path.isfile(log):
            with open(log, errors="replace") as f:
                failed += [name + ": " + l.split(": ", 1)[1].strip() for l in f if l.startswith("demo step failed: ")]
    if failed:
        parts.append("<p><b>Steps that failed:</b></p><ul>")
        parts += ["<li>%s</li>" % html.escape(f) for f in failed]
        parts.append("</ul>")
    parts.append("<p>Contents: " + ", ".join('<a href="#%s">%s</a>' % (n, d) for d, n, _, _ in GROUPS) + "</p>")
    total = 0
    for deliverable, name, what, first in GROUPS:
        log = os.path.join(out, name + ".txt")
        parts.append('<h2 id="%s">%s</h2><p>%s; the whole output: <a href="%s">%s.txt</a></p>'
                     % (name, deliverable, html.escape(what), name + ".txt", name))
        if not os.path.isfile(log):
            parts.append("<p>(not run)</p>")
            continue
        with open(log, errors="replace") as f:
            found = captions(f, os.path.dirname(out))
        rank = {n: i for i, n in enumerate(first)}
        order = sorted(found, key=lambda p: rank.get(os.path.basename(p), len(rank)))
        for path in order:
            rel = os.path.relpath(path, out)
            parts.append('<figure><a href="%s"><img src="%s" loading="lazy"></a><figcaption>%s<br><code>%s</code>'
                         "</figcaption></figure>" % (html.escape(rel), html.escape(rel), html.escape(found[path]),
                                                     html.escape(os.path.basename(path))))
        total += len(order)
    parts.append("</body></html>\n")
    with open(index, "w") as f:
        f.write("\n".join(parts))
    print("%d pictures" % total)


if __name__ == "__main__":
    main()
