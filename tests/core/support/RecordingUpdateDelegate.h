#pragma once

#include "toolkit/KTBusinessObjectUpdateDelegate.h"

#include <any>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

// What the update delegates of a business object heard: the names of single
// changes and the number of batches.
class RecordingUpdateDelegate final : public KTBusinessObjectUpdateDelegate {
  public:
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& /*object*/,
                                  const std::string& propertyName,
                                  const std::any& /*oldValue*/) override {
        properties.push_back(propertyName);
    }
    void objectHadMultiplePropertiesUpdated(
        const std::shared_ptr<KTBusinessObject>& /*object*/) override {
        ++batches;
    }
    std::size_t calls() const { return properties.size() + static_cast<std::size_t>(batches); }

    std::vector<std::string> properties;
    int batches = 0;
};

}  // namespace ombrel::testing
