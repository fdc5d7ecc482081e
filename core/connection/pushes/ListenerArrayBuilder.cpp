/*
 * Registers the push listener classes, then makes one object per name in the order of the names.
 * Registration comes first because the container finds them by name; a repeated call rebuilds the
 * list.
 */
#include "core/connection/pushes/ListenerArrayBuilder.h"

#include "core/connection/pushes/PushListeners.h"

#include <stdexcept>

const std::vector<std::string>& ListenerArrayBuilder::getListenerClassesNames() {
    return pushListenerClassNames();
}

void ListenerArrayBuilder::awakeFromContainer(platform::di::Container& container) {
    registerPushListenerClasses(container);
    listeners_.clear();
    for (const std::string& name : getListenerClassesNames()) {
        auto object = container.objectNamed<PushExtractorBase>(name);
        if (!object) {
            throw std::logic_error("ClassNotFoundException: Class " + name + " not found");
        }
        listeners_.push_back(std::move(object));
    }
}
