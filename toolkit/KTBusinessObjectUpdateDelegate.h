#pragma once

#include <any>
#include <memory>
#include <string>

class KTBusinessObject;

// Told, always on the main thread, of the changes of a business object.
class KTBusinessObjectUpdateDelegate {
  public:
    virtual ~KTBusinessObjectUpdateDelegate() = default;

    // One observed property changed outside a batch. `oldValue` holds the field's
    // previous value as its own type (an empty pointer or optional when it had
    // none); it is empty for a change raised with notifyUpdateOnProperty.
    virtual void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& object,
                                          const std::string& propertyName,
                                          const std::any& oldValue) = 0;

    // A batch of changes was committed. Delegates that do not care leave it out.
    virtual void objectHadMultiplePropertiesUpdated(
        const std::shared_ptr<KTBusinessObject>& /*object*/) {}
};
