#pragma once

#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// One phone number of a profile. Its fields are read by the handlers on their
// queues while the main thread may change them, so each is read and written under
// the phone's lock. Identifier: the business-object default.
class Phone : public KTBusinessObject {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    static std::shared_ptr<Phone> fromProtocolPhone(const OMPhone& phone);

    std::string rawPhoneNumber() const { return read(rawPhoneNumber_); }
    void setRawPhoneNumber(std::string value) {
        write("rawPhoneNumber", rawPhoneNumber_, std::move(value));
    }
    std::string e164PhoneNumber() const { return read(e164PhoneNumber_); }
    void setE164PhoneNumber(std::string value) {
        write("e164PhoneNumber", e164PhoneNumber_, std::move(value));
    }
    bool validated() const { return read(validated_); }
    void setValidated(bool value) { write("validated", validated_, value); }
    bool validable() const { return read(validable_); }
    void setValidable(bool value) { write("validable", validable_, value); }
    bool isDefault() const { return read(isDefault_); }
    void setIsDefault(bool value) { write("isDefault", isDefault_, value); }

    // Marks the number as confirmed by its SMS code; reports "validated".
    void validate();
    // Changes the flag, and reports "isDefault", only when the value differs.
    void setAsDefault(bool isDefault);

  private:
    template <typename T>
    T read(const T& field) const {
        std::lock_guard lock(mutex_);
        return field;
    }
    template <typename T>
    void write(std::string_view name, T& field, T value) {
        std::any oldValue;
        {
            std::lock_guard lock(mutex_);
            oldValue = field;
            field = std::move(value);
        }
        propertyDidChange(name, std::move(oldValue));
    }

    mutable std::mutex mutex_;  // guards the five fields
    std::string rawPhoneNumber_;
    std::string e164PhoneNumber_;
    bool validated_ = false;
    bool validable_ = false;
    bool isDefault_ = false;
};
