#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace ombrel::ui {

// Everything the screenshot program can render: each entry makes a control, popup
// or screen filled with sample data. Each area adds its entries with a register
// function of its own, called by the program.
class ScreenshotRegistry {
  public:
    using Maker = std::function<std::unique_ptr<QWidget>()>;

    struct Entry {
        QString name;
        QString description;
        Maker make;
    };

    void add(QString name, QString description, Maker make);
    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* find(const QString& name) const;

  private:
    std::vector<Entry> entries_;
};

// The gallery of the shared controls, in every look and state, and of the theme.
void registerControlGallery(ScreenshotRegistry& registry);
// The screen base with every popup, the HUD and panels, the text fields, the tab view
// and the select list, with sample data.
void registerScreenGallery(ScreenshotRegistry& registry);
// The token contact picker with sample contacts.
void registerTokensGallery(ScreenshotRegistry& registry);
// The import hub and the scheduling form with sample members and choices.
void registerImportSchedulingGallery(ScreenshotRegistry& registry);

}  // namespace ombrel::ui
