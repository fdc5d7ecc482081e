/*
 * Builds pages of sample controls and hands the functions that build them, each with a name and a
 * description, to the screenshot registry. A page function makes a GalleryPage of fixed size,
 * places widgets on it by absolute coordinates, brings them into the state to be shown and returns
 * the page as a unique_ptr. The widgets are raw pointers owned by their Qt parents, so they are
 * deleted with the page. States that would need a mouse, such as hovering or pressing, come from
 * events sent by hand or from direct calls. Data sources for tables and outlines are held through
 * shared pointers, because the lists go on using them after the page function has returned.
 */
#include "ViewController/Controls/CustomActivityIndicator.h"
#include "ViewController/Controls/CustomBadge.h"
#include "ViewController/Controls/CustomButtonCells.h"
#include "ViewController/Controls/LevelMeter.h"
#include "ViewController/Controls/MyBox.h"
#include "ViewController/Controls/MyClipView.h"
#include "ViewController/Controls/MyImageView.h"
#include "ViewController/Controls/MyOutlineView.h"
#include "ViewController/Controls/MyTableView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Controls/TableView.h"
#include "ViewController/Gallery/GalleryPage.h"
#include "ViewController/Gallery/SampleLists.h"
#include "ViewController/Gallery/ScreenshotRegistry.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <utility>
#include <vector>

