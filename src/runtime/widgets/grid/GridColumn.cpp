#include "runtime/widgets/grid/GridColumn.h"

#include <algorithm>

namespace rt {

int GridColumn::clampWidth(int w) const
{
    if (maxWidth > 0)
        w = std::min(w, maxWidth);
    return std::max(w, minWidth);
}

} // namespace rt
