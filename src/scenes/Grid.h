#pragma once
// Tiles in a grid, row by row from the top left: the level select, the parents' corner and its
// players' page place their cells alike.
#include "platform/core/Math.h"

#include <algorithm>

namespace scenes {

/// The centre of cell `index` of a grid `cols` wide whose first cell stands at `first`, the next
/// one across step.x to the right and the next row step.y lower.
inline eng::Vec2 gridCell(int index, int cols, eng::Vec2 first, eng::Vec2 step) {
    const int c = std::max(1, cols);
    return {first.x + step.x * static_cast<float>(index % c),
            first.y - step.y * static_cast<float>(index / c)};
}

} // namespace scenes