namespace ombrel::ui {
namespace {

// Sends an enter event straight to the widget, so it takes its hovered look with no real mouse
// over it. The position is the widget's centre, (80, 16) for a button of 160 by 32, given in
// widget, window and screen coordinates as QEnterEvent wants them. The widget must therefore have
// its size and parent already. sendEvent delivers before it returns, which is why the event can
// live on the stack.
void hover(QWidget& widget) {
    QPointF inside(widget.width() / 2.0, widget.height() / 2.0);
    QEnterEvent enter(inside, widget.mapTo(widget.window(), inside), widget.mapToGlobal(inside));
    QCoreApplication::sendEvent(&widget, &enter);
}

std::unique_ptr<QWidget> palettePage() {
    auto page = std::make_unique<GalleryPage>(720, 520);
    page->heading("Palette", 16, 12);
    // Each entry pairs a caption with a pointer to a colour function, so the loop below asks for
    // the colour itself. The description in registerControlGallery states how many entries there
    // are and has to change with this list.
    const std::vector<std::pair<QString, QColor (*)()>> colours{
        {"PrimaryActionButton", ombrelPrimaryActionButtonColor},
        {"SecondaryActionButton", ombrelSecondaryActionButtonColor},
        {"DisabledButton", ombrelDisabledButtonColor},
        {"DefaultText", ombrelDefaultTextColor},
        {"LightText", ombrelLightTextColor},
        {"Link", ombrelLinkColor},
        {"Border", ombrelBorderColor},
        {"LightGrey", ombrelLightGreyColor},
        {"VeryLightGrey", ombrelVeryLightGreyColor},
        {"UltraLightGrey", ombrelUltraLightGreyColor},
        {"DarkGrey", ombrelDarkGreyColor},
        {"Green", ombrelGreenColor},
        {"DisabledGreen", ombrelDisabledGreenColor},
        {"OrangeMessage", ombrelOrangeMessageColor},
        {"Orange", ombrelOrangeColor},
        {"DarkOrange", ombrelDarkOrangeColor},
        {"White", ombrelWhiteColor},
        {"MediumGrey", ombrelMediumGreyColor},
        {"PopupBackground", ombrelPopupBackgroundColor},
        {"PopupBorder", ombrelPopupBorderColor},
        {"Beige", ombrelBeigeColor},
        {"Red", ombrelRedColor},
        {"Yellow", ombrelYellowColor},
        {"NavigationBar", ombrelNavigationBarColor},
        {"Brown", ombrelBrownColor},
        {"HeaderSection", ombrelHeaderSectionColor},
        {"ReferralProgramButton", ombrelReferralProgramButtonColor},
        {"NavBarText", ombrelNavBarTextColor},
        {"TabBar", ombrelTabBarColor},
        {"Facebook", ombrelFacebookColor},
        {"Fog", ombrelFogColor},
        {"OverlayBackground", ombrelOverlayBackgroundColor},
        {"LightBrown", ombrelLightBrownColor},
    };
    // A chequered ground under each swatch shows the translucent ones for what they are.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // Three columns, filled row by row: index 4 gives column 1 and row 1, so x = 16 + 232 =
        // 248 and y = 44 + 42 = 86. The 33 entries make 11 rows, the last at y = 464, which still
        // fits the page height of 520.
        int column = static_cast<int>(i % 3);
        int row = static_cast<int>(i / 3);
        int x = 16 + column * 232;
        int y = 44 + row * 42;
        auto* ground = new NSViewColor(QRect(x, y, 36, 30), page.get());
        ground->changeColor(ombrelLightGreyColor());
        // The swatch is a child of its ground, so its coordinates start again at 0, 0 and it
        // covers the ground exactly.
        auto* swatch = new NSViewColor(QRect(0, 0, 36, 30), ground);
        swatch->changeColor(colours[i].second());
        swatch->setBorder(1, ombrelVeryLightGreyColor());
        QColor colour = colours[i].second();
        page->caption(colours[i].first, x + 44, y, 180);
        // Red, green and blue appear as 0 to 255 but alpha as a fraction with two decimals: an
        // alpha of 128 reads 0.50.
        page->caption(QString("%1, %2, %3  a %4")
                          .arg(colour.red())
                          .arg(colour.green())
                          .arg(colour.blue())
                          .arg(colour.alphaF(), 0, 'f', 2),
                      x + 44, y + 14, 180);
    }
    return page;
}

std::unique_ptr<QWidget> fontsPage() {
    auto page = std::make_unique<GalleryPage>(640, 420);
    page->heading("Theme fonts", 16, 12);
    int y = 44;
    for (double size : {13.0, 14.0, 17.0, 20.0}) {
        const std::vector<std::pair<QString, QFont>> faces{
            {"Lato-Regular", Theme::defaultFontOfSize(size)},
            {"Lato-Bold", Theme::boldDefaultFontOfSize(size)},
            {"Lato-Light", Theme::lightDefaultFontOfSize(size)},
        };
        // Three samples of width 200, 205 apart, start at 16, 221 and 426 and so end at 626,
        // inside the page width of 640. A fourth face would not fit.
        int x = 16;
        for (const auto& [name, font] : faces) {
            auto* sample = new QLabel(QString("%1 %2").arg(name).arg(size), page.get());
            sample->setFont(font);
            QPalette palette = sample->palette();
            palette.setColor(QPalette::WindowText, ombrelDefaultTextColor());
            sample->setPalette(palette);
            sample->setGeometry(x, y, 200, static_cast<int>(size) + 12);
            x += 205;
        }
        // The row step grows with the font size. y runs through 44, 87, 131 and 178 and leaves the
        // loop at 228, from which the samples below take their position.
        y += static_cast<int>(size) + 30;
    }
    auto* field = new QLineEdit("Text field look", page.get());
    Theme::applyDefaultThemeForTextField(*field);
    field->setGeometry(16, y + 10, 220, 26);
    page->caption("applyDefaultThemeForTextField", 16, y + 40, 240);
    auto* bordered = new NSViewColor(QRect(300, y + 4, 140, 40), page.get());
    bordered->changeColor(ombrelBeigeColor());
    bordered->setCornerRadius(0);
    Theme::applyDefaultThemeForBorderedView(*bordered);
    page->caption("BorderedView (white border)", 300, y + 48, 240);
    auto* link = new NSButtonColor(QRect(460, y + 8, 150, 32), page.get());
    link->setStringValue("Link button");
    link->clearBackground();
    Theme::applyDefaultThemeForLinkButton(*link);
    page->caption("LinkButton", 460, y + 48);
    return page;
}

std::unique_ptr<QWidget> buttonsPage() {
    auto page = std::make_unique<GalleryPage>(760, 520);
    page->heading("NSButtonColor looks", 16, 12);
    // A caption with the calls that bring a fresh button into the look it names. The grid loop
    // creates the button and gives it its title first, so apply has just the state to change.
    struct Look {
        QString name;
        std::function<void(NSButtonColor&)> apply;
    };
    // An entry that calls no state function, such as "select, hovered", relies on the look a new
    // button starts with. "disabled" names QWidget::setEnabled in full, so the base function runs
    // even if the button class declares one of the same name.
    const std::vector<Look> looks{
        {"select", [](NSButtonColor& b) { b.select(); }},
        {"unselect", [](NSButtonColor& b) { b.unselect(); }},
        {"desactive", [](NSButtonColor& b) { b.desactive(); }},
        {"clearBackground (link)", [](NSButtonColor& b) { b.clearBackground(); }},
        {"link, underlined",
         [](NSButtonColor& b) {
             b.clearBackground();
             b.setUnderline();
         }},
        {"setOrange", [](NSButtonColor& b) { b.setOrange(); }},
        {"setRed", [](NSButtonColor& b) { b.setRed(); }},
        {"setGrey", [](NSButtonColor& b) { b.setGrey(); }},
        {"setGreen", [](NSButtonColor& b) { b.setGreen(); }},
        {"in progress", [](NSButtonColor& b) { b.setInProgress(true); }},
        {"select, hovered", [](NSButtonColor& b) { hover(b); }},
        {"unselect, hovered",
         [](NSButtonColor& b) {
             // The state is set first and the hover sent last, so that the enter event meets a
             // button that is already unselected.
             b.unselect();
             hover(b);
         }},
        {"disabled", [](NSButtonColor& b) { b.QWidget::setEnabled(false); }},
        {"setTabBar", [](NSButtonColor& b) { b.setTabBar(); }},
        {"setTabBar, hovered",
         [](NSButtonColor& b) {
             b.setTabBar();
             hover(b);
         }},
        {"setTabBar, press flash",
         [](NSButtonColor& b) {
             b.setTabBar();
             // Puts white at an alpha of 0.3 straight on the button's background view, which shows
             // the flash of a press without a mouse press and without waiting for one to pass.
             b.background()->changeColor(QColor::fromRgbF(1, 1, 1, 0.3f));
         }},
    };
    for (std::size_t i = 0; i < looks.size(); ++i) {
        // Four columns, filled row by row: index 6 is column 2, row 1, so x = 384 and y = 114. The
        // sixteen looks fill four rows. A seventeenth would start at y = 324 and run into the
        // "Tabs" heading at 336, so everything below would have to move down.
        int x = 16 + static_cast<int>(i % 4) * 184;
        int y = 44 + static_cast<int>(i / 4) * 70;
        auto* button = new NSButtonColor(QRect(x, y, 160, 32), page.get());
        button->setStringValue("Log in");
        looks[i].apply(*button);
        page->caption(looks[i].name, x, y + 36);
    }
    // The tab-bar buttons show on the tab bar's colour.
    for (QWidget* child : page->findChildren<NSButtonColor*>()) {
        auto* button = static_cast<NSButtonColor*>(child);
        if (button->isTabBar()) {
            // The bar reaches 4 pixels beyond the button on each side: 168 by 40 around a button
            // of 160 by 32.
            auto* bar = new NSViewColor(button->geometry().adjusted(-4, -4, 4, 4), page.get());
            bar->changeColor(ombrelTabBarColor());
            // Qt stacks a new child above its older siblings, so without this the bar would cover
            // the button it is meant to lie behind.
            bar->lower();
        }
    }

    page->heading("Tabs", 16, 336);
    // The three tabs are 120 wide and start 120 apart, at 16, 136 and 256, so that they touch like
    // a real row of tabs. Each is told that it is a tab before its selection state is set.
    auto* selected = new NSButtonColor(QRect(16, 366, 120, 30), page.get());
    selected->setStringValue("Profile");
    selected->setTab();
    selected->select();
    auto* unselected = new NSButtonColor(QRect(136, 366, 120, 30), page.get());
    unselected->setStringValue("Audio");
    unselected->setTab();
    unselected->unselect();
    auto* hovered = new NSButtonColor(QRect(256, 366, 120, 30), page.get());
    hovered->setStringValue("Network");
    hovered->setTab();
    hovered->unselect();
    hover(*hovered);
    page->caption("selected, unselected, unselected hovered", 16, 400, 360);

    page->heading("Images and NSButtonSelect", 400, 336);
    auto* image = new NSButtonColor(QRect(400, 366, 40, 40), page.get());
    image->setIcon(QIcon(imageNamed("disclosure_close")));
    image->setIconSize(QSize(13, 13));
    image->setRollOverWith(QIcon(imageNamed("disclosure_open")));
    // Set up exactly like the button before it. The enter event sent at the end is the one
    // difference, so the pair shows the normal and the roll-over image side by side.
    auto* rolled = new NSButtonColor(QRect(450, 366, 40, 40), page.get());
    rolled->setIcon(QIcon(imageNamed("disclosure_close")));
    rolled->setIconSize(QSize(13, 13));
    rolled->setRollOverWith(QIcon(imageNamed("disclosure_open")));
    hover(*rolled);
    page->caption("image, roll-over", 400, 410);
    auto* select = new NSButtonSelect(page.get());
    select->setGeometry(560, 366, 150, 32);
    select->setStringValue("Forgot password?");
    page->caption("NSButtonSelect", 560, 410);

    page->heading("Many words in one button", 16, 440);
    // Wider than the other buttons and with a larger bold font, to show how a title of several
    // words is spaced.
    auto* wide = new NSButtonColor(QRect(16, 470, 300, 32), page.get());
    wide->setStringValue("Create a conference now");
    wide->setFont(Theme::boldDefaultFontOfSize(17));
    return page;
}

std::unique_ptr<QWidget> cellsPage() {
    auto page = std::make_unique<GalleryPage>(560, 300);
    page->heading("CustomCheckboxCell and CustomRadioCell", 16, 12);
    // The numbers are a shorthand of this page alone: 1 is on, 0 is off and -1 is mixed. The loop
    // translates them for each kind of control.
    const std::vector<std::pair<QString, int>> states{{"on", 1}, {"off", 0}, {"mixed", -1}};
    int y = 48;
    for (bool enabled : {true, false}) {
        int x = 16;
        for (const auto& [name, state] : states) {
            auto* box = new CustomCheckboxCell(name, page.get());
            box->move(x, y);
            // No layout manages the page, so the box has to be given its preferred size by hand;
            // it depends on the caption passed in.
            box->resize(box->sizeHint());
            // A check box has one property for all three states, so -1 becomes PartiallyChecked
            // here, while the radio button below needs two separate calls.
            box->setCheckState(state == 1    ? Qt::Checked
                               : state == -1 ? Qt::PartiallyChecked
                                             : Qt::Unchecked);
            box->setEnabled(enabled);
            auto* radio = new CustomRadioCell(name, page.get());
            // Qt makes radio buttons with the same parent exclude each other. All six are children
            // of the page, so checking "on" in the disabled row would otherwise clear "on" in the
            // enabled row.
            radio->setAutoExclusive(false);
            radio->move(x, y + 40);
            radio->resize(radio->sizeHint());
            // For the mixed state the button is left unchecked and setMixed gets true; for "on"
            // and "off" setMixed gets false.
            radio->setChecked(state == 1);
            radio->setMixed(state == -1);
            radio->setEnabled(enabled);
            x += 170;
        }
        page->caption(enabled ? "enabled" : "disabled", 16, y + 70);
        // One pass takes a row of boxes, a row of radio buttons 40 below and a caption 70 below,
        // so the enabled block starts at 48 and the disabled one at 158.
        y += 110;
    }
    return page;
}

std::unique_ptr<QWidget> viewsPage() {
    auto page = std::make_unique<GalleryPage>(640, 400);
    page->heading("NSViewColor", 16, 12);
    // A chequered ground shows what each view leaves transparent.
    auto* ground = new NSViewColor(QRect(16, 40, 608, 90), page.get());
    ground->changeColor(ombrelLightBrownColor());
    struct Sample {
        QString name;
        std::function<void(NSViewColor&)> apply;
    };
    // The first entry has an empty function on purpose: it shows the colour of a view on which
    // changeColor was never called.
    const std::vector<Sample> samples{
        {"never set (white)", [](NSViewColor&) {}},
        {"green", [](NSViewColor& v) { v.changeColor(ombrelGreenColor()); }},
        {"clear", [](NSViewColor& v) { v.changeColor(Qt::transparent); }},
        {"fade",
         [](NSViewColor& v) {
             v.changeColor(ombrelRedColor());
             v.gradient(true);
         }},
        {"radius 10, border 2",
         [](NSViewColor& v) {
             v.changeColor(ombrelBeigeColor());
             v.setCornerRadius(10);
             v.setBorder(2, ombrelDarkOrangeColor());
         }},
    };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The views are placed inside the ground, the captions on the page. As the ground starts
        // at x = 16, the caption adds 16: for index 2 the view is at 252 in the ground and its
        // caption at 268 on the page.
        int x = 12 + static_cast<int>(i) * 120;
        auto* view = new NSViewColor(QRect(x, 12, 100, 50), ground);
        samples[i].apply(*view);
        page->caption(samples[i].name, 16 + x, 134, 120);
    }

