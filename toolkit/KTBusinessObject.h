#pragma once

#include "toolkit/KTBusinessObjectUpdateDelegate.h"
#include "toolkit/KTDelegateArray.h"
#include "toolkit/KTIdentifying.h"
#include "toolkit/KTReflection.h"

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The base of the client's business objects (conferences and their participants,
// contacts, profiles, groups, meetings...). Each has an identifier and tells its
// update delegates, on the main thread, when an observed property changes: one
// call per change, or one call for a batch between beginUpdate and commitUpdate.
//
// A subclass declares each property once, in a list that KT_BUSINESS_OBJECT turns
// into the field, its getter and setter, and the class's KTClassInfo entry:
//
//   #define CONTACT_PROPERTIES(X) X(std::string, nickname, Nickname) X(int, status, Status)
//   class Contact : public KTBusinessObject {
//       KT_BUSINESS_OBJECT(Contact, KTBusinessObject, CONTACT_PROPERTIES)
//       ...
//   };
//
// gives nickname() and setNickname(value), status() and setStatus(value). A type
// with a comma in it goes through an alias. A setter written by hand changes its
// field through setProperty, which is what counts as a change.
//
// Observed are the properties that the class and its bases below KTBusinessObject
// declare, less excludedKeyPathForUpdate(). Every setter call counts, also one that
// stores an equal value; a field changed without its setter does not.
//
// Threads: the model is changed on the main thread, where screens read it. A
// handler that learns of a change posts it to the main queue; an object that
// nobody observes yet (no update delegate: one a handler is building from a server
// message) may be filled on the thread that builds it, before it is handed over.
// Debug builds check the rule: a setter called off the main thread on an object
// that has delegates throws std::logic_error. Delegates may be added and removed
// on any thread.
//
// Business objects are always owned by std::shared_ptr: queued notifications keep
// the object alive until they have run and hold each delegate weakly (a delegate
// that has gone is skipped).
class KTBusinessObject : public KTIdentifying,
                         public KTReflectable,
                         public std::enable_shared_from_this<KTBusinessObject> {
  public:
    KTBusinessObject() = default;
    ~KTBusinessObject() override = default;
    KTBusinessObject(const KTBusinessObject&) = delete;
    KTBusinessObject& operator=(const KTBusinessObject&) = delete;

    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    // The identifier; an object without one gets the next number of the process-wide
    // counter on the first call and keeps it.
    KTIdentifierValue identifier() override;
    void setIdentifier(KTIdentifierValue identifier);

    // Names whose changes concern no screen: held services and repositories,
    // identifiers, server addresses. A subclass returns its base's list with its own
    // names added. Asked once, at the first change, so the answer must not depend on
    // the object's state.
    virtual std::vector<std::string> excludedKeyPathForUpdate() const { return {}; }

    // Batches do not nest: a second beginUpdate changes nothing and the first commit
    // ends the batch.
    void beginUpdate();
    // Ends the batch and tells each delegate once, whether or not anything changed.
    void commitUpdate();
    // Ends the batch without telling anybody.
    void commitSilentUpdate();
    bool isInTransaction() const { return inTransaction_.load(); }

    // Tells the delegates at once, batch or not, that `name` changed, with no old
    // value; the name need not be a property ("switch", "networkError").
    void notifyUpdateOnProperty(const std::string& name);

    // A delegate is added once; a gone one is not added.
    void addDelegate(const std::weak_ptr<KTBusinessObjectUpdateDelegate>& delegate);
    void removeDelegate(const KTBusinessObjectUpdateDelegate* delegate);
    std::vector<std::weak_ptr<KTBusinessObjectUpdateDelegate>> delegates() const;
    // Replaces the whole list; an empty list removes every delegate, caches included.
    void setDelegates(const std::vector<std::weak_ptr<KTBusinessObjectUpdateDelegate>>& delegates);

    // For log lines: the class and the identifier. Subclasses that add to it never
    // show a token, password or digest.
    virtual std::string description();

  protected:
    // Stores `value` in `field` and reports the change of `name` when it is observed.
    template <typename T, typename U>
    void setProperty(std::string_view name, T& field, U&& value) {
#ifndef NDEBUG
        checkChangeIsOnTheMainThread(name);
#endif
        std::any oldValue(field);
        field = std::forward<U>(value);
        reportChange(name, std::move(oldValue));
    }

    // Reports a change made by a setter that stores its field itself.
    void propertyDidChange(std::string_view name, std::any oldValue);

  private:
    // Throws std::logic_error when an observed object is changed off the main thread.
    void checkChangeIsOnTheMainThread(std::string_view name);
    void reportChange(std::string_view name, std::any oldValue);
    bool isObserved(std::string_view name) const;
    void queueForEachDelegate(
        const std::function<void(KTBusinessObjectUpdateDelegate&,
                                 const std::shared_ptr<KTBusinessObject>&)>& call);

    mutable std::mutex identifierMutex_;
    KTIdentifierValue identifier_;

    mutable std::mutex delegatesMutex_;
    KTDelegateArray<KTBusinessObjectUpdateDelegate> delegates_;

    std::atomic<bool> inTransaction_{false};

    mutable std::once_flag observedOnce_;
    mutable std::vector<std::string> observed_;
};

// Text form of an identifier for log lines: a number, a text, or "(none)".
std::string describeIdentifier(const KTIdentifierValue& identifier);

// One property of a KT_BUSINESS_OBJECT list: X(type, name, Name).
#define KT_PROPERTY_NAME(Type, name, Name) #name,
#define KT_PROPERTY_FIELD(Type, name, Name) Type name##_{};
#define KT_PROPERTY_ACCESSORS(Type, name, Name)        \
    const Type& name() const {                         \
        return name##_;                                \
    }                                                  \
    void set##Name(Type value) {                       \
        setProperty(#name, name##_, std::move(value)); \
    }

// Declares the class info of `Class` (derived from `Base`) and, for each property
// of the list `PROPERTIES`, its field, getter and setter. Leaves the class's
// access at public.
#define KT_BUSINESS_OBJECT(Class, Base, PROPERTIES)                                                \
  public:                                                                                          \
    static const KTClassInfo& classInfo() {                                                        \
        static const KTClassInfo info(#Class, &Base::classInfo(), {PROPERTIES(KT_PROPERTY_NAME)}); \
        return info;                                                                               \
    }                                                                                              \
    const KTClassInfo& objectClassInfo() const override {                                          \
        return classInfo();                                                                        \
    }                                                                                              \
    PROPERTIES(KT_PROPERTY_ACCESSORS)                                                              \
                                                                                                   \
  private:                                                                                         \
    PROPERTIES(KT_PROPERTY_FIELD)                                                                  \
                                                                                                   \
  public:
