/*
 * Holds the process's one current settings value, made with the defaults on first use and
 * overwritten in place.
 */
#include "ViewController/Shell/UiSettings.h"

namespace ombrel::ui {
namespace {

UiSettings& slot() {
    static UiSettings settings;
    return settings;
}

}  // namespace

const UiSettings& UiSettings::current() {
    return slot();
}

void UiSettings::setCurrent(const UiSettings& settings) {
    slot() = settings;
}

}  // namespace ombrel::ui