    page->heading("NSViewLine", 16, 160);
    // The pointer need not be kept, since the page passed as parent owns the line.
    new NSViewLine(QRect(16, 196, 260, 1), page.get());
    page->caption("made in code: dark grey", 16, 202, 260);
    // This constructor takes no frame, as for a line that comes from an interface file, so the
    // geometry follows in a separate call. The two captions name the colour each constructor leads
    // to.
    auto* loaded = new NSViewLine(page.get());
    loaded->setGeometry(320, 196, 260, 1);
    page->caption("from an interface file: light grey", 320, 202, 260);

    page->heading("CustomBadge", 16, 236);
    // A type of 0 is a marker of this table and never reaches the badge; see the test in the loop.
    struct Badge {
        QString name;
        int type;
        int number;
        QRect frame;
    };
    const std::vector<Badge> badges{
        {"never typed", 0, 3, QRect(16, 272, 20, 20)},
        {"type 1", 1, 5, QRect(116, 272, 20, 20)},
        {"type 4", 4, 8, QRect(216, 272, 20, 20)},
        {"type 2", 2, 12, QRect(316, 272, 20, 20)},
        {"30 by 20", 1, 128, QRect(416, 272, 30, 20)},
        {"number 0: hidden", 1, 0, QRect(516, 272, 20, 20)},
    };
    for (const Badge& b : badges) {
        auto* badge = new CustomBadge(b.frame, page.get());
        // Leaving out the call shows the type a badge has from its construction, which calling
        // setType(0) would not necessarily do.
        if (b.type != 0) {
            badge->setType(b.type);
        }
        badge->setNumber(b.number);
        // The caption takes its x from the frame, so even the badge that hides itself at number 0
        // has its place marked on the page.
        page->caption(b.name, b.frame.x(), 300, 100);
    }
    return page;
}

