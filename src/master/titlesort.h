#pragma once

// Sorting a list by a click on a column title: descending first (the title
// shows " ▼"), ascending at the next click (" ▲"); the other titles go back
// to their captions and the clicked column becomes the selected one.

namespace qui {
class DBGrid;
}

namespace quelt {

/// Sorts the rows the grid's dataset has read by the column's field.
void sortByTitle(qui::DBGrid &grid, int column);

} // namespace quelt
