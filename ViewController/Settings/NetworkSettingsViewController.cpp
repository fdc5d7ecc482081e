/*
 * Keeps the mode radios, the enabled state of the manual box and the two stored switches in step.
 * manualMode hands over to directMode or proxyMode according to the stored choice, and proxyMode
 * finishes with updateAuthentificationState for the user name and password. The modes first set
 * the whole box through setControlEnabled and then adjust single controls, so the order of these
 * calls matters. Enabling and colouring both end in control.
 */
#include "ViewController/Settings/NetworkSettingsViewController.h"

#include "ViewController/Controls/CustomButtonCells.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Theme/ThemeColors.h"
#include "platform/log/Log.h"
#include "ui_NetworkSettingsViewController.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>

namespace {
constexpr std::string_view kTag = "NetworkSettings";
}  // namespace

NetworkSettingsViewController::NetworkSettingsViewController()
    : ui_(std::make_unique<Ui::NetworkSettingsViewController>()) {
    ui_->setupUi(this);
    connect(ui_->systemProxyButton, &QPushButton::clicked, this, [this] { openSystemProxy(); });
    connect(ui_->autoRadio, &QRadioButton::clicked, this, [this] { autoMode(); });
    connect(ui_->manualRadio, &QRadioButton::clicked, this, [this] { manualMode(); });
    connect(ui_->directRadio, &QRadioButton::clicked, this, [this] { directMode(); });
    connect(ui_->proxyRadio, &QRadioButton::clicked, this, [this] { proxyMode(); });
    // activated reports a choice made by the user, not a change of index made by code, so
    // selecting an entry from code leaves the port alone.
    connect(ui_->protocolButton, &QComboBox::activated, this, [this] { selectProtocol(); });
    connect(ui_->useAuthentification, &QCheckBox::clicked, this,
            [this] { updateAuthentificationState(); });
}

NetworkSettingsViewController::~NetworkSettingsViewController() = default;

void NetworkSettingsViewController::awakeFromNib() {
    BaseSettingsViewController::awakeFromNib();
    ui_->manualBox->changeColor(Qt::transparent);
    ui_->passwordField->setSecure();
    // No stored switch is read here: the box and both top radios start disabled until other code
    // enables them.
    setControlEnabled(false);
    disableControl(*ui_->autoRadio);
    disableControl(*ui_->manualRadio);
    ui_->systemProxyButton->select();
    // Visible under the same condition that openSystemProxy needs to start anything: settings are
    // present and their command is not empty.
    ui_->systemProxyButton->setVisible(systemProxySettings_ &&
                                       !systemProxySettings_->command.empty());
}

// Without a command it returns false and logs nothing; a failed start returns false after logging
// the reason.
bool NetworkSettingsViewController::openSystemProxy() {
    if (!systemProxySettings_ || systemProxySettings_->command.empty()) {
        return false;
    }
    const auto& command = systemProxySettings_->command;
    QStringList arguments;
    // The first element is the program and the rest are its arguments: {"a", "--b", "c"} runs "a"
    // with "--b" and "c". begin() + 1 is valid because an empty command was turned away above.
    for (auto argument = command.begin() + 1; argument != command.end(); ++argument) {
        arguments << QString::fromStdString(*argument);
    }
    // A fixed program and fixed arguments, no shell in between.
    QProcess process;
    process.setProgram(QString::fromStdString(command.front()));
    process.setArguments(arguments);
    // Detached, so the program outlives this local QProcess. True means that it was started, not
    // that it ended well.
    if (process.startDetached()) {
        return true;
    }
    platform::log::info(kTag, "errorInfo:" + process.errorString().toStdString());
    return false;
}

// Automatic is stored as true, manual as false. The direct or proxy choice is not touched, so
// manualMode can return to it later.
void NetworkSettingsViewController::autoMode() {
    ui_->autoRadio->setChecked(true);
    ui_->manualRadio->setChecked(false);
    setControlEnabled(false);
    settingsService()->setModeProxy(true);
}

void NetworkSettingsViewController::manualMode() {
    ui_->autoRadio->setChecked(false);
    ui_->manualRadio->setChecked(true);
    setControlEnabled(false);
    enableControl(*ui_->directRadio);
    enableControl(*ui_->proxyRadio);
    settingsService()->setModeProxy(false);
    // The stored choice picks the sub-mode. If it is true, directMode leaves just the two radios
    // enabled in the box; if false, proxyMode opens the proxy's controls as well.
    if (settingsService()->getDirectProxy()) {
        directMode();
    } else {
        proxyMode();
    }
}

