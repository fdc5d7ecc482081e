#pragma once

#include "core/services/SocialContactImporter.h"

// The import of the user's Facebook friends. The screen closes the network's page
// with cancelImport: the match is dropped if it has not gone out, and its answer is
// ignored if it still comes.
class FacebookContactImporter final : public SocialContactImporter {
  public:
    static constexpr std::int32_t kNetwork = 2;

    std::int32_t importerSource() const override { return 2; }
    // The user did not log in through Facebook.
    bool needsDescription() const override { return userSessionHolder->authenticationType() != 2; }
    bool canShare() const override { return true; }
    void cancelImport() override { cancelRunningImport(); }
    void externalLoginDidSuccedWithParams(const std::string& params) override {
        askForAuthentication(params);
    }

  protected:
    std::int32_t matchedNetwork() const override { return kNetwork; }
};