std::unique_ptr<QWidget> activityPage() {
    auto page = std::make_unique<GalleryPage>(640, 260);
    page->heading("CustomActivityIndicator", 16, 12);
    auto* indicator = new CustomActivityIndicator(QRect(16, 40, 120, 100), page.get());
    indicator->setHidesWhenStopped(true);
    page->caption("running", 16, 144);
    page->heading("Its seven frames", 16, 170);
    // Frames count from 1 because the image names do, hence frame - 1 in the positions: frame 3
    // stands at x = 16 + 2 * 80 = 176. The loop follows kFrameCount, but the number in the heading
    // is fixed text.
    for (int frame = 1; frame <= CustomActivityIndicator::kFrameCount; ++frame) {
        auto* image = new QLabel(page.get());
        image->setPixmap(imageNamed(QString("wait4[%1].png").arg(frame)));
        image->setGeometry(16 + (frame - 1) * 80, 196, 64, 50);
        page->caption(QString("wait4[%1]").arg(frame), 16 + (frame - 1) * 80, 244, 70);
    }
    return page;
}

// Makes a meter and sets all its values in one call; by default it has ten lights of varying
// intensity and no peak. The parent owns the meter, so callers can ignore the returned pointer.
// Inside the body the local variable hides the function's own name.
LevelMeter* meter(QWidget* parent, const QRect& frame, double level, double peak = 0,
                  bool variable = true, std::uint64_t lights = 10) {
    auto* meter = new LevelMeter(frame, parent);
    meter->setNumLights(lights);
    meter->setLevel(level);
    meter->setPeakLevel(peak);
    meter->setVariableLightIntensity(variable);
    return meter;
}

