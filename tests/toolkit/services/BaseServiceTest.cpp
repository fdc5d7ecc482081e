/*
 * Exercises the base service directly: its loading calls answer with nothing, its delegate list
 * holds shared ownership without repeats or nulls, and its queue runs work in the order given.
 */
#include "toolkit/KTBaseService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class DataController : public KTEventDelegate {};

TEST(BaseServiceTest, BaseAnswersHaveNoData) {
    KTBaseService service;
    EXPECT_FALSE(service.isLoaded());
    EXPECT_FALSE(service.getDataList().has_value());
    EXPECT_FALSE(service.loadDataWithId(std::string("id"), {}).has_value());
    service.preloadData();
    service.cleanDatas();
    EXPECT_TRUE(service.connectors().empty());
}

TEST(BaseServiceTest, DataDelegatesAreOwnedAndListedOnce) {
    KTBaseService service;
    auto controller = std::make_shared<DataController>();
    std::weak_ptr<DataController> watch = controller;
    service.registerDataDelegate(controller);
    service.registerDataDelegate(controller);
    service.registerDataDelegate(nullptr);
    EXPECT_EQ(service.delegates().size(), 1u);

    controller.reset();
    EXPECT_FALSE(watch.expired()) << "the service owns its data delegates";
    // Never registered, so removing it must leave the list alone.
    DataController stranger;
    service.unregisterDataDelegate(&stranger);
    EXPECT_EQ(service.delegates().size(), 1u);
    // The temporary from lock() keeps the controller alive until the call returns; after that the
    // service's reference is gone and the weak pointer expires.
    service.unregisterDataDelegate(watch.lock().get());
    EXPECT_TRUE(service.delegates().empty());
    EXPECT_TRUE(watch.expired());
}

TEST(BaseServiceTest, OperationsRunOneAtATime) {
    KTBaseService service;
    std::vector<int> order;
    for (int i = 0; i < 3; ++i) {
        service.operationsQueue().async([&order, i] { order.push_back(i); });
    }
    // The empty block waits its turn behind the three queued ones, so order is complete when it is
    // read.
    service.operationsQueue().sync([] {});
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

}  // namespace
