/*
 * Builds the palette from fixed components, with the role colours calling a base colour instead of
 * repeating its numbers. Several base colours hold equal or nearly equal values but are separate,
 * so a change to one leaves its twin as it was.
 */
#include "ViewController/Theme/ThemeColors.h"

// A role follows its base: this one and ombrelLinkColor both give 139, 163, 77 through
// ombrelGreenColor, and a new green reaches both.
QColor ombrelPrimaryActionButtonColor() {
    return ombrelGreenColor();
}
QColor ombrelSecondaryActionButtonColor() {
    return ombrelMediumGreyColor();
}
QColor ombrelDisabledButtonColor() {
    return ombrelMediumGreyColor();
}
QColor ombrelDefaultTextColor() {
    return ombrelDarkGreyColor();
}
QColor ombrelLightTextColor() {
    return ombrelMediumGreyColor();
}
QColor ombrelLinkColor() {
    return ombrelGreenColor();
}

// Equal to ombrelWhiteColor but not tied to it, so borders can change alone.
QColor ombrelBorderColor() {
    return QColor(255, 255, 255);
}
QColor ombrelLightGreyColor() {
    return QColor(204, 204, 204);
}
QColor ombrelVeryLightGreyColor() {
    return QColor(208, 208, 208);
}
QColor ombrelUltraLightGreyColor() {
    return QColor(241, 241, 241);
}
QColor ombrelDarkGreyColor() {
    return QColor(102, 102, 102);
}
QColor ombrelGreenColor() {
    return QColor(139, 163, 77);
}
QColor ombrelDisabledGreenColor() {
    return QColor(176, 189, 143);
}
QColor ombrelOrangeMessageColor() {
    return QColor(241, 176, 122);
}
QColor ombrelOrangeColor() {
    return QColor(250, 190, 4);
}
QColor ombrelDarkOrangeColor() {
    return QColor(222, 123, 39);
}
QColor ombrelWhiteColor() {
    return QColor(255, 255, 255);
}
QColor ombrelMediumGreyColor() {
    return QColor(153, 153, 153);
}
QColor ombrelPopupBackgroundColor() {
    return QColor(248, 249, 239);
}
// Differs from ombrelOrangeColor in blue alone, 2 against 4; the two are not interchangeable in an
// exact comparison.
QColor ombrelPopupBorderColor() {
    return QColor(250, 190, 2);
}
QColor ombrelBeigeColor() {
    return QColor(230, 232, 221);
}
QColor ombrelRedColor() {
    return QColor(154, 51, 52);
}
QColor ombrelYellowColor() {
    return QColor(253, 229, 155);
}
QColor ombrelNavigationBarColor() {
    return QColor(224, 224, 224);
}
QColor ombrelBrownColor() {
    return QColor(97, 75, 40);
}
// The same numbers as ombrelBeigeColor, held separately.
QColor ombrelHeaderSectionColor() {
    return QColor(230, 232, 221);
}
QColor ombrelReferralProgramButtonColor() {
    return QColor(136, 160, 74);
}
QColor ombrelNavBarTextColor() {
    return QColor(97, 75, 40);
}
QColor ombrelTabBarColor() {
    return QColor(223, 223, 223);
}
QColor ombrelFacebookColor() {
    return QColor(59, 89, 152);
}
// fromRgbF takes components from 0 to 1, not 0 to 255; the last one is the alpha, so what lies
// beneath shows through at 30 percent.
QColor ombrelFogColor() {
    return QColor::fromRgbF(0, 0, 0, 0.7f);
}
QColor ombrelOverlayBackgroundColor() {
    return QColor::fromRgbF(1, 1, 1, 0.5f);
}
QColor ombrelLightBrownColor() {
    return QColor(234, 230, 222);
}
