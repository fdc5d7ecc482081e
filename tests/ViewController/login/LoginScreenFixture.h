#pragma once

#include "core/connection/sessions/UserSessionHolder.h"
#include "platform/hex/Hex.h"
#include "requests/Request.pb.h"
#include "tests/ViewController/app/AppFixture.h"
#include "tests/server/TestClient.h"
#include "tests/support/SecretScan.h"
#include "toolkit/KTGUID.h"

#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>

namespace ombrel::testing {

// The application with the log-in screen, and the check at the end of every scenario.
class LoginScreenFixture : public AppFixture {
  protected:
    void TearDown() override {
        expectNoSecret();
        AppFixture::TearDown();
    }

    // The passwords, their digests, and every session token that the stand-in was
    // shown or the core holds.
    void expectNoSecret() {
        std::set<std::string> secrets;
        for (const char* password : {kAlicePassword, kBobPassword}) {
            secrets.insert(password);
            secrets.insert(platform::hex::encode(TestClient::sha1(password)));
        }
        for (const auto& entry :
             server().journal().entriesOfKind(OMRequestRoot::kLoginWithTokenRequestFieldNumber)) {
            if (auto token = KTGUID::guidWithData(
                    entry.request.GetExtension(OMRequestRoot::login_with_token_request).token())) {
                secrets.insert(token->string());
            }
        }
        if (auto token = container().object<UserSessionHolder>()->sessionToken()) {
            secrets.insert(token->string());
        }
        secrets.insert(moreSecrets.begin(), moreSecrets.end());
        expectNoSecretInLogOrFiles(secrets, log(), folder());
    }

    // The folder that OMBREL_APP_SCREENSHOTS names, if any.
    static const char* screenshotFolder() { return std::getenv("OMBREL_APP_SCREENSHOTS"); }
    // The window as a real X server shows it (xvfb-run with QT_QPA_PLATFORM=xcb),
    // once what was asked of it has settled, as `<name>.png` in that folder.
    void shootWindow(const QString& name) {
        settle();
        processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
        QWidget& window = *app().window();
        const QRect area = window.frameGeometry();
        const QPixmap shot =
            window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(screenshotFolder()) + "/" + name + ".png"))
            << name.toStdString();
    }

    std::size_t received(int kind) { return server().journal().entriesOfKind(kind).size(); }

    // The secrets of a scenario beyond those above: a second core's token, a new password.
    std::set<std::string> moreSecrets;
};

}  // namespace ombrel::testing
