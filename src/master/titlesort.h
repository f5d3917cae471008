#pragma once

// Sorting a list by a click on a column title, the one rule of the party,
// contact and product lists and of the pickers: descending first (the title
// shows " ▼"), ascending at the next click (" ▲"); the other titles go back
// to their captions and the clicked column becomes the selected one. The
// captions are the titles without their mark, so a list whose rows are read
// again (or whose titles change) never keeps a stale mark.

namespace qui {
class DBGrid;
}

namespace quelt {

/// Sorts the rows the grid's dataset has read by the column's field; does
/// nothing while the dataset is closed or a row is being edited.
void sortByTitle(qui::DBGrid &grid, int column);

} // namespace quelt
