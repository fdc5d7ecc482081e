#pragma once

class SelectViewController;

// Told when the choice of a select list changes.
class SelectDelegate {
  public:
    virtual ~SelectDelegate() = default;
    virtual void selectDidChangedForSelect(SelectViewController& select) = 0;
};
