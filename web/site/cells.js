// How the 80x25 cells are drawn: each row is real text (selectable, read by
// screen readers, what the tests read), in cells whose size is a whole
// number of device pixels. The line and block glyphs and the underscore are
// drawn over their cells as shapes of rectangles on whole device pixels
// that fill them exactly, so that lines
// and blocks join across rows and columns without a seam or a tick at any
// pixel density; their letters stay in the text, unpainted. The cursor and
// the blinking cells blink from a timer at the blink rate: nothing is done
// on the main thread between two blinks.
"use strict";

const GolfCells = (() => {
  // A cell's shape is drawn on this grid (a cell is 0.6 by 1.16 of the
  // font size): lines this thick, a double line's strokes this far from
  // the middle.
  const W = 60;
  const H = 116;
  const thick = 8;
  const gap = 9;
  const cx = W / 2;
  const cy = H / 2;

  // The arms of each line glyph: up, right, down, left; 1 single, 2 double.
  const lines = {
    "│": [1, 0, 1, 0], "┤": [1, 0, 1, 1], "╡": [1, 0, 1, 2], "╢": [2, 0, 2, 1],
    "╖": [0, 0, 2, 1], "╕": [0, 0, 1, 2], "╣": [2, 0, 2, 2], "║": [2, 0, 2, 0],
    "╗": [0, 0, 2, 2], "╝": [2, 0, 0, 2], "╜": [2, 0, 0, 1], "╛": [1, 0, 0, 2],
    "┐": [0, 0, 1, 1], "└": [1, 1, 0, 0], "┴": [1, 1, 0, 1], "┬": [0, 1, 1, 1],
    "├": [1, 1, 1, 0], "─": [0, 1, 0, 1], "┼": [1, 1, 1, 1], "╞": [1, 2, 1, 0],
    "╟": [2, 1, 2, 0], "╚": [2, 2, 0, 0], "╔": [0, 2, 2, 0], "╩": [2, 2, 0, 2],
    "╦": [0, 2, 2, 2], "╠": [2, 2, 2, 0], "═": [0, 2, 0, 2], "╬": [2, 2, 2, 2],
    "╧": [1, 2, 0, 2], "╨": [2, 1, 0, 1], "╤": [0, 2, 1, 2], "╥": [0, 1, 2, 1],
    "╙": [2, 1, 0, 0], "╘": [1, 2, 0, 0], "╒": [0, 2, 1, 0], "╓": [0, 1, 2, 0],
    "╫": [2, 1, 2, 1], "╪": [1, 2, 1, 2], "┘": [1, 0, 0, 1], "┌": [0, 1, 1, 0],
  };

  // The strokes of one arm, as rectangles [x0, y0, x1, y1]. `arm` is 0 up,
  // 1 right, 2 down, 3 left. The arm runs from the cell's edge to the
  // middle; where it meets the arms across it depends on whether those are
  // single or double, as the PC's glyphs join.
  function armRects(arms, arm) {
    const kind = arms[arm];
    if (!kind) return [];
    const vertical = arm === 0 || arm === 2;
    // Along the arm: the edge it starts from and the middle; across it.
    const length = vertical ? H : W;
    const middle = vertical ? cy : cx;
    const across = vertical ? cx : cy;
    const towardsEnd = arm === 2 || arm === 1;  // starts at the far edge
    // The arms across this one: before (left of a vertical arm, above a
    // horizontal one) and after.
    const before = vertical ? arms[3] : arms[0];
    const after = vertical ? arms[1] : arms[2];
    const out = [];
    // How far past the middle (towards the other edge) a stroke reaches.
    const strokes = kind === 1
      ? [[across, 0, 0]]
      : [[across - gap, before, after], [across + gap, after, before]];
    for (const [position, side, other] of strokes) {
      let reach;  // signed distance beyond the middle, towards the other edge
      if (kind === 1) {
        // A single line stops at a double line that runs straight across
        // it, else reaches through the middle.
        reach = before === 2 && after === 2 ? -gap + thick / 2 : thick / 2;
      } else if (side === 2) {
        reach = -gap + thick / 2;        // turns into that arm's near stroke
      } else if (side === 1) {
        reach = thick / 2;               // meets that single line
      } else if (other === 2) {
        reach = gap + thick / 2;         // turns into that arm's far stroke
      } else {
        reach = thick / 2;
      }
      const from = towardsEnd ? length : 0;
      const to = towardsEnd ? middle - reach : middle + reach;
      const a0 = Math.min(from, to);
      const a1 = Math.max(from, to);
      const b0 = position - thick / 2;
      const b1 = position + thick / 2;
      out.push(vertical ? [b0, a0, b1, a1] : [a0, b0, a1, b1]);
    }
    return out;
  }

  // Every shape as [rectangles, opacity].
  const shapes = new Map();
  for (const [glyph, arms] of Object.entries(lines)) {
    shapes.set(glyph, [[0, 1, 2, 3].flatMap((arm) => armRects(arms, arm)), 1]);
  }
  shapes.set("█", [[[0, 0, W, H]], 1]);
  shapes.set("▄", [[[0, cy, W, H]], 1]);
  shapes.set("▀", [[[0, 0, W, cy]], 1]);
  shapes.set("▌", [[[0, 0, cx, H]], 1]);
  shapes.set("▐", [[[cx, 0, W, H]], 1]);
  // The shades as an even tint: a dot pattern would not scale evenly.
  shapes.set("░", [[[0, 0, W, H]], 0.25]);
  shapes.set("▒", [[[0, 0, W, H]], 0.5]);
  shapes.set("▓", [[[0, 0, W, H]], 0.75]);
  // The underscore inside its cell, where the next row cannot hide it,
  // and as wide as it, so that a row of them is one line.
  shapes.set("_", [[[0, 100, W, 100 + thick]], 1]);

  // One class per shape: its rectangles are its children, placed by a
  // style sheet that fit() writes for the cells' size in device pixels.
  const classOf = new Map();
  let serial = 0;
  for (const glyph of shapes.keys()) classOf.set(glyph, `s${serial++}`);
  const sheet = new CSSStyleSheet();
  document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];

  // The rules of every shape for cells `width` by `height` device pixels:
  // each edge on a whole device pixel, so that the same stroke lies on the
  // same pixels in every cell and a stroke at the cell's edge ends exactly
  // there.
  function shapeRules(width, height, dpr) {
    const rules = [];
    const edge = (v, size, cells) => Math.round((v / size) * cells);
    for (const [glyph, [rects, opacity]] of shapes) {
      const name = classOf.get(glyph);
      if (opacity !== 1) rules.push(`.shape.${name} { opacity: ${opacity}; }`);
      rects.forEach(([x0, y0, x1, y1], k) => {
        const left = edge(x0, W, width);
        const top = edge(y0, H, height);
        const right = Math.max(edge(x1, W, width), left + 1);
        const bottom = Math.max(edge(y1, H, height), top + 1);
        rules.push(`.shape.${name} > i:nth-child(${k + 1}) { left: ${left / dpr}px; ` +
          `top: ${top / dpr}px; width: ${(right - left) / dpr}px; height: ${(bottom - top) / dpr}px; }`);
      });
    }
    return rules.join("\n");
  }

  const isShape = (c) => classOf.has(c);

  // Fills a row element with `text` (80 characters) in `attributes` (80
  // attribute bytes: bits 0-3 foreground, 4-6 background, 7 blink).
  function fillRow(element, text, attributes) {
    const fragment = document.createDocumentFragment();
    const drawn = [];
    let start = 0;
    for (let i = 1; i <= 80; ++i) {
      if (i < 80 && attributes[i] === attributes[start] &&
          isShape(text[i]) === isShape(text[start])) continue;
      const span = document.createElement("span");
      const a = attributes[start];
      const colours = `f${a & 15} b${(a >> 4) & 7}`;
      const blink = a & 128 ? " k" : "";
      const shaped = isShape(text[start]);
      span.className = colours + blink + (shaped ? " shaped" : "");
      span.textContent = text.slice(start, i);
      fragment.appendChild(span);
      if (shaped) {
        for (let c = start; c < i; ++c) {
          const shape = document.createElement("div");
          shape.className = `shape ${classOf.get(text[c])} f${a & 15}${blink}`;
          const count = shapes.get(text[c])[0].length;
          for (let k = 0; k < count; ++k) shape.appendChild(document.createElement("i"));
          shape.style.setProperty("--c", c);
          shape.setAttribute("aria-hidden", "true");
          drawn.push(shape);
        }
      }
      start = i;
    }
    for (const shape of drawn) fragment.appendChild(shape);
    element.replaceChildren(fragment);
  }

  // The smallest length in CSS pixels that is a whole number of both CSS
  // and device pixels (a positioned box is painted from a whole CSS pixel,
  // and the layout counts in 64ths of one): a pixel at 1, 2 or 3 device
  // pixels a pixel, 4 at 1.25.
  function layoutStep(dpr) {
    for (let m = 64; m <= 64 * 16; m += 64) {
      const v = (m / 64) * dpr;
      if (Math.abs(v - Math.round(v)) < 1e-9) return m / 64;
    }
    return 1;
  }

  // Sizes the cells to fit `available` (CSS px) with the font whose
  // advance is `advance` font sizes: a whole number of device pixels each,
  // and the screen put where its cells start on a device pixel.
  function fit(screen, availableWidth, availableHeight, advance) {
    const dpr = window.devicePixelRatio || 1;
    const step = layoutStep(dpr);
    const lineHeight = 1.16;
    const byHeight = availableHeight / 25;
    const byWidth = (availableWidth / 80) * lineHeight / advance;
    const cellHeight = Math.max(step, Math.floor(Math.min(byHeight, byWidth) / step) * step);
    const cellWidth = Math.max(step, Math.round((cellHeight * advance) / lineHeight / step) * step);
    const fontSize = cellHeight / lineHeight;
    screen.style.setProperty("--cell-font", `${fontSize}px`);
    screen.style.setProperty("--cell-w", `${cellWidth}px`);
    screen.style.setProperty("--cell-h", `${cellHeight}px`);
    screen.style.setProperty("--cell-spacing", `${cellWidth - advance * fontSize}px`);
    sheet.replaceSync(shapeRules(Math.round(cellWidth * dpr), Math.round(cellHeight * dpr), dpr));
    // The box that holds the screen at its top left corner starts on a
    // whole layout step: a box on a fraction of a pixel would leave the
    // cells' painting a device pixel off here and there. The page lays the
    // box out beside its controls; it is only moved by what rounds it.
    const holder = screen.parentElement;
    holder.style.left = "0px";
    holder.style.top = "0px";
    const box = holder.getBoundingClientRect();
    const snap = (at) => Math.round(at / step) * step - at;
    holder.style.left = `${snap(box.left)}px`;
    holder.style.top = `${snap(box.top)}px`;
    return cellWidth;
  }

  // The cursor and the blinking cells blink together, on for 450 ms and off
  // for 450, from one timer: one frame drawn at each change. The cursor's
  // opacity changes on a layer of its own, so nothing is painted again for
  // it; the blinking cells have a class changed on them alone (a change on
  // the screen would have the browser look through all its cells). A
  // compositor animation would cost the renderer a frame every 16 ms.
  function startBlinking(screen) {
    const cursors = screen.getElementsByClassName("cursor");
    const blinking = screen.getElementsByClassName("k");
    let off = false;
    setInterval(() => {
      off = !off;
      for (const cursor of cursors) cursor.style.opacity = off ? "0" : "";
      for (const cell of Array.from(blinking)) cell.classList.toggle("off", off);
    }, 450);
  }

  return { fillRow, fit, startBlinking, isShape };
})();
globalThis.GolfCells = GolfCells;
