// The 80x25 cells on the page: rows of text in spans of one attribute
// each, and the cursor. The program's worker sends the rows a flush
// changed (a "screen" message); nothing else draws them.
"use strict";

class GolfScreen {
  constructor(element) {
    this.element = element;
    element.textContent = "";
    this.rows = [];
    for (let r = 0; r < 25; ++r) {
      const row = document.createElement("div");
      row.className = "row";
      row.textContent = " ".repeat(80);
      element.appendChild(row);
      this.rows.push(row);
    }
    this.cursor = document.createElement("div");
    this.cursor.className = "cursor";
    this.cursor.setAttribute("aria-hidden", "true");
    element.appendChild(this.cursor);
  }

  // {rows: [{row, text, attributes}], cursor: {row, column, visible} | null}
  apply({ rows, cursor }) {
    for (const { row, text, attributes } of rows) this.drawRow(row, text, attributes);
    if (cursor) this.placeCursor(cursor.row, cursor.column, cursor.visible);
  }

  drawRow(row, text, attributes) {
    const element = this.rows[row - 1];
    if (element) GolfCells.fillRow(element, text, attributes);
  }

  placeCursor(row, column, visible) {
    this.cursor.style.setProperty("--row", row - 1);
    this.cursor.style.setProperty("--column", column - 1);
    this.cursor.hidden = !visible;
  }

  // A row as text, for tests and for copying.
  rowText(row) {
    return this.rows[row - 1] ? this.rows[row - 1].textContent : "";
  }
}
