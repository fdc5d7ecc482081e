#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// What a class declares about itself, written once per class since C++ has no
// run-time list of properties: its name, its base class and the names of the
// properties it declares itself (not those of its bases).
//
//   const KTClassInfo& Contact::classInfo() {
//       static const KTClassInfo info("Contact", &KTBusinessObject::classInfo(),
//                                     {"nickname", "status"});
//       return info;
//   }
class KTClassInfo {
  public:
    KTClassInfo(std::string name, const KTClassInfo* base,
                std::initializer_list<std::string_view> properties);

    const std::string& name() const { return name_; }
    const KTClassInfo* base() const { return base_; }
    const std::vector<std::string>& properties() const { return properties_; }

    bool isKindOf(const KTClassInfo& other) const;

  private:
    std::string name_;
    const KTClassInfo* base_;
    std::vector<std::string> properties_;
};

// An object that can name its class.
class KTReflectable {
  public:
    virtual ~KTReflectable() = default;
    virtual const KTClassInfo& objectClassInfo() const = 0;
};

// The property names an object's classes declare.
class KTReflection {
  public:
    // The names declared by the object's own class.
    static std::vector<std::string> allKeys(const KTReflectable& object);

    // The names declared by the object's class and each of its bases in turn, up to
    // but not including `base` (or to the root when `base` is not among them).
    static std::vector<std::string> allKeysWithBaseClass(const KTReflectable& object,
                                                         const KTClassInfo& base);

    // Appends the names that `info` declares itself.
    static void addKeysOfClass(const KTClassInfo& info, std::vector<std::string>& keys);
};
