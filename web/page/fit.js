// SPDX-License-Identifier: MIT
'use strict';
// The console's size: the font size at which its 80 x 25 cells fill the
// width of the page and the height of what the window shows (the visual
// viewport: what the on-screen keyboard leaves free), less the key bar,
// chosen again whenever that changes (rotation, the keyboard coming or
// going, a resized window). Never below a legible size while the width
// allows it: where 25 rows of that size are taller than the room (a phone
// held sideways with its keyboard up), the console is as tall as they
// make it and the page keeps the cursor's row, the question and its answer,
// in sight above the key bar. A pinch zoom is the player's own: while the
// page is zoomed in, the size stays and the page is left where it is.
window.QuelmarParts = window.QuelmarParts || {};

// The smallest cell height read with ease on a phone, in CSS pixels.
QuelmarParts.kLegibleCellHeight = 10;

// The arithmetic, apart from the page. The cells grow about in step with
// the font: from the size `now` at which the 25 rows of cells measure
// `cells`, the size in half pixels that makes them fill `room`, or the
// legible one where the room is too short for it, never wider than the room
// nor above `largest`, never below `smallest`. `whole`: whether all 25 rows
// fit at that size.
QuelmarParts.fontSizeFor = ({ now, cells, room, smallest, largest, legibleCellHeight = 0 }) => {
  const down = (scale) => Math.floor(now * scale * 2) / 2;
  const byWidth = down(room.width / cells.width);
  const fitted = down(Math.min(room.width / cells.width, room.height / cells.height));
  const legible = Math.ceil(now * legibleCellHeight / (cells.height / 25) * 2) / 2;
  const size = Math.max(smallest, Math.min(largest, byWidth, Math.max(fitted, legible)));
  return { size, whole: size <= fitted };
};

// Whether cells measured `cells` lie inside `room`, to a hundredth of a
// pixel; `whole`: in height too.
QuelmarParts.cellsFit = (cells, room, whole = true) => cells.width <= room.width + 0.01 &&
                                                      (!whole || cells.height <= room.height + 0.01);

QuelmarParts.fitConsole = (term, consoleElement, options) => {
  const { largest, smallest, reservedBelow, legibleCellHeight } = options;
  let whole = true;   // all 25 rows in the room
  const main = consoleElement.parentElement;
  const viewport = window.visualViewport;

  const px = (style, ...names) => names.reduce((sum, name) => sum + parseFloat(style[name]), 0);

  function room() {
    const screen = consoleElement.querySelector('.xterm-screen');
    const cells = screen.getBoundingClientRect();
    const frame = getComputedStyle(consoleElement);
    const sides = px(getComputedStyle(main), 'paddingLeft', 'paddingRight') +
                  px(frame, 'paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth');
    const below = px(frame, 'paddingBottom', 'borderBottomWidth');
    const above = cells.top + window.scrollY;
    // A phone's page may have grown to content wider than the screen: the
    // visual viewport at scale 1 is the screen.
    let width = document.documentElement.clientWidth;
    let height = window.innerHeight;
    if (viewport) {
      width = Math.min(width, viewport.width * viewport.scale);
      height = viewport.height;
    }
    return { cells, width: width - sides, height: height - reservedBelow() - above - below };
  }

  const fits = (space) => QuelmarParts.cellsFit(space.cells, space, whole);

  function fit() {
    if (viewport && viewport.scale > 1.01) return;
    let space = room();
    const now = term.options.fontSize;
    const chosen = QuelmarParts.fontSizeFor({ now, cells: space.cells, room: space, smallest,
                                              largest, legibleCellHeight });
    let { size } = chosen;
    whole = chosen.whole;
    if (size !== now) {
      term.options.fontSize = size;
      space = room();
    }
    // Rounding of the glyph size may leave it a little too large.
    while (!fits(space) && size > smallest) {
      size -= 0.5;
      term.options.fontSize = size;
      space = room();
    }
    followCursor();
  }

  // Where the rows are taller than the room, the cursor's row and the one
  // above it stay between the top of what the window shows and the key bar.
  function followCursor() {
    if (whole || (viewport && viewport.scale > 1.01)) return;
    const screen = consoleElement.querySelector('.xterm-screen').getBoundingClientRect();
    const cell = screen.height / term.rows;
    const row = term.buffer.active.cursorY;
    const top = screen.top + (row - 1) * cell;
    const bottom = screen.top + (row + 1) * cell;
    const floor = (viewport ? viewport.height : window.innerHeight) - reservedBelow();
    if (bottom > floor) window.scrollBy(0, bottom - floor);
    else if (top < 0) window.scrollBy(0, top);
  }
  term.onCursorMove(followCursor);
  term.onWriteParsed(followCursor);

  let pending = false;
  function later() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(() => {
      pending = false;
      fit();
    });
  }

  window.addEventListener('resize', later);
  window.addEventListener('orientationchange', later);
  if (viewport) viewport.addEventListener('resize', later);
  // A font that comes late changes the cells' size.
  document.fonts?.addEventListener('loadingdone', later);
  fit();
  return { fit, later, whole: () => whole };
};
