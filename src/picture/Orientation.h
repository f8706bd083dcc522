// How the output is laid over the stored picture: one of the eight ways of
// putting a rectangle down (the identity, three quarter turns, four mirrors).
// Any list of flips and turns composes into one of them, so that no pixel
// moves until a writer asks for the rows in output order.
#pragma once

#include <cstddef>

// Output pixel (j, i), row j and column i, comes from stored pixel (r, c) of
// a stored picture of `storedHeight` rows and `storedWidth` columns:
//   not transposed: r = j, c = i;   transposed: r = i, c = j;
// then r = storedHeight - 1 - r when rowsReversed and
//      c = storedWidth - 1 - c when columnsReversed.
// A transposed output is storedHeight pixels wide and storedWidth high.
struct Orientation {
    bool transposed = false;
    bool rowsReversed = false;
    bool columnsReversed = false;

    // Each gives the orientation after one more move, stated on the output
    // as it stands: mirror its rows, reverse their order, turn it.
    constexpr Orientation flippedX() const
    {
        return transposed ? Orientation{true, !rowsReversed, columnsReversed}
                          : Orientation{false, rowsReversed, !columnsReversed};
    }
    constexpr Orientation flippedY() const
    {
        return transposed ? Orientation{true, rowsReversed, !columnsReversed}
                          : Orientation{false, !rowsReversed, columnsReversed};
    }
    // New pixel (j, i) is old pixel (i, oldWidth - 1 - j).
    constexpr Orientation turnedLeft() const
    {
        return transposed ? Orientation{false, !rowsReversed, columnsReversed}
                          : Orientation{true, rowsReversed, !columnsReversed};
    }
    // New pixel (j, i) is old pixel (oldHeight - 1 - i, j).
    constexpr Orientation turnedRight() const
    {
        return transposed ? Orientation{false, rowsReversed, !columnsReversed}
                          : Orientation{true, !rowsReversed, columnsReversed};
    }

    constexpr bool operator==(const Orientation& other) const
    {
        return transposed == other.transposed && rowsReversed == other.rowsReversed &&
               columnsReversed == other.columnsReversed;
    }
};

// The picture as its source shows it, top row first: the orientation of a
// run without -f, since the stored rows are the bottom row first.
constexpr Orientation uprightOrientation = Orientation{}.flippedY();

// Values worked out for the upright picture and held in its order (row 0
// its top row) are written the way `orientation` writes the stored rows
// when read through this: they are the stored rows in reverse order, and
// a stored row's reversal is the same move whether or not the output turns.
constexpr Orientation heldUprightOrientation(const Orientation& orientation)
{
    return Orientation{orientation.transposed, !orientation.rowsReversed, orientation.columnsReversed};
}

static_assert(heldUprightOrientation(uprightOrientation) == Orientation{});
static_assert(Orientation{}.turnedLeft().turnedRight() == Orientation{});
static_assert(Orientation{}.turnedLeft().turnedLeft().turnedLeft().turnedLeft() == Orientation{});
static_assert(Orientation{}.flippedY().flippedY() == Orientation{});
static_assert(Orientation{}.turnedLeft().turnedLeft() == Orientation{}.flippedX().flippedY());
