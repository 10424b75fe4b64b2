// SPDX-License-Identifier: MIT
'use strict';
// The console's size: the font size at which its 80 x 25 cells fill the
// width of the page and the height of what the window shows (the visual
// viewport: what the on-screen keyboard leaves free), less the key bar,
// chosen again whenever that changes (rotation, the keyboard coming or
// going, a resized window). A pinch zoom is the player's own: while the page
// is zoomed in, the size stays.
window.QuelmarParts = window.QuelmarParts || {};

// The arithmetic, apart from the page. The cells grow about in step with
// the font: from the size `now` at which the cells measure `cells`, the
// size that makes them fill `room`, in half pixels, within the bounds.
QuelmarParts.fontSizeFor = ({ now, cells, room, smallest, largest }) => {
  const scale = Math.min(room.width / cells.width, room.height / cells.height);
  return Math.max(smallest, Math.min(largest, Math.floor(now * scale * 2) / 2));
};

// Whether cells measured `cells` lie inside `room`, to a hundredth of a
// pixel.
QuelmarParts.cellsFit = (cells, room) => cells.width <= room.width + 0.01 &&
                                        cells.height <= room.height + 0.01;

QuelmarParts.fitConsole = (term, consoleElement, options) => {
  const { largest, smallest, reservedBelow } = options;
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

  const fits = (space) => QuelmarParts.cellsFit(space.cells, space);

  function fit() {
    if (viewport && viewport.scale > 1.01) return;
    let space = room();
    const now = term.options.fontSize;
    let size = QuelmarParts.fontSizeFor({ now, cells: space.cells, room: space, smallest, largest });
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
  }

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
  return { fit, later };
};
