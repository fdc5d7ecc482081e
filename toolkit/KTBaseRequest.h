#pragma once

#include "toolkit/KTIdentifiedRequest.h"
#include "toolkit/KTRequestIdentifier.h"

#include <string>
#include <string_view>

// Base of every request value object. C++ has no class names at run time, so
// each request class hands its own name to this constructor
// (`LoginRequest() : RequestBase("LoginRequest")`); the type of the request and
// the name of its handler are derived from it.
class KTBaseRequest : public KTIdentifiedRequest {
  public:
    ~KTBaseRequest() override;

    const KTRequestIdentifier& requestIdentifier() const override { return requestIdentifier_; }
    void setRequestIdentifier(KTRequestIdentifier identifier) {
        requestIdentifier_ = std::move(identifier);
    }

    // The class name the request was made with ("LoginRequest").
    const std::string& className() const { return className_; }

    // The request's type: its class name up to the first "Request".
    std::string getType() const { return typeForClassName(className_); }

    // "LoginRequest" gives "Login", "OneWayRequest" "OneWay", "RequestBase" the
    // empty text; a name without "Request" is its own type.
    static std::string typeForClassName(std::string_view className);

  protected:
    explicit KTBaseRequest(std::string className);
    KTBaseRequest(const KTBaseRequest&) = default;
    KTBaseRequest& operator=(const KTBaseRequest&) = default;

  private:
    std::string className_;
    KTRequestIdentifier requestIdentifier_;
};
