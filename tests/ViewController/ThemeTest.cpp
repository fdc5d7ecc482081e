/*
 * Compares the theme's colours, fonts and ready-made looks with values written down here. Colours
 * are read through function pointers in a table, and fonts are judged by the face Qt really
 * resolves. The looks are applied to real widgets, whose state is then read back. Most of those
 * cases turn on whether a view has a layer, which NSViewColor gains when a corner radius is set,
 * even one of 0: borders and radii are applied only where a layer exists.
 */
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "tests/ViewController/support/UiTest.h"

#include <QFontInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

// Adds nothing to UiTest, but gives these tests their own suite name and the captured log.
class ThemeTest : public UiTest {};

struct PaletteEntry {
    const char* name;
    // A pointer to the colour function, so the colour is made when the test runs and not when the
    // table is built.
    QColor (*colour)();
    int red;
    int green;
    int blue;
    double alpha;
};

TEST_F(ThemeTest, PaletteHasThe33ColoursOfTheTable) {
    const std::vector<PaletteEntry> table{
        {"PrimaryActionButton", ombrelPrimaryActionButtonColor, 139, 163, 77, 1},
        {"SecondaryActionButton", ombrelSecondaryActionButtonColor, 153, 153, 153, 1},
        {"DisabledButton", ombrelDisabledButtonColor, 153, 153, 153, 1},
        {"DefaultText", ombrelDefaultTextColor, 102, 102, 102, 1},
        {"LightText", ombrelLightTextColor, 153, 153, 153, 1},
        {"Link", ombrelLinkColor, 139, 163, 77, 1},
        {"Border", ombrelBorderColor, 255, 255, 255, 1},
        {"LightGrey", ombrelLightGreyColor, 204, 204, 204, 1},
        {"VeryLightGrey", ombrelVeryLightGreyColor, 208, 208, 208, 1},
        {"UltraLightGrey", ombrelUltraLightGreyColor, 241, 241, 241, 1},
        {"DarkGrey", ombrelDarkGreyColor, 102, 102, 102, 1},
        {"Green", ombrelGreenColor, 139, 163, 77, 1},
        {"DisabledGreen", ombrelDisabledGreenColor, 176, 189, 143, 1},
        {"OrangeMessage", ombrelOrangeMessageColor, 241, 176, 122, 1},
        {"Orange", ombrelOrangeColor, 250, 190, 4, 1},
        {"DarkOrange", ombrelDarkOrangeColor, 222, 123, 39, 1},
        {"White", ombrelWhiteColor, 255, 255, 255, 1},
        {"MediumGrey", ombrelMediumGreyColor, 153, 153, 153, 1},
        {"PopupBackground", ombrelPopupBackgroundColor, 248, 249, 239, 1},
        {"PopupBorder", ombrelPopupBorderColor, 250, 190, 2, 1},
        {"Beige", ombrelBeigeColor, 230, 232, 221, 1},
        {"Red", ombrelRedColor, 154, 51, 52, 1},
        {"Yellow", ombrelYellowColor, 253, 229, 155, 1},
        {"NavigationBar", ombrelNavigationBarColor, 224, 224, 224, 1},
        {"Brown", ombrelBrownColor, 97, 75, 40, 1},
        {"HeaderSection", ombrelHeaderSectionColor, 230, 232, 221, 1},
        {"ReferralProgramButton", ombrelReferralProgramButtonColor, 136, 160, 74, 1},
        {"NavBarText", ombrelNavBarTextColor, 97, 75, 40, 1},
        {"TabBar", ombrelTabBarColor, 223, 223, 223, 1},
        {"Facebook", ombrelFacebookColor, 59, 89, 152, 1},
        {"Fog", ombrelFogColor, 0, 0, 0, 0.7},
        {"OverlayBackground", ombrelOverlayBackgroundColor, 255, 255, 255, 0.5},
        {"LightBrown", ombrelLightBrownColor, 234, 230, 222, 1},
    };
    // Notices a row dropped from or added to the table; a new palette colour needs a row here and
    // a new count.
    ASSERT_EQ(table.size(), 33u);
    for (const PaletteEntry& entry : table) {
        QColor colour = entry.colour();
        EXPECT_EQ(colour.red(), entry.red) << entry.name;
        EXPECT_EQ(colour.green(), entry.green) << entry.name;
        EXPECT_EQ(colour.blue(), entry.blue) << entry.name;
        // QColor stores its channels as 16-bit integers, so an alpha such as 0.7 comes back
        // slightly off and needs a tolerance.
        EXPECT_NEAR(colour.alphaF(), entry.alpha, 1e-3) << entry.name;
    }
    // These names must keep sharing a colour, while the two oranges must stay apart although they
    // differ in blue alone, 4 against 2.
    EXPECT_EQ(ombrelDefaultTextColor(), ombrelDarkGreyColor());
    EXPECT_EQ(ombrelBrownColor(), ombrelNavBarTextColor());
    EXPECT_EQ(ombrelBeigeColor(), ombrelHeaderSectionColor());
    EXPECT_NE(ombrelOrangeColor(), ombrelPopupBorderColor());
}

