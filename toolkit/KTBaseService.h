#pragma once

#include "platform/runloop/SerialQueue.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBaseConnector.h"
#include "toolkit/KTEventDelegate.h"
#include "toolkit/KTIdentifying.h"
#include "toolkit/KTRequestIdentifier.h"

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The base of the client's services: the data-provider interface through which the
// screens' data controller preloads data and loads single objects, and a list of
// data delegates, which (unlike the toolkit's other lists) owns its members.
// Nothing here is locked: services used from several threads guard themselves.
class KTBaseService {
  public:
    KTBaseService() = default;
    virtual ~KTBaseService() = default;
    KTBaseService(const KTBaseService&) = delete;
    KTBaseService& operator=(const KTBaseService&) = delete;

    virtual bool isLoaded() { return false; }
    virtual void preloadData() {}
    // Starts loading one object; none when the service cannot.
    virtual std::optional<KTRequestIdentifier> loadDataWithId(
        const KTIdentifierValue& /*identifier*/,
        const std::weak_ptr<KTAsyncRequestDelegate>& /*delegate*/) {
        return std::nullopt;
    }
    // The loaded data; empty when there is none.
    virtual std::any getDataList() { return {}; }
    virtual void cleanDatas() {}

    void registerDataDelegate(std::shared_ptr<KTEventDelegate> delegate) {
        addEventDelegate(std::move(delegate));
    }
    void unregisterDataDelegate(const KTEventDelegate* delegate) { removeEventDelegate(delegate); }
    // Added once; none is ignored.
    void addEventDelegate(std::shared_ptr<KTEventDelegate> delegate);
    void removeEventDelegate(const KTEventDelegate* delegate);

    const std::vector<std::shared_ptr<KTEventDelegate>>& delegates() const { return delegates_; }
    void setDelegates(std::vector<std::shared_ptr<KTEventDelegate>> delegates) {
        delegates_ = std::move(delegates);
    }

    const std::map<std::string, std::shared_ptr<KTBaseConnector>>& connectors() const {
        return connectors_;
    }
    void setConnectors(std::map<std::string, std::shared_ptr<KTBaseConnector>> connectors) {
        connectors_ = std::move(connectors);
    }

    // A queue that runs one operation at a time. Its thread is started on first use,
    // since most services never queue anything and many are made per lookup.
    platform::SerialQueue& operationsQueue();

  private:
    std::map<std::string, std::shared_ptr<KTBaseConnector>> connectors_;
    std::vector<std::shared_ptr<KTEventDelegate>> delegates_;
    std::unique_ptr<platform::SerialQueue> operationsQueue_;
};