void NetworkSettingsViewController::directMode() {
    ui_->directRadio->setChecked(true);
    ui_->proxyRadio->setChecked(false);
    // Everything in the box is disabled first and the two radios are enabled again after it. In
    // the reverse order, radios that sit directly in the box would end disabled and the user could
    // not switch to the proxy.
    setControlEnabled(false);
    enableControl(*ui_->directRadio);
    enableControl(*ui_->proxyRadio);
    settingsService()->setDirectProxy(true);
}

void NetworkSettingsViewController::proxyMode() {
    ui_->directRadio->setChecked(false);
    ui_->proxyRadio->setChecked(true);
    setControlEnabled(true);
    settingsService()->setDirectProxy(false);
    // Has to follow setControlEnabled(true), which enables the box without looking at the
    // authentication check box. If that box is not checked, this disables the user name and
    // password again.
    updateAuthentificationState();
}

// Picking HTTP puts 80 in the port field and SOCKS5 puts 1080, replacing a port typed before.
// Another title leaves the field unchanged.
void NetworkSettingsViewController::selectProtocol() {
    const QString title = ui_->protocolButton->currentText();
    if (title == QStringLiteral("HTTP")) {
        ui_->portField->setText(QStringLiteral("80"));
    } else if (title == QStringLiteral("SOCKS5")) {
        ui_->portField->setText(QStringLiteral("1080"));
    }
}

void NetworkSettingsViewController::updateAuthentificationState() {
    const bool on = ui_->useAuthentification->isChecked();
    // The casts give the list one element type; labels and text fields mixed would not deduce.
    for (QWidget* view :
         {static_cast<QWidget*>(ui_->usernameTitle), static_cast<QWidget*>(ui_->usernameField),
          static_cast<QWidget*>(ui_->passwordTitle), static_cast<QWidget*>(ui_->passwordField)}) {
        control(*view, on);
    }
}

void NetworkSettingsViewController::setControlEnabled(bool enabled) {
    // Direct children only. Qt disables deeper widgets along with their parent, but control does
    // not recolour them.
    for (QWidget* child : ui_->manualBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control(*child, enabled);
    }
}

void NetworkSettingsViewController::control(QWidget& view, bool enabled) {
    const QColor colour = enabled ? ombrelDefaultTextColor() : ombrelLightGreyColor();
    // A text field is switched through its own type and gets no colour here, so it returns before
    // the recolouring.
    if (auto* field = qobject_cast<NSTextFieldColor*>(&view)) {
        field->setEnabled(enabled);
        return;
    }
    view.setEnabled(enabled);
    if (auto* radio = qobject_cast<CustomRadioCell*>(&view)) {
        // A disabled radio takes a lighter grey than the other disabled controls.
        radio->setTextColor(enabled ? ombrelDefaultTextColor() : ombrelVeryLightGreyColor());
    } else if (auto* checkbox = qobject_cast<CustomCheckboxCell*>(&view)) {
        checkbox->setTextColor(colour);
    } else if (auto* popup = qobject_cast<QComboBox*>(&view)) {
        QPalette palette = popup->palette();
        palette.setColor(QPalette::ButtonText, colour);
        palette.setColor(QPalette::Text, colour);
        popup->setPalette(palette);
    } else if (!ombrel::ui::recolourTextField(view, colour)) {
        // Reached when recolourTextField reports that it did not handle the view, which is then
        // tried as a button.
        ombrel::ui::recolourButtonTitle(view, colour);
    }
    view.update();
}

CustomRadioCell* NetworkSettingsViewController::autoRadio() const {
    return ui_->autoRadio;
}

CustomRadioCell* NetworkSettingsViewController::manualRadio() const {
    return ui_->manualRadio;
}

CustomRadioCell* NetworkSettingsViewController::directRadio() const {
    return ui_->directRadio;
}

CustomRadioCell* NetworkSettingsViewController::proxyRadio() const {
    return ui_->proxyRadio;
}

NSViewColor* NetworkSettingsViewController::manualBox() const {
    return ui_->manualBox;
}

QComboBox* NetworkSettingsViewController::protocolButton() const {
    return ui_->protocolButton;
}

NSTextFieldColor* NetworkSettingsViewController::portField() const {
    return ui_->portField;
}

NSTextFieldColor* NetworkSettingsViewController::usernameField() const {
    return ui_->usernameField;
}

NSTextFieldColor* NetworkSettingsViewController::passwordField() const {
    return ui_->passwordField;
}

QLabel* NetworkSettingsViewController::usernameTitle() const {
    return ui_->usernameTitle;
}

QLabel* NetworkSettingsViewController::passwordTitle() const {
    return ui_->passwordTitle;
}

CustomCheckboxCell* NetworkSettingsViewController::useAuthentification() const {
    return ui_->useAuthentification;
}

NSButtonColor* NetworkSettingsViewController::systemProxyButton() const {
    return ui_->systemProxyButton;
}
