#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

// Told of the row chosen in a device list: its index into the list's data, and that
// very data, by which a delegate of several lists tells them apart.
class SelectViewDelegate {
  public:
    virtual ~SelectViewDelegate() = default;
    // selectItem:withArray:
    virtual void selectItem(std::size_t index,
                            const std::shared_ptr<std::vector<QString>>& array) = 0;
};
