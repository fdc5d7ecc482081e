#pragma once

#include <QFont>

class QWidget;

// The type family and ready-made looks of every screen. Sizes are pixel sizes. The
// faces "Lato-Regular", "Lato-Bold" and "Lato-Light" are the family "Lato" at the
// weights 400, 700 and 300, found through fontconfig; a face that is missing is
// logged once and the nearest face fontconfig offers stands in.
class Theme {
  public:
    static constexpr double kDefaultSize = 17;
    static constexpr double kTextFieldSize = 13;

    static QFont defaultFont();
    static QFont boldDefaultFont();
    static QFont defaultFontOfSize(double size);
    static QFont boldDefaultFontOfSize(double size);
    static QFont lightDefaultFontOfSize(double size);
    // The family "Lato" itself, which the buttons ask for.
    static QFont familyFontOfSize(double size);

    // The four looks set border and corner radius only on a view that has a layer
    // (LayerBacked): a plain widget gets its font and text colour alone.
    // Border clear, width 0, corner radius 4.
    static void applyDefaultThemeForRectButton(QWidget& view);
    // Border width 2 in ombrelBorderColor, corner radius 4.
    static void applyDefaultThemeForBorderedView(QWidget& view);
    // "Lato-Bold" 17; border clear, width 0, corner radius 4.
    static void applyDefaultThemeForLinkButton(QWidget& control);
    // "Lato-Regular" 13; border clear, width 0, corner radius 4; text ombrelDarkGreyColor.
    static void applyDefaultThemeForTextField(QWidget& textField);
};
