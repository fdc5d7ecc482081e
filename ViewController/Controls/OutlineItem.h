#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

class KTBusinessObject;

// One item of an outline, as its data source hands it out: a shared object, kept alive
// while the outline shows it, and known by its address, so the same object is the same
// item however often it is asked for. The empty item is the outline's root.
//
// `as<T>()` gives the object back: for a business object of the core under any of its
// classes (the rows of a section are often of several), for any other object under the
// class it was given as. None when the item is not a T.
class OutlineItem {
  public:
    OutlineItem() = default;

    template <typename T>
    OutlineItem(std::shared_ptr<T> object)  // NOLINT: items convert from their objects
        : identity_(identityOf(object.get())) {
        if (!object) {
            return;
        }
        if constexpr (std::is_convertible_v<T*, const KTBusinessObject*>) {
            businessObject_ = std::const_pointer_cast<KTBusinessObject>(
                std::static_pointer_cast<const KTBusinessObject>(object));
        }
        object_ = std::move(object);
    }

    template <typename T>
    std::shared_ptr<T> as() const {
        if (const auto* exact = std::any_cast<std::shared_ptr<T>>(&object_)) {
            return *exact;
        }
        if constexpr (std::is_convertible_v<T*, const KTBusinessObject*>) {
            return std::dynamic_pointer_cast<T>(businessObject_);
        } else {
            return nullptr;
        }
    }

    bool isRoot() const { return identity_ == nullptr; }
    const void* identity() const { return identity_; }
    bool operator==(const OutlineItem& other) const { return identity_ == other.identity_; }

  private:
    template <typename T>
    static const void* identityOf(T* object) {
        // The whole object's address, whichever of its classes it came as.
        if constexpr (std::is_polymorphic_v<T>) {
            return dynamic_cast<const void*>(object);
        } else {
            return object;
        }
    }

    const void* identity_ = nullptr;
    std::any object_;
    std::shared_ptr<KTBusinessObject> businessObject_;
};

template <>
struct std::hash<OutlineItem> {
    std::size_t operator()(const OutlineItem& item) const noexcept {
        return std::hash<const void*>()(item.identity());
    }
};
