// Every request class of the vocabulary finds its handler in a core wired as the
// start-up wires it, of the kind its request is, so that a missing handler fails
// here rather than at a user's click.
#include "core/connection/requests/OneWayRequestHandler.h"
#include "core/connection/requests/RequestHandler.h"
#include "core/requests/RequestCatalog.h"
#include "tests/core/support/CoreFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace ombrel::testing {
namespace {

// The handlers that later work brings. Each one that lands leaves this list: the
// walk fails while a landed handler is still listed, and while a listed one is not
// the only thing missing.
const std::set<std::string_view>& handlersStillToCome() {
    static const std::set<std::string_view> names = {
        "ReconnectConferenceHandler",
        "RejoinConferenceHandler",
        "SendSmsInvitationsHandler",
        "SetSocialNetworkAccessTokenHandler",
    };
    return names;
}

using HandlerWalkTest = CoreFixture;

TEST_F(HandlerWalkTest, EveryRequestClassFindsItsRegisteredHandlerOfItsKind) {
    std::size_t found = 0;
    for (const RequestClassInfo& info : allRequestClasses()) {
        const std::string handlerName = info.handlerName();
        SCOPED_TRACE(std::string(info.className));
        std::shared_ptr<platform::di::Object> handler =
            container().objectNamed<platform::di::Object>(handlerName);
        if (!info.hasHandler) {
            EXPECT_FALSE(handler) << "a request that no path makes has no handler";
            continue;
        }
        if (handlersStillToCome().count(handlerName) != 0) {
            EXPECT_FALSE(handler) << handlerName << " has landed: take it off the list";
            continue;
        }
        ASSERT_TRUE(handler) << handlerName << " is not registered";
        if (info.kind == RequestKind::TwoWay) {
            EXPECT_TRUE(std::dynamic_pointer_cast<RequestHandler>(handler)) << handlerName;
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<OneWayRequestHandler>(handler)) << handlerName;
        }
        EXPECT_NE(container().objectNamed<platform::di::Object>(handlerName), handler)
            << "a new handler for every request";
        ++found;
    }
    EXPECT_GE(found, 2u) << "the mail check and the presence update at least";
}

TEST_F(HandlerWalkTest, TheListOfHandlersToComeNamesOnlyClassesOfTheVocabulary) {
    std::set<std::string> known;
    for (const RequestClassInfo& info : allRequestClasses()) {
        if (info.hasHandler) {
            known.insert(info.handlerName());
        }
    }
    for (std::string_view name : handlersStillToCome()) {
        EXPECT_EQ(known.count(std::string(name)), 1u) << name;
    }
}

}  // namespace
}  // namespace ombrel::testing
