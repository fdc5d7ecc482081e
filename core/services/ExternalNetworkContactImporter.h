#pragma once

#include "core/services/SocialContactImporter.h"

// The import of the contacts of an external network named by `externalNetwork`.
// This one leaves the network's log-in page to others: it only hears that the
// log-in failed.
class ExternalNetworkContactImporter : public SocialContactImporter {
  public:
    bool needsDescription() const override { return true; }
    // The protocol's number of the network; none (0) here.
    virtual std::int32_t externalNetwork() const { return 0; }

  protected:
    std::int32_t matchedNetwork() const override { return externalNetwork(); }
};
