#pragma once

#include "toolkit/KTEventDelegate.h"

#include <memory>
#include <vector>

// The common base of the toolkit's connectors, with an owned list of event delegates.
class KTBaseConnector {
  public:
    virtual ~KTBaseConnector() = default;

    // Added once; none is ignored.
    void addEventDelegate(std::shared_ptr<KTEventDelegate> delegate);
    void removeEventDelegate(const KTEventDelegate* delegate);

    const std::vector<std::shared_ptr<KTEventDelegate>>& delegates() const { return delegates_; }
    void setDelegates(std::vector<std::shared_ptr<KTEventDelegate>> delegates) {
        delegates_ = std::move(delegates);
    }

  private:
    std::vector<std::shared_ptr<KTEventDelegate>> delegates_;
};

// The owned, identity-compared lists of connectors and services share these.
namespace kt_detail {
bool addOwnedDelegate(std::vector<std::shared_ptr<KTEventDelegate>>& list,
                      std::shared_ptr<KTEventDelegate> delegate);
void removeOwnedDelegate(std::vector<std::shared_ptr<KTEventDelegate>>& list,
                         const KTEventDelegate* delegate);
}  // namespace kt_detail
