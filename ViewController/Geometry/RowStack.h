#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

// The rows of a table or an outline stacked top-down, as the lists count them: each row
// its own height, the rows `spacing` apart. The tops are summed again lazily from the
// first row a change reached, so a change of one row among thousands costs one pass
// over the rows below it, at the next question that needs them.
namespace ombrel::ui::geometry {

class RowStack {
  public:
    std::size_t size() const { return heights_.size(); }
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);

    void assign(std::vector<double> heights);
    void insert(std::size_t at, std::span<const double> heights);
    void erase(std::size_t at, std::size_t count);
    void setHeight(std::size_t row, double height);

    // The row's own height, without the spacing below it.
    double height(std::size_t row) const { return heights_[row]; }
    // Where the row starts; size() gives the end of the last row's spacing.
    double top(std::size_t row) const;
    double totalHeight() const { return top(size()); }
    // The rows that overlap [from, to), as [first, end); an empty range when none do.
    std::pair<std::size_t, std::size_t> rowsIn(double from, double to) const;
    // The row whose height or spacing holds y; size() outside every row.
    std::size_t rowAt(double y) const;

  private:
    void sumTopsUpTo(std::size_t row) const;
    // The heights from `row` on changed: the tops below it are summed again.
    void invalidateFrom(std::size_t row);

    std::vector<double> heights_;
    // tops_[i] is the top of row i, valid for i < summed_; tops_ has size() + 1 entries.
    mutable std::vector<double> tops_{0.0};
    mutable std::size_t summed_ = 1;
    double spacing_ = 0;
};

}  // namespace ombrel::ui::geometry
