#include "ViewController/Theme/Theme.h"

#include "ViewController/Controls/LayerBacked.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Theme/ThemeColors.h"
#include "platform/log/Log.h"

#include <QFontInfo>
#include <QLineEdit>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kLookCornerRadius = 4;
constexpr double kBorderedViewWidth = 2;

const char* faceName(QFont::Weight weight) {
    switch (weight) {
        case QFont::Bold:
            return "Lato-Bold";
        case QFont::Light:
            return "Lato-Light";
        default:
            return "Lato-Regular";
    }
}

// Tells once per face when fontconfig has no Lato of that weight; the text is then
// set in the face fontconfig chose instead, and the screens keep working.
void checkFaceOnce(const QFont& font, QFont::Weight weight) {
    static QSet<int> checked;
    if (checked.contains(weight)) {
        return;
    }
    checked.insert(weight);
    QFontInfo resolved(font);
    if (resolved.family() != QLatin1String("Lato") || resolved.weight() != weight) {
        platform::log::warning("Theme", std::string("The font face ") + faceName(weight) +
                                            " is missing; using " +
                                            resolved.family().toStdString() + " weight " +
                                            std::to_string(resolved.weight()) + " instead");
    }
}

QFont lato(QFont::Weight weight, double size) {
    QFont font(QStringLiteral("Lato"));
    font.setWeight(weight);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    checkFaceOnce(font, weight);
    return font;
}

// Only a view with a layer (its own, or as the child of a layer-backed view) takes a
// border and a corner radius; the looks never give a view a layer.
void setLayerLook(QWidget& view, double borderWidth, const QColor& borderColor) {
    auto* layer = dynamic_cast<LayerBacked*>(&view);
    if (layer != nullptr && LayerBacked::hasLayer(&view)) {
        layer->setBorder(borderWidth, borderColor);
        layer->setCornerRadius(kLookCornerRadius);
    }
}

void setControlFont(QWidget& control, const QFont& font) {
    if (auto* button = dynamic_cast<NSButtonColor*>(&control)) {
        button->setFont(font);
    } else {
        control.setFont(font);
    }
}

}  // namespace

QFont Theme::defaultFont() {
    return defaultFontOfSize(kDefaultSize);
}

QFont Theme::boldDefaultFont() {
    return boldDefaultFontOfSize(kDefaultSize);
}

QFont Theme::defaultFontOfSize(double size) {
    return lato(QFont::Normal, size);
}

QFont Theme::boldDefaultFontOfSize(double size) {
    return lato(QFont::Bold, size);
}

QFont Theme::lightDefaultFontOfSize(double size) {
    return lato(QFont::Light, size);
}

QFont Theme::familyFontOfSize(double size) {
    return lato(QFont::Normal, size);
}

void Theme::applyDefaultThemeForRectButton(QWidget& view) {
    setLayerLook(view, 0, Qt::transparent);
}

void Theme::applyDefaultThemeForBorderedView(QWidget& view) {
    setLayerLook(view, kBorderedViewWidth, ombrelBorderColor());
}

void Theme::applyDefaultThemeForLinkButton(QWidget& control) {
    setControlFont(control, boldDefaultFontOfSize(kDefaultSize));
    setLayerLook(control, 0, Qt::transparent);
}

void Theme::applyDefaultThemeForTextField(QWidget& textField) {
    textField.setFont(defaultFontOfSize(kTextFieldSize));
    QPalette palette = textField.palette();
    palette.setColor(QPalette::Text, ombrelDarkGreyColor());
    palette.setColor(QPalette::WindowText, ombrelDarkGreyColor());
    textField.setPalette(palette);
    // A text field inside a layer-backed view has a layer of its own: its clear,
    // zero-width border leaves it without a frame.
    if (auto* edit = qobject_cast<QLineEdit*>(&textField); edit && LayerBacked::hasLayer(edit)) {
        edit->setFrame(false);
    }
}