std::unique_ptr<QWidget> levelMeterPage() {
    auto page = std::make_unique<GalleryPage>(640, 360);
    page->heading("LevelMeter, 10 lights", 16, 12);
    // A grey ground shows the white backgrounds and outlines of the lights.
    auto* ground = new NSViewColor(QRect(16, 40, 608, 110), page.get());
    ground->changeColor(ombrelDarkGreyColor());
    struct Sample {
        QString name;
        double level;
        double peak;
        bool variable;
    };
    const std::vector<Sample> samples{{"0", 0, 0, true},
                                      {"0.55", 0.55, 0, true},
                                      {"0.55 fixed", 0.55, 0, false},
                                      {"peak 0.95", 0.3, 0.95, true},
                                      {"1.0", 1.0, 0, true}};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        int x = 16 + static_cast<int>(i) * 60;
        // x counts from the ground's left edge, which lies at 16 on the page. The caption adds
        // that and steps back 8, so that it sits roughly under the narrow meter: for index 1 the
        // meter is at 92 on the page and the caption at 84.
        meter(ground, QRect(x, 16, 20, 60), samples[i].level, samples[i].peak, samples[i].variable);
        page->caption(samples[i].name, 16 + x - 8, 154, 70);
    }
    // No call chooses a direction. These two differ from the upright meters by their frame, which
    // is 60 wide and 20 high instead of 20 by 60.
    meter(ground, QRect(330, 16, 60, 20), 0.55);
    meter(ground, QRect(330, 56, 60, 20), 1.0);
    page->caption("horizontal 0.55 and 1.0", 346, 154, 200);

    page->heading("Continuous bar at 0.95", 16, 190);
    auto* barGround = new NSViewColor(QRect(16, 218, 608, 130), page.get());
    barGround->changeColor(ombrelDarkGreyColor());
    // The last argument asks for 0 lights, which gives the continuous bar of the heading. Peak and
    // intensity are written out with their default values just to reach that argument.
    meter(barGround, QRect(16, 10, 20, 110), 0.95, 0, true, 0);
    meter(barGround, QRect(60, 10, 300, 20), 0.95, 0, true, 0);
    meter(barGround, QRect(60, 50, 300, 20), 0.5, 0, true, 0);
    return page;
}

