#pragma once

// The common base of the event delegates of connectors and the data delegates of
// services, which those lists own; each user casts to its own interface.
class KTEventDelegate {
  public:
    virtual ~KTEventDelegate() = default;
};
