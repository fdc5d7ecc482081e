#pragma once

#include "core/connection/requests/OneWayRequest.h"
#include "core/connection/requests/RequestBase.h"
#include "core/requests/RecordName.h"

#include <string>
#include <string_view>
#include <type_traits>

// Whether a request's handler answers with a result value (two-way) or only with
// success or an error (one-way). The executor has one entry for each kind.
enum class RequestKind { TwoWay, OneWay };

// The shape shared by every request value: its class name, its kind, whether a
// handler exists for it, and for a two-way request the class of the result it is
// answered with, all fixed by the declaration. The class name gives the request's
// type ("LoginRequest" gives "Login") and its handler's name ("LoginHandler"); the
// result class (Answer, void for a one-way request) is the one its handler answers
// with and the screens' typed handlers take, each checked when it compiles.
// Records are plain: public fields, filled by their maker and read by their
// handler; nothing checks or converts them.
//
// A request serves one dispatch, so it is held by std::shared_ptr and never copied:
// a copy would share the identifier, and cancelling one would cancel both.
template <RecordName Name, RequestKind Kind, bool HasHandler = true, typename AnswerClass = void>
class RequestRecord
    : public std::conditional_t<Kind == RequestKind::TwoWay, RequestBase, OneWayRequest> {
    using Base = std::conditional_t<Kind == RequestKind::TwoWay, RequestBase, OneWayRequest>;
    static_assert(Kind == RequestKind::TwoWay || std::is_void_v<AnswerClass>,
                  "a one-way request is answered with success alone, never a result");

  public:
    static constexpr std::string_view kClassName = Name.view();
    static constexpr RequestKind kKind = Kind;
    static constexpr bool kHasHandler = HasHandler;
    using Answer = AnswerClass;

    RequestRecord(const RequestRecord&) = delete;
    RequestRecord& operator=(const RequestRecord&) = delete;

  protected:
    RequestRecord() : Base(std::string(kClassName)) {}
};

// Declares a request class; the fields follow in braces:
//
//   OMBREL_REQUEST(CheckMailAvailabilityRequest, TwoWay, BooleanResult) {
//       std::string mail;
//   };
//   OMBREL_REQUEST(ResetPasswordRequest, OneWay) {
//       std::string mail;
//   };
//
// Kind is TwoWay, followed by the result class (declared or forward-declared), or
// OneWay. The class name is the contract with the handler factory and the screens;
// its type, handler name and log text are derived from it, never written out. Every
// class is also listed in the catalog (RequestCatalog.cpp).
#define OMBREL_REQUEST(Name, Kind, ...) \
    struct Name final : RequestRecord<#Name, RequestKind::Kind, true __VA_OPT__(, __VA_ARGS__)>

// A request that no handler runs: it keeps its place in the vocabulary, but no path
// of the client makes it, and a dispatch of it fails for want of a handler.
#define OMBREL_REQUEST_WITHOUT_HANDLER(Name, Kind, ...) \
    struct Name final : RequestRecord<#Name, RequestKind::Kind, false __VA_OPT__(, __VA_ARGS__)>

// The log text of any request: its class name and identifier number. No field is
// shown, so no password digest, session token, security token or access token that
// a request carries can reach the log through it.
std::string describeRequest(const KTBaseRequest& request);
