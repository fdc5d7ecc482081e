#pragma once

#include "core/services/ExternalNetworkContactImporter.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <optional>
#include <vector>

// The import of the user's Google contacts. The non-members of an answer become
// external contacts, kept until the next answer that has any; an answer without
// non-members, or a failure, leaves nobody to invite.
class GoogleContactImporter final : public ExternalNetworkContactImporter {
  public:
    static void declareInjections(platform::di::Injections<GoogleContactImporter>& in) {
        in.inherit<SocialContactImporter>();
        in.factory("externalContactFactory", &GoogleContactImporter::externalContactFactory);
    }

    std::int32_t importerSource() const override { return 3; }
    std::int32_t externalNetwork() const override { return 3; }
    std::int32_t authenticationType() const { return 3; }
    bool canInvite() const override { return canInvite_; }
    std::optional<ExternalContacts> nonMatchedContacts() const override {
        return nonMatchedContacts_;
    }
    void externalLoginDidSuccedWithParams(const std::string& params) override {
        askForAuthentication(params);
    }

    platform::di::Factory<ExternalContact> externalContactFactory;

  protected:
    void prepareResult(ContactSyncResult& result) override;
    void prepareFailure() override { canInvite_ = false; }

  private:
    bool canInvite_ = true;
    ExternalContacts nonMatchedContacts_;
};
