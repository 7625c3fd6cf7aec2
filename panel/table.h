// The active panel's field table as the designer edits it, and the cell
// shifts that typing and deleting share: the one place that keeps the table
// in reading order, entry 0 on the top-left cell, one start cell per entry.
#pragma once

#include <cstdint>

#include "panel/internal.h"

namespace panel {

// Entries of the active panel's table, in reading order of their start
// cells; entry 0 starts at the top-left cell of the panel.
int table_size();
const field_entry &table_entry(int k);
// The entry whose start cell is (row, col), or -1.
int entry_starting_at(int row, int col);

// Adds an entry starting at (row, col) in its reading-order place: a copy of
// the entry of the field the cell lies in, unnamed; the cell becomes its
// start cell, holding marker in that field's start-cell attribute. -1, with
// nothing changed, when the table is full or the cell is a start cell or
// right behind one (a field of no cells); else the new entry's index.
int insert_entry(int16_t row, int16_t col, uint8_t marker);
// Removes the entry starting at (row, col): its start cell becomes a blank
// in the attribute of the cell before it, the last of the field before.
// False, with nothing changed, when no entry starts there or it is entry 0.
bool remove_entry_at(int16_t row, int16_t col);
// The name (bounded, cut to 8 characters) and the saver's mark of entry k.
void set_entry_name(int k, const char *name);
void set_entry_marked(int k, int16_t marked);

// The last cell of field k: the cell before the next field's start cell,
// for the last field the bottom-right cell of the panel.
pos last_cell_of(int k);

// Opens a blank at (row, col): the characters from there up to the next
// cell holding stop (a start cell: 0 for the library, the designer's
// marker while it edits) move one cell on, the last of them dropped.
void shift_cells_on(int16_t row, int16_t col, uint8_t stop);
// Closes up (row, col): the characters after it up to the last cell of its
// field move one cell back over it, and that last cell becomes a blank.
void shift_cells_back(int16_t row, int16_t col);

}  // namespace panel