std::unique_ptr<QWidget> windowClassesPage() {
    auto page = std::make_unique<GalleryPage>(760, 560);
    page->heading("MyBox", 16, 12);
    for (bool enabled : {true, false}) {
        int x = enabled ? 16 : 256;
        auto* box = new MyBox(page.get());
        box->setGeometry(x, 40, 220, 120);
        auto* label = new QLabel("Proxy host", box);
        label->setGeometry(12, 14, 100, 20);
        auto* field = new QLineEdit("proxy.example.org", box);
        field->setGeometry(12, 36, 190, 24);
        auto* check = new CustomCheckboxCell("Use a proxy", box);
        check->setGeometry(12, 72, 190, 20);
        check->setChecked(true);
        // Qt passes the disabled state of a parent on to its children, so this one call also greys
        // the label, the field and the check box inside the box.
        box->setEnabled(enabled);
        page->caption(enabled ? "enabled" : "disabled", x, 164);
    }

    page->heading("MyClipView and MyImageView", 496, 12);
    auto* scroll = new QScrollArea(page.get());
    scroll->setFrameShape(QFrame::NoFrame);
    // This has to come before setWidget. The content becomes a child of the viewport in place at
    // that time, and the scroll area deletes the old viewport, with its children, when a new one
    // is set.
    scroll->setViewport(new MyClipView());
    // Dark content, larger than the visible area, shows the border above it.
    auto* content = new NSViewColor(QRect(0, 0, 240, 240), nullptr);
    content->changeColor(ombrelDarkGreyColor());
    auto* avatar = new QLabel(content);
    avatar->setPixmap(imageNamed("defaultavatar.png"));
    avatar->setGeometry(20, 20, 128, 128);
    // The scroll area takes ownership here, which is why the content was created without a parent.
    // At 240 by 240 it exceeds the visible 100 by 100 both ways.
    scroll->setWidget(content);
    scroll->setGeometry(496, 40, 100, 100);
    auto* image = new MyImageView(page.get());
    image->setPixmap(imageNamed("defaultavatar.png"));
    image->setGeometry(616, 40, 128, 128);
    page->caption("clip view (border), image view", 496, 170, 260);

    page->heading("MyTableView", 16, 196);
    const QStringList names{"Ada",     "Grace", "Alan",     "Edsger",  "Barbara", "Donald",
                            "Frances", "John",  "Margaret", "Niklaus", "Radia",   "Ken"};
    // Rows without views: the bands alone, as the platform's table draws them.
    struct People final : TableViewDataSource {
        explicit People(QStringList names) : names(std::move(names)) {}
        // The count is fixed and must match the list passed to the constructor:
        // tableViewViewForRow uses the row as an index into names, and twelve names are given
        // below.
        int numberOfRowsInTableView(TableView&) override { return 12; }
        QWidget* tableViewViewForRow(TableView&, int row) override {
            // Rows 0, 3, 6 and 9 read "online" and the others "offline", after a tab that follows
            // the name.
            auto* label = new QLabel(
                QString("%1\t%2").arg(names[row]).arg(row % 3 == 0 ? "online" : "offline"));
            label->setTextFormat(Qt::PlainText);
            label->setIndent(4);
            return label;
        }
        QStringList names;
    };
    auto* table = new MyTableView(page.get());
    table->setUniformRowHeight(20);
    table->setVerticalIntercellSpacing(2);
    table->setGeometry(16, 224, 320, 200);
    // No variable of this function holds the data source after this statement. Its life rests on
    // keptBy, which is given both the table and the shared pointer.
    table->setDataSource(gallery::keptBy(*table, std::make_shared<People>(names)));

    page->heading("MyOutlineView", 376, 196);
    std::vector<std::shared_ptr<gallery::SampleSection>> sections;
    for (const QString& group : {QString("Favourites"), QString("Colleagues"), QString("Family")}) {
        auto section = std::make_shared<gallery::SampleSection>();
        section->name = group;
        for (int i = 0; i < 3; ++i) {
            // The length of the group's name picks where its three names start. "Family" has 6
            // letters and takes entries 6 to 8: Frances, John and Margaret. "Favourites" has 10
            // and takes Radia and Ken, then the remainder wraps round to Ada.
            section->names.push_back(
                std::make_shared<const QString>(names[(group.size() + i) % names.size()]));
        }
        sections.push_back(std::move(section));
    }
    // Rows as tall as the lists of the screens make them.
    struct Names final : gallery::SampleOutline {
        using SampleOutline::SampleOutline;
        double outlineViewHeightOfRowByItem(MyOutlineView&, const OutlineItem&) override {
            return 24;
        }
        // An item is either a section or a name, so both types are tried in turn. The names are
        // stored as const QString and have to be asked for with the const. An item of neither type
        // gets an empty label.
        QWidget* outlineViewViewForItem(MyOutlineView& outline, const OutlineItem& item) override {
            auto* label = new QLabel();
            label->setTextFormat(Qt::PlainText);
            if (auto section = item.as<gallery::SampleSection>()) {
                label->setText(section->name);
            } else if (auto name = item.as<const QString>()) {
                label->setText(*name);
            }
            (void)outline;
            return label;
        }
    };
    // Both outlines share this source and hence the same section objects, so sections[0] is a
    // valid item in each of them.
    auto source = std::make_shared<Names>(sections);
    for (bool focused : {true, false}) {
        auto* outline = new MyOutlineView(page.get());
        outline->setGeometry(focused ? 376 : 576, 224, 180, 200);
        outline->setDataSource(gallery::keptBy(*outline, source));
        // Expanding comes before selecting because it changes which row has index 2. With
        // "Favourites" open the rows begin Favourites, Radia, Ken, so Ken is selected; with it
        // closed, index 2 would be "Family".
        outline->expandItem(sections[0]);
        outline->selectRowIndexes({2}, false);
        page->caption(focused ? "selection, focused" : "selection, not focused",
                      focused ? 376 : 576, 428, 180);
        if (focused) {
            // Nothing here gives the focus. The object name marks which of the two otherwise equal
            // outlines is meant to have it.
            outline->setObjectName("initialFocus");
        }
    }
    return page;
}

