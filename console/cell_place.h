// A place on a page of the text display.
#pragma once

namespace talvorin {

// Row 1-25, column 1-40 or 1-80.
struct CellPlace {
  int row;
  int column;

  friend bool operator==(const CellPlace&, const CellPlace&) = default;
};

}  // namespace talvorin
