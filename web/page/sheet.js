// SPDX-License-Identifier: MIT
'use strict';
// The text "Copier la feuille" and "Enregistrer" hand out: the last
// character sheet drawn, its 25 rows as they stood when the final menu
// first waited under it (the farewell or a new pass scroll it away later),
// without the menu's two rows; before any sheet, the screen as it is.
window.QuelmarParts = window.QuelmarParts || {};

QuelmarParts.watchSheet = (term) => {
  // The final menu: "1 quit 2 debut" on row 21, its question's "?" on row
  // 22, the cursor waiting after it at column 3 (0-based below).
  const kMenuRow = 20;
  const kQuestionRow = 21;
  const kAnswerColumn = 2;
  let sheet = null;

  // Blanks at the end of a row show nothing: the text leaves them out.
  function rowText(row) {
    const buffer = term.buffer.active;
    const line = buffer.getLine(buffer.viewportY + row);
    return line ? line.translateToString(true).replace(/ +$/, '') : '';
  }

  function screenRows() {
    const rows = [];
    for (let row = 0; row < term.rows; ++row) rows.push(rowText(row));
    return rows;
  }

  // Called when the program waits for a key and what it wrote is in
  // xterm.js' buffer.
  function look() {
    const buffer = term.buffer.active;
    if (buffer.cursorY !== kQuestionRow || buffer.cursorX !== kAnswerColumn) return;
    if (rowText(kMenuRow) !== '1 quit 2 debut' || rowText(kQuestionRow) !== '?') return;
    sheet = screenRows();
    sheet[kMenuRow] = '';
    sheet[kQuestionRow] = '';
  }

  const asText = (rows) => rows.join('\n') + '\n';
  return {
    look,
    sheetText: () => asText(sheet ?? screenRows()),
    screenText: () => asText(screenRows()),
  };
};