// The lists as the screens fill them: sections of rows of their own heights, the rows'
// views made for what is on screen only, and rows as high as their text.
std::unique_ptr<QWidget> listsPage() {
    auto page = std::make_unique<GalleryPage>(720, 560);
    page->heading("MyOutlineView: sections of rows", 16, 12);
    const QStringList names{"Ada Lovelace",    "Grace Hopper",   "Alan Turing",
                            "Edsger Dijkstra", "Barbara Liskov", "Donald Knuth",
                            "Frances Allen",   "John Backus",    "Margaret Hamilton"};
    std::vector<std::shared_ptr<gallery::SampleSection>> sections;
    // The 300 colleagues make the list far longer than its view. Fully expanded it has 3 + 2 + 300
    // + 4 = 309 rows.
    for (const auto& [group, count] :
         {std::pair{QString("Requests"), 2}, std::pair{QString("Colleagues"), 300},
          std::pair{QString("Family"), 4}}) {
        auto section = std::make_shared<gallery::SampleSection>();
        section->name = group;
        for (int i = 0; i < count; ++i) {
            // Nine names are used over and over, so the number at the end keeps the rows apart.
            // "Requests" has 8 letters and therefore holds "Margaret Hamilton 1" and, after
            // wrapping, "Ada Lovelace 2".
            section->names.push_back(std::make_shared<const QString>(
                QString("%1 %2").arg(names[(i + group.size()) % names.size()]).arg(i + 1)));
        }
        sections.push_back(std::move(section));
    }
    auto* outline = new MyOutlineView(page.get());
    outline->setIndentationPerLevel(0);
    outline->setFrameShape(QFrame::NoFrame);
    outline->setGeometry(16, 44, 320, 460);
    // The counter is shared with the factory below. The outline can make further row views after
    // this function has returned, when a local int captured by reference would no longer exist.
    auto made = std::make_shared<int>(0);
    // Registered before the data source is set, so that the factory is in place when the first row
    // asks for a view. Each view made raises the counter by one.
    outline->registerNib(
        [made] {
            ++*made;
            return new gallery::SampleRow();
        },
        gallery::kSampleRow);
    outline->setDataSource(
        gallery::keptBy(*outline, std::make_shared<gallery::SampleOutline>(std::move(sections))));
    // The sections have been moved into the data source by now, so none can be named here. The
    // empty item together with true opens the whole tree.
    outline->expandItem(OutlineItem(), true);
    // This caption must come last: both numbers are read at this moment, and before the expansion
    // they would describe the closed list.
    page->caption(QString("%1 rows; %2 row views made, for the rows on screen")
                      .arg(outline->numberOfRows())
                      .arg(*made),
                  16, 512, 320);

    page->heading("TableView: rows as high as their text", 376, 12);
    auto* lines = new TableView(page.get());
    lines->setFrameShape(QFrame::NoFrame);
    // The size is set before the data arrives, because the row heights follow from how the text
    // wraps at this width.
    lines->setGeometry(376, 44, 320, 460);
    lines->setSelectionMode(QAbstractItemView::NoSelection);
    gallery::registerSampleRows(*lines);
    // The texts run from one word to several sentences, so that short and tall rows stand next to
    // each other.
    lines->setDataSource(gallery::keptBy(
        *lines, std::make_shared<gallery::SampleLines>(std::vector<QString>{
                    "Hello!",
                    "Are we still on for the call at ten? I have the figures for the second "
                    "quarter and would like to go through them with everybody before Friday.",
                    "Yes, ten works.",
                    "I will bring the slides. Could somebody book the room with the good "
                    "speakers, the one on the third floor? The last call there sounded as if "
                    "everybody sat where they really were.",
                    "Booked.", "Thanks!"})));
    page->caption("each row's height from its text at the table's width", 376, 512, 320);
    return page;
}

