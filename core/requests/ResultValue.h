#pragma once

#include "core/connection/requests/ResponseBase.h"
#include "core/requests/RecordName.h"

#include <memory>
#include <string>
#include <string_view>

// The base of the result values: what a two-way request's handler answers with.
// Results are plain carriers, made by their handler with std::make_shared, filled,
// and not changed once handed on. Callers tell them apart by class
// (std::dynamic_pointer_cast) or by the request identifier's type.
class ResultValue : public ResponseBase {
  public:
    std::string_view className() const { return className_; }

    // The result's text for the log: "<ClassName>" unless the class has its own. No
    // description shows a password digest, a session token, a security token or an
    // access token.
    virtual std::string description() const;

  protected:
    explicit ResultValue(std::string_view className) : className_(className) {}

  private:
    std::string_view className_;  // a literal of the record's declaration
};

// The name of a result class, fixed by its declaration.
template <RecordName Name>
class ResultRecord : public ResultValue {
  public:
    static constexpr std::string_view kClassName = Name.view();

  protected:
    ResultRecord() : ResultValue(kClassName) {}
};

// Declares a result class; its fields, and a description of its own where it has
// one, follow in braces:
//
//   OMBREL_RESULT(BooleanResult) {
//       std::string description() const override;
//       bool value = false;
//   };
#define OMBREL_RESULT(Name) struct Name final : ResultRecord<#Name>

// The text for a held business object whose class gives no log text of its own:
// "(null)" for none, else "<ClassName>". The object's own text, where its class has
// one, takes this one's place.
template <typename Object>
std::string describeHeldObject(const std::shared_ptr<Object>& object, std::string_view className) {
    return object ? "<" + std::string(className) + ">" : std::string("(null)");
}
