#pragma once

#include <QColor>

// The palette of every screen, by name. Each call makes a new colour; the role
// colours at the top call the colour they stand for, so changing a base colour
// changes its roles with it. Components are integers over 255, alpha 1 unless said.

QColor ombrelPrimaryActionButtonColor();    // ombrelGreenColor
QColor ombrelSecondaryActionButtonColor();  // ombrelMediumGreyColor
QColor ombrelDisabledButtonColor();         // ombrelMediumGreyColor
QColor ombrelDefaultTextColor();            // ombrelDarkGreyColor
QColor ombrelLightTextColor();              // ombrelMediumGreyColor
QColor ombrelLinkColor();                   // ombrelGreenColor

QColor ombrelBorderColor();
QColor ombrelLightGreyColor();
QColor ombrelVeryLightGreyColor();
QColor ombrelUltraLightGreyColor();
QColor ombrelDarkGreyColor();
QColor ombrelGreenColor();
QColor ombrelDisabledGreenColor();
QColor ombrelOrangeMessageColor();
QColor ombrelOrangeColor();
QColor ombrelDarkOrangeColor();
QColor ombrelWhiteColor();
QColor ombrelMediumGreyColor();
QColor ombrelPopupBackgroundColor();
QColor ombrelPopupBorderColor();
QColor ombrelBeigeColor();
QColor ombrelRedColor();
QColor ombrelYellowColor();
QColor ombrelNavigationBarColor();
QColor ombrelBrownColor();
QColor ombrelHeaderSectionColor();
QColor ombrelReferralProgramButtonColor();
QColor ombrelNavBarTextColor();
QColor ombrelTabBarColor();
QColor ombrelFacebookColor();
QColor ombrelFogColor();                // black, alpha 0.7
QColor ombrelOverlayBackgroundColor();  // white, alpha 0.5
QColor ombrelLightBrownColor();
