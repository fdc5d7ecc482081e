#pragma once

#include <QString>

// The texts behind the localized keys of the screens. There is one table, English;
// a key it does not hold shows as the key itself. Each screen adds its keys to the
// table in LocalizedStrings.cpp.
namespace ombrel::ui {

QString localizedString(const QString& key);

}  // namespace ombrel::ui
