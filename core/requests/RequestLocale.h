#pragma once

#include <string>

// The locale and time zone that the log-in and account requests carry. Both are
// read from ICU at each call, so a request made after the user changed them carries
// the new values.
struct RequestLocale {
    // ICU's default locale identifier ("en_US").
    static std::string currentLocaleIdentifier();

    // The host's time-zone identifier ("Europe/Paris"); ICU's "Etc/Unknown" when the
    // host names none that ICU knows.
    static std::string systemTimeZoneName();
};
