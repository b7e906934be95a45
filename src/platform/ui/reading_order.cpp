#include "platform/ui/reading_order.h"

#include <algorithm>

namespace pordex::ui {

std::vector<std::size_t> readingOrder(std::span<const ControlDecl> controls,
                                      const std::function<bool(std::size_t)>& include,
                                      int rowTolerance) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (include(i)) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return controls[a].y < controls[b].y; });
    // Rows: each starts at the first control not within reach of the previous row's top.
    std::vector<int> row(controls.size(), 0);
    int rowTop = 0, rowNumber = -1;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const ControlDecl& d = controls[order[k]];
        if (rowNumber < 0 || d.y - rowTop > rowTolerance) {
            ++rowNumber;
            rowTop = d.y;
        }
        row[order[k]] = rowNumber;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (row[a] != row[b]) return row[a] < row[b];
        return controls[a].x < controls[b].x;
    });
    return order;
}

}  // namespace pordex::ui
