"""The page every run loads: a realistic small web application page of about
50 KB of HTML, CSS and script, with a few pictures and a header of one flat
colour that the benchmark looks for on the screen.

The page is made here, the same on every run (a seeded generator), so that
nothing outside the benchmark decides what is measured. Its script reports
the load event, with the page's own navigation timings, to /onload on the
server that served it."""

import json
import random
import struct
import zlib

# The header's colour: found nowhere else on the screen (window manager theme,
# GTK theme, the page's own text and pictures).
HEADER_RGB = (23, 105, 170)
HEADER_HEIGHT = 72

WORDS = ("account archive balance billing branch budget calendar channel client "
         "comment contact contract customer dashboard delivery department document "
         "draft estimate export feature forecast group history invoice issue ledger "
         "meeting message milestone note order owner payment pipeline planning "
         "priority product project proposal quarter queue receipt record region "
         "release report request review revenue schedule service shipment status "
         "summary supplier support task team ticket timeline update vendor version "
         "warehouse workflow").split()


def _sentence(rng, low=8, high=18):
    words = [rng.choice(WORDS) for _ in range(rng.randint(low, high))]
    return " ".join(words).capitalize() + "."


def _png(width, height, pixel):
    """A PNG picture of width x height whose RGB colours pixel(x, y) gives."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def _pictures(rng):
    """A few photo-like pictures (noisy gradients, so that they do not
    compress to nothing) and a small logo."""
    pictures = {}
    for index, (width, height) in enumerate([(480, 240), (240, 160), (240, 160), (240, 160)]):
        base = [rng.randint(40, 200) for _ in range(3)]
        noise = random.Random(index)

        def pixel(x, y, base=base, noise=noise, width=width, height=height):
            return bytes(min(255, max(0, base[c] + (x * 60 // width) - (y * 50 // height)
                                      + (noise.randint(-3, 3) if (x * 7 + y * 3) % 13 == 0 else 0)))
                         for c in range(3))

        pictures[f"picture{index}.png"] = _png(width, height, pixel)

    def logo(x, y):
        inside = (x - 16) ** 2 + (y - 16) ** 2 < 14 ** 2
        return bytes((250, 250, 250)) if inside else bytes((240, 170, 40))

    pictures["logo.png"] = _png(32, 32, logo)
    return pictures


def _css(rng, header_rgb):
    r, g, b = header_rgb
    parts = [f"""