TEST_F(ThemeTest, FontsResolveToLatoAtTheirWeightAndPixelSize) {
    struct Face {
        QFont (*make)(double);
        int weight;
    };
    const std::vector<Face> faces{{Theme::defaultFontOfSize, QFont::Normal},
                                  {Theme::boldDefaultFontOfSize, QFont::Bold},
                                  {Theme::lightDefaultFontOfSize, QFont::Light},
                                  {Theme::familyFontOfSize, QFont::Normal}};
    for (const Face& face : faces) {
        for (int size : {13, 14, 17, 20}) {
            // QFontInfo describes the font really used, whereas QFont merely repeats the request.
            // If Lato were missing, the family found here would be that of a substitute.
            QFontInfo resolved(face.make(size));
            EXPECT_EQ(resolved.family().toStdString(), "Lato") << size;
            EXPECT_EQ(resolved.pixelSize(), size);
            EXPECT_EQ(resolved.weight(), face.weight) << size;
        }
    }
    // The versions without a size stand for 17.
    EXPECT_EQ(Theme::defaultFont(), Theme::defaultFontOfSize(17));
    EXPECT_EQ(Theme::boldDefaultFont(), Theme::boldDefaultFontOfSize(17));
    EXPECT_FALSE(log().contains("is missing")) << "every face is installed here";
}

TEST_F(ThemeTest, TextFieldLookSetsFontAndColourAndLeavesAPlainFieldItsFrame) {
    QLineEdit plain;
    Theme::applyDefaultThemeForTextField(plain);
    EXPECT_EQ(plain.font(), Theme::defaultFontOfSize(13));
    EXPECT_EQ(plain.palette().color(QPalette::Text), ombrelDarkGreyColor());
    EXPECT_TRUE(plain.hasFrame()) << "a field without a layer keeps its border";

    NSViewColor holder;
    // A radius of 0 changes nothing to the eye but gives the view its layer, and the field inside
    // then counts as having one and loses its frame.
    holder.setCornerRadius(0);
    auto* inner = new QLineEdit(&holder);
    Theme::applyDefaultThemeForTextField(*inner);
    EXPECT_FALSE(inner->hasFrame()) << "inside a layer-backed view the field has a layer";
}

TEST_F(ThemeTest, LooksSetBorderAndRadiusOnlyOnViewsWithALayer) {
    NSViewColor plain;
    Theme::applyDefaultThemeForBorderedView(plain);
    // Applying a look does not create a layer: the view stays as it was, with no border.
    EXPECT_FALSE(plain.isLayerBacked());
    EXPECT_EQ(plain.borderWidth(), 0);

    NSViewColor backed;
    backed.setCornerRadius(0);
    Theme::applyDefaultThemeForBorderedView(backed);
    EXPECT_EQ(backed.borderWidth(), 2);
    EXPECT_EQ(backed.borderColor(), ombrelBorderColor());
    EXPECT_EQ(backed.cornerRadius(), 4);
    // Applied to the same view on purpose: the second look has to undo the border of the first,
    // taking the width from 2 to 0 and the colour to fully transparent.
    Theme::applyDefaultThemeForRectButton(backed);
    EXPECT_EQ(backed.borderWidth(), 0);
    EXPECT_EQ(backed.borderColor().alpha(), 0);

    TestWindow window;
    auto* link = new NSButtonColor(QRect(10, 10, 120, 30), &window);
    Theme::applyDefaultThemeForLinkButton(*link);
    EXPECT_EQ(link->font(), Theme::boldDefaultFontOfSize(17));
    EXPECT_EQ(link->cornerRadius(), 4);
}

}  // namespace
