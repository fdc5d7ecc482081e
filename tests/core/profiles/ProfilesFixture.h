#pragma once

// The fixture of the profile, avatar and group tests: a client core against the
// stand-in with its push managers made, alice logged in on the main connection,
// and the means to act as alice's second session (a plain protocol client).

#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/model/UserProfile.h"
#include "core/services/AvatarImage.h"
#include "core/services/MessagingService.h"
#include "core/services/ProfileService.h"
#include "server/ServerScript.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/core/support/RecordingRequestDelegate.h"
#include "tests/core/support/RecordingUpdateDelegate.h"
#include "tests/server/TestClient.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

class ProfilesFixture : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        object<PushAggregator>();  // makes and subscribes the managers
    }

    static std::string wireId(const char* userId) {
        return KTGUID::dataWithGUID(KTGUID::guidRef(userId));
    }

    // Alice on the main connection, with her user id in the session holder.
    void logInAlice() {
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
        auto holder = object<UserSessionHolder>();
        if (!holder->userId()) {
            holder->setUserId(KTGUID::guidRef(kAliceId));
        }
    }

    // The own profile, loaded through the service.
    std::shared_ptr<UserProfile> loadOwnProfile() {
        auto service = object<ProfileService>();
        service->getOwnProfile();
        runUntil([&] { return service->getOwnProfile() != nullptr; });
        return service->getOwnProfile();
    }

    // Alice's second session, logged in.
    std::unique_ptr<TestClient> secondSession() {
        auto client = std::make_unique<TestClient>(server().port());
        auto answer = client->logIn(kAliceLogin, kAlicePassword);
        EXPECT_TRUE(answer && answer->HasExtension(OMResponseRoot::logged_in_response));
        return client;
    }

    // Runs `request` through a service's executor; the outcome, once there.
    template <typename Request>
    RecordingRequestDelegate::Outcome dispatch(const std::shared_ptr<Request>& request) {
        auto delegate = std::make_shared<RecordingRequestDelegate>();
        auto service = object<MessagingService>();
        if constexpr (Request::kKind == RequestKind::TwoWay) {
            service->processAsyncRequest(request, delegate);
        } else {
            service->processAsyncOneWayRequest(request, delegate);
        }
        EXPECT_TRUE(runUntil([&] { return delegate->count() > 0; }));
        return delegate->count() > 0 ? delegate->last() : noAnswer();
    }

    // The next request of `kind` is answered with an error.
    void refuseNext(int kind) {
        ombrel::server::RequestAction refuse;
        refuse.kind = ombrel::server::RequestAction::Kind::Error;
        refuse.error.MutableExtension(OMResponseRoot::transient_error_response);
        refuse.times = 1;
        server().script().set(kind, refuse);
    }

    // The outcome of a request that was never answered.
    static RecordingRequestDelegate::Outcome noAnswer() {
        return {KTRequestIdentifier(""), nullptr, platform::Error("Test", 0, "no answer"), false};
    }

    // A PNG of `width` × `height` pixels of one colour (or of noise, which does not
    // compress).
    static std::string png(int width, int height, bool noise = false) {
        AvatarImage::Pixels pixels;
        pixels.width = width;
        pixels.height = height;
        pixels.rgba.resize(static_cast<std::size_t>(width * height * 4), 0x80);
        if (noise) {
            std::uint32_t state = 12345;
            for (auto& byte : pixels.rgba) {
                state = state * 1664525u + 1013904223u;
                byte = static_cast<std::uint8_t>(state >> 24);
            }
        }
        return *AvatarImage::encodePng(pixels);
    }
};

}  // namespace ombrel::testing
