/*
 * Keeps row heights and answers where rows start and which rows a stretch of y covers. Changes
 * only lower the mark `summed_`; the queries first extend the cached tops past it, then search
 * them by bisection. Since the queries are const but write that cache, they are not independent
 * reads.
 */
#include "ViewController/Geometry/RowStack.h"

#include <algorithm>
#include <iterator>

namespace ombrel::ui::geometry {

void RowStack::setSpacing(double spacing) {
    spacing_ = spacing;
    invalidateFrom(0);
}

void RowStack::assign(std::vector<double> heights) {
    heights_ = std::move(heights);
    invalidateFrom(0);
}

void RowStack::insert(std::size_t at, std::span<const double> heights) {
    // A position past the end appends.
    at = std::min(at, heights_.size());
    heights_.insert(heights_.begin() + static_cast<std::ptrdiff_t>(at), heights.begin(),
                    heights.end());
    invalidateFrom(at);
}

void RowStack::erase(std::size_t at, std::size_t count) {
    at = std::min(at, heights_.size());
    // Relies on `at` being clamped already, otherwise the subtraction could wrap around.
    count = std::min(count, heights_.size() - at);
    const auto first = heights_.begin() + static_cast<std::ptrdiff_t>(at);
    heights_.erase(first, first + static_cast<std::ptrdiff_t>(count));
    invalidateFrom(at);
}

void RowStack::setHeight(std::size_t row, double height) {
    if (row < heights_.size() && heights_[row] != height) {
        heights_[row] = height;
        invalidateFrom(row);
    }
}

double RowStack::top(std::size_t row) const {
    row = std::min(row, heights_.size());
    sumTopsUpTo(row);
    return tops_[row];
}

std::pair<std::size_t, std::size_t> RowStack::rowsIn(double from, double to) const {
    if (to <= from || heights_.empty()) {
        return {0, 0};
    }
    sumTopsUpTo(heights_.size());
    // Spacing belongs to the row above it, so a range starting in a gap includes that row.
    const std::size_t first = from <= 0 ? 0 : rowAt(from);
    if (first >= heights_.size()) {
        return {first, first};
    }
    // The first row that starts at or below `to` is past the range.
    const auto end =
        std::lower_bound(tops_.begin() + static_cast<std::ptrdiff_t>(first), tops_.end() - 1, to);
    const auto last = static_cast<std::size_t>(std::distance(tops_.begin(), end));
    return first < last ? std::pair{first, last} : std::pair{first, first};
}

std::size_t RowStack::rowAt(double y) const {
    sumTopsUpTo(heights_.size());
    // The last entry of the tops is the end of the stack, not a row, so the search below leaves it
    // out.
    if (y < 0 || y >= tops_.back()) {
        return heights_.size();
    }
    // The last row whose top lies at or above y.
    const auto after = std::upper_bound(tops_.begin(), tops_.end() - 1, y);
    return static_cast<std::size_t>(std::distance(tops_.begin(), after)) - 1;
}

void RowStack::sumTopsUpTo(std::size_t row) const {
    tops_.resize(heights_.size() + 1);
    // Heights 10 and 20 with spacing 2 give the tops 0, 12 and 34. The resize above keeps the
    // entries already summed.
    for (; summed_ <= row; ++summed_) {
        tops_[summed_] = tops_[summed_ - 1] + heights_[summed_ - 1] + spacing_;
    }
}

void RowStack::invalidateFrom(std::size_t row) {
    // The row's own top depends only on the rows above, so it stays valid; `summed_` never drops
    // below 1, which keeps the top of row 0 at 0.
    summed_ = std::min(summed_, row + 1);
}

}  // namespace ombrel::ui::geometry