std::unique_ptr<QWidget> imagesPage() {
    auto page = std::make_unique<GalleryPage>(720, 360);
    page->heading("Images", 16, 12);
    const QStringList names{"statusBar", "disclosure_close", "disclosure_open", "defaultavatar.png",
                            "imageview_dropdown.png"};
    constexpr int kTop = 44;
    // An image 128 high has a ground of 136, which ends at 44 + 136 = 180, just where the captions
    // begin. The enlarged copies start at 204. A taller image would need a larger number here.
    constexpr int kCaptions = kTop + 128 + 8;
    constexpr int kZoomed = kCaptions + 24;
    int x = 16;
    for (const QString& name : names) {
        QPixmap image = imageNamed(name);
        // The hover badge is drawn over a darkened avatar: show it on dark grey.
        const bool onDark = name == "imageview_dropdown.png";
        // The ground leaves a margin of 4 on each side and is at least 32 by 32, so that a tiny
        // image still has a visible patch around it.
        auto* ground = new NSViewColor(
            QRect(x, kTop, std::max(image.width(), 24) + 8, std::max(image.height(), 24) + 8),
            page.get());
        ground->changeColor(onDark ? ombrelDarkGreyColor() : QColor(Qt::white));
        auto* actual = new QLabel(ground);
        actual->setPixmap(image);
        actual->setGeometry(4, 4, image.width(), image.height());
        page->caption(name, x, kCaptions, 130);
        // An image up to 32 wide is shown a second time at four times its size: 13 by 13 becomes
        // 52 by 52. FastTransformation repeats pixels instead of smoothing, so the single pixels
        // can be checked.
        if (image.width() <= 32) {
            QSize big = image.size() * 4;
            auto* zoomedGround =
                new NSViewColor(QRect(x, kZoomed, big.width(), big.height()), page.get());
            zoomedGround->changeColor(onDark ? ombrelDarkGreyColor() : QColor(Qt::white));
            auto* zoomed = new QLabel(zoomedGround);
            zoomed->setPixmap(image.scaled(big, Qt::KeepAspectRatio, Qt::FastTransformation));
            zoomed->setGeometry(0, 0, big.width(), big.height());
        }
        // The step is at least 88 + 24 = 112, which keeps narrow images from crowding together;
        // one of 128 moves the next by 152.
        x += std::max(image.width(), 88) + 24;
    }
    page->caption("actual size; the small ones also four times as large", 16, 336, 400);
    return page;
}

}  // namespace

// The page functions are in the unnamed namespace, so this is the one place that makes them
// reachable from outside. A new page needs its function above and an entry here.
void registerControlGallery(ScreenshotRegistry& registry) {
    registry.add("theme-palette", "the 33 colours of the palette", palettePage);
    registry.add("theme-fonts", "the Lato faces and the theme's looks", fontsPage);
    registry.add("controls-buttons", "NSButtonColor in every look, tabs and image buttons",
                 buttonsPage);
    registry.add("controls-cells", "check boxes and radio buttons in every state", cellsPage);
    registry.add("controls-views", "NSViewColor, NSViewLine and CustomBadge", viewsPage);
    registry.add("controls-activity-indicator", "the waiting animation and its frames",
                 activityPage);
    registry.add("controls-level-meter", "LevelMeter lights and bars", levelMeterPage);
    registry.add("controls-window-classes",
                 "MyBox, MyClipView, MyImageView, MyTableView, MyOutlineView", windowClassesPage);
    registry.add("controls-lists", "MyOutlineView sections and TableView rows of their own heights",
                 listsPage);
    registry.add("resources-images", "the generated images", imagesPage);
}

}  // namespace ombrel::ui
