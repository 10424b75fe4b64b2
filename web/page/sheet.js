// SPDX-License-Identifier: MIT
'use strict';
// The text "Copier la feuille" and "Enregistrer" hand out: the last
// character sheet drawn, its rows as they stood when the final menu first
// waited under it (the farewell or a new pass scroll it away later),
// without the menu's two rows; before any sheet, the screen as it is.
window.QuelmarParts = window.QuelmarParts || {};

// The final menu: "1 quit 2 debut" on row 21, its question's "?" on row
// 22, the cursor waiting after it at column 3 (0-based below).
QuelmarParts.kSheetMenu = { menuRow: 20, questionRow: 21, answerColumn: 2 };

// The sheet's rows when `rows` (the screen's, trailing blanks left out) and
// the cursor show the final menu waiting under a sheet; otherwise null.
QuelmarParts.sheetRows = (rows, cursor) => {
  const { menuRow, questionRow, answerColumn } = QuelmarParts.kSheetMenu;
  if (cursor.row !== questionRow || cursor.column !== answerColumn) return null;
  if (rows[menuRow] !== '1 quit 2 debut' || rows[questionRow] !== '?') return null;
  const sheet = [...rows];
  sheet[menuRow] = '';
  sheet[questionRow] = '';
  return sheet;
};

// Rows as text: each ended by a line feed, the blank rows at the end left
// out (a sheet's last rows, once its menu is taken away, show nothing).
QuelmarParts.rowsText = (rows) => {
  let last = rows.length;
  while (last > 0 && rows[last - 1] === '') --last;
  return rows.slice(0, last).map((row) => `${row}\n`).join('');
};

QuelmarParts.watchSheet = (term) => {
  let sheet = null;

  // Blanks at the end of a row show nothing: the text leaves them out.
  function screenRows() {
    const buffer = term.buffer.active;
    const rows = [];
    for (let row = 0; row < term.rows; ++row) {
      const line = buffer.getLine(buffer.viewportY + row);
      rows.push(line ? line.translateToString(true).replace(/ +$/, '') : '');
    }
    return rows;
  }

  // Called when the program waits for a key and what it wrote is in
  // xterm.js' buffer.
  function look() {
    const buffer = term.buffer.active;
    sheet = QuelmarParts.sheetRows(screenRows(), { row: buffer.cursorY, column: buffer.cursorX }) ??
      sheet;
  }

  return {
    look,
    sheetText: () => QuelmarParts.rowsText(sheet ?? screenRows()),
    screenText: () => QuelmarParts.rowsText(screenRows()),
  };
};
