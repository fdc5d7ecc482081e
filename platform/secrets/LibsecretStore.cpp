/*
 * Reads, writes and removes secrets through libsecret's blocking password calls. Each of these
 * passes the same schema with the service and account as attributes, so the item that write()
 * stores is the one read() and remove() look up. libsecret reports a failure through a GError,
 * which a smart pointer takes over right after the call and fail() turns into the caller's Error.
 */
#include "platform/secrets/LibsecretStore.h"

#include <libsecret/secret.h>

#include <memory>

namespace platform::secrets {
namespace {

// The schema is static, so the returned pointer stays valid between calls. The entry with a null
// name ends the attribute list. With SECRET_SCHEMA_NONE the schema name takes part in the match,
// so changing it would hide items already stored.
const SecretSchema* credentialSchema() {
    static const SecretSchema schema = {"org.ombrel.Credential",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Secret Service values are wiped by secret_password_free, not g_free.
struct PasswordFree {
    void operator()(gchar* password) const { secret_password_free(password); }
};
using PasswordPtr = std::unique_ptr<gchar, PasswordFree>;

// Returns false in every case so that callers can write `return fail(...)`. `error` may be null;
// the fixed text then stands in for the message.
bool fail(Error* out, int code, const GError* error) {
    std::string description = error != nullptr && error->message != nullptr
                                  ? std::string(error->message)
                                  : std::string("The Secret Service refused the operation");
    setError(out, Error(kErrorDomain, code, std::move(description)));
    return false;
}

}  // namespace

LibsecretStore::LibsecretStore(std::string service) : service_(std::move(service)) {}

std::optional<std::string> LibsecretStore::read(std::string_view account, Error* error) {
    // libsecret takes C strings, and a string_view need not end in a zero byte.
    const std::string name(account);
    GError* raw = nullptr;
    PasswordPtr value(secret_password_lookup_sync(credentialSchema(), nullptr, &raw, "service",
                                                  service_.c_str(), "account", name.c_str(),
                                                  nullptr));
    GErrorPtr failure(raw);
    if (failure) {
        fail(error, failure->code, failure.get());
        return std::nullopt;
    }
    // No value and no GError means there is no such item, so the caller's `error` is left alone.
    if (!value) {
        return std::nullopt;
    }
    return std::string(value.get());
}

bool LibsecretStore::write(std::string_view account, std::string_view value, Error* error) {
    // The text is handed on as a C string, so a zero byte would cut it: the five bytes "ab\0cd"
    // would be stored as "ab".
    if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr) ||
        value.find('\0') != std::string_view::npos) {
        setError(error,
                 Error(kErrorDomain, SecretStoreError::NotText, "A secret must be UTF-8 text"));
        return false;
    }
    const std::string name(account);
    const std::string text(value);
    const std::string label = service_ + ": " + name;
    GError* raw = nullptr;
    gboolean stored = secret_password_store_sync(
        credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(), nullptr, &raw,
        "service", service_.c_str(), "account", name.c_str(), nullptr);
    GErrorPtr failure(raw);
    if (failure || !stored) {
        // `stored` can be false without a GError; the code is then Refused and the message is the
        // fixed text in fail().
        return fail(error, failure ? failure->code : static_cast<int>(SecretStoreError::Refused),
                    failure.get());
    }
    return true;
}

bool LibsecretStore::remove(std::string_view account, Error* error) {
    const std::string name(account);
    GError* raw = nullptr;
    gboolean removed =
        secret_password_clear_sync(credentialSchema(), nullptr, &raw, "service", service_.c_str(),
                                   "account", name.c_str(), nullptr);
    GErrorPtr failure(raw);
    if (failure) {
        return fail(error, failure->code, failure.get());
    }
    // False with no error set means there was nothing to remove.
    return removed != FALSE;
}

std::map<std::string, std::string> LibsecretStore::attributes(std::string_view account) const {
    return {{"service", service_}, {"account", std::string(account)}};
}

}  // namespace platform::secrets
