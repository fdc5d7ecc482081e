#include "core/requests/RequestLocale.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

std::string RequestLocale::currentLocaleIdentifier() {
    return icu::Locale::getDefault().getName();
}

std::string RequestLocale::systemTimeZoneName() {
    // Detected afresh each time, not ICU's default zone, which is fixed at its first use.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString identifier;
    zone->getID(identifier);
    std::string name;
    identifier.toUTF8String(name);
    return name;
}
