/*
 * Entries stay in the order they were added, and their names are unique: each addition looks its
 * name up first and throws on a duplicate.
 */
#include "ViewController/Gallery/ScreenshotRegistry.h"

#include <stdexcept>

namespace ombrel::ui {

void ScreenshotRegistry::add(QString name, QString description, Maker make) {
    if (find(name) != nullptr) {
        throw std::logic_error("Two screenshots are named " + name.toStdString());
    }
    entries_.push_back(Entry{std::move(name), std::move(description), std::move(make)});
}

// The pointer leads into the vector's storage, so a later add may invalidate it.
const ScreenshotRegistry::Entry* ScreenshotRegistry::find(const QString& name) const {
    for (const Entry& entry : entries_) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace ombrel::ui