* {{ box-sizing: border-box; }}
html, body {{ margin: 0; padding: 0; }}
body {{ font: 15px/1.5 "DejaVu Sans", sans-serif; color: #222; background: #f6f7f9; }}
header.top {{ background: rgb({r}, {g}, {b}); height: {HEADER_HEIGHT}px; color: #fff;
  display: flex; align-items: center; padding: 0 24px; }}
header.top img {{ width: 32px; height: 32px; margin-right: 12px; }}
header.top h1 {{ font-size: 22px; margin: 0; font-weight: 600; }}
header.top nav {{ margin-left: auto; }}
header.top nav a {{ color: #fff; margin-left: 18px; text-decoration: none; }}
main {{ display: grid; grid-template-columns: 220px 1fr; gap: 24px; padding: 24px; }}
aside ul {{ list-style: none; margin: 0; padding: 0; }}
aside li {{ padding: 6px 10px; border-radius: 4px; }}
aside li:hover {{ background: #e6eaf0; }}
article h2 {{ margin-top: 0; }}
.cards {{ display: grid; grid-template-columns: repeat(3, 1fr); gap: 16px; }}
.card {{ background: #fff; border: 1px solid #dde2e8; border-radius: 6px; padding: 12px;
  box-shadow: 0 1px 3px rgba(0, 0, 0, .08); }}
.card img {{ width: 100%; height: auto; border-radius: 4px; }}
table.data {{ width: 100%; border-collapse: collapse; background: #fff; }}
table.data th, table.data td {{ padding: 6px 8px; border-bottom: 1px solid #e3e7ec; text-align: left; }}
table.data th {{ cursor: pointer; background: #f0f2f5; }}
form.search {{ display: flex; gap: 8px; margin: 16px 0; }}
form.search input {{ flex: 1; padding: 6px 8px; border: 1px solid #c8ced6; border-radius: 4px; }}
button {{ padding: 6px 14px; border: 0; border-radius: 4px; background: #2d7d46; color: #fff; }}
footer {{ padding: 24px; color: #667; font-size: 13px; }}
"""]
    # The long tail that real style sheets have: many small component rules.
    states = ("open", "closed", "pending", "late", "draft", "paid", "void", "held")
    for index in range(100):
        word = rng.choice(WORDS)
        state = states[index % len(states)]
        hue = rng.randint(0, 359)
        parts.append(f".{word}-{index} .badge.{state} {{ color: hsl({hue}, 55%, 35%); "
                     f"background: hsl({hue}, 60%, 94%); padding: 1px 6px; border-radius: 9px; }}\n")
    return "".join(parts)


def _script(rng):
    rows = [{"id": 1000 + i, "name": f"{rng.choice(WORDS)} {rng.choice(WORDS)}",
             "owner": rng.choice(WORDS).capitalize(), "amount": rng.randint(10, 99999) / 100,
             "status": rng.choice(["open", "closed", "pending", "late"])} for i in range(220)]
    return """'use strict';
// A small application: a sortable, searchable table built from data, some
// cards, and a report of the load event with the page's own timings.
const ROWS = """ + json.dumps(rows) + """;

function el(tag, attrs, text) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attrs || {})) node.setAttribute(key, value);
  if (text !== undefined) node.textContent = text;
  return node;
}

let sortKey = 'id', sortUp = true, filter = '';

function render() {
  const body = document.querySelector('#data tbody');
  const shown = ROWS.filter(r => !filter || r.name.includes(filter) || r.owner.toLowerCase().includes(filter))
    .sort((a, b) => (a[sortKey] < b[sortKey] ? -1 : a[sortKey] > b[sortKey] ? 1 : 0) * (sortUp ? 1 : -1));
  const rows = document.createDocumentFragment();
  for (const r of shown) {
    const tr = el('tr');
    tr.append(el('td', {}, String(r.id)), el('td', {}, r.name), el('td', {}, r.owner),
              el('td', {}, r.amount.toFixed(2)), el('td', {class: 'badge ' + r.status}, r.status));
    rows.append(tr);
  }
  body.replaceChildren(rows);
  document.querySelector('#count').textContent = shown.length + ' records';
}

document.addEventListener('DOMContentLoaded', () => {
  for (const th of document.querySelectorAll('#data th')) {
    th.addEventListener('click', () => {
      const key = th.dataset.key;
      sortUp = key === sortKey ? !sortUp : true;
      sortKey = key;
      render();
    });
  }
  document.querySelector('form.search').addEventListener('submit', event => {
    event.preventDefault();
    filter = document.querySelector('form.search input').value.trim().toLowerCase();
    render();
  });
  render();
});

window.addEventListener('load', () => {
  const nav = performance.getEntriesByType('navigation')[0] || {};
  const paints = {};
  for (const entry of performance.getEntriesByType('paint')) paints[entry.name] = entry.startTime;
  const report = {
    timeOrigin: performance.timeOrigin,
    now: performance.now(),
    fetchStart: nav.fetchStart, responseEnd: nav.responseEnd,
    domContentLoaded: nav.domContentLoadedEventEnd, loadEventStart: nav.loadEventStart,
    paints: paints, userAgent: navigator.userAgent,
    webgl: !!document.createElement('canvas').getContext('webgl'),
  };
  const run = new URLSearchParams(location.search).get('run') || '';
  navigator.sendBeacon('/onload?run=' + encodeURIComponent(run), JSON.stringify(report));
});
"""


def _html(rng):
    nav = "".join(f'<a href="#{w}">{w.capitalize()}</a>' for w in rng.sample(WORDS, 5))
    side = "".join(f"<li>{rng.choice(WORDS).capitalize()} {rng.choice(WORDS)}</li>"
                   for _ in range(24))
    cards = "".join(
        f'<div class="card"><img src="/img/picture{1 + i % 3}.png" width="240" height="160" alt="">'
        f"<h3>{rng.choice(WORDS).capitalize()} {rng.choice(WORDS)}</h3><p>{_sentence(rng)}</p></div>"
        for i in range(6))
    text = "".join(f"<p>{' '.join(_sentence(rng) for _ in range(5))}</p>" for _ in range(26))
    heads = "".join(f'<th data-key="{key}">{key.capitalize()}</th>'
                    for key in ("id", "name", "owner", "amount", "status"))
    return f"""<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Operations dashboard</title>
<link rel="stylesheet" href="/style.css">
<script src="/app.js" defer></script>
</head>
<body>
<header class="top"><img src="/img/logo.png" alt=""><h1>Operations dashboard</h1><nav>{nav}</nav></header>
<main>
<aside><ul>{side}</ul></aside>
<article>
<h2>This quarter</h2>
<img src="/img/picture0.png" width="480" height="240" alt="">
<div class="cards">{cards}</div>
<form class="search"><input type="search" placeholder="Search records"><button>Search</button></form>
<p id="count"></p>
<table class="data" id="data"><thead><tr>{heads}</tr></thead><tbody></tbody></table>
{text}
</article>
</main>
<footer>{_sentence(rng)}</footer>
</body>
</html>
"""


def make_site(header_rgb=HEADER_RGB):
    """The page's files: a map from path to (content type, bytes). Pages
    that must be told apart on the screen each get a header colour of their
    own; nothing else differs."""
    rng = random.Random(20240611)
    files = {
        "/index.html": ("text/html; charset=utf-8", _html(rng).encode()),
        "/style.css": ("text/css; charset=utf-8", _css(rng, header_rgb).encode()),
        "/app.js": ("text/javascript; charset=utf-8", _script(rng).encode()),
    }
    for name, data in _pictures(rng).items():
        files[f"/img/{name}"] = ("image/png", data)
    return files


if __name__ == "__main__":
    for path, (kind, data) in make_site().items():
        print(f"{len(data):8d}  {kind:28s} {path}")
