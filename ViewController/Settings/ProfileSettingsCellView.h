#pragma once

#include "ViewController/Controls/TableCellView.h"

#include <memory>

class Email;
class NSButtonColor;
class QLabel;

namespace Ui {
class ProfileSettingsCellView;
}

// One e-mail address of the profile tab ("validateCell"): the address, its state
// ("Default", nothing, or the unvalidated notice) and, under the pointer, its actions
// ("Set as Default" or "Resend validation", and "Remove"); the default address has
// no actions. Main thread.
class ProfileSettingsCellView : public TableCellView {
    Q_OBJECT

  public:
    explicit ProfileSettingsCellView(QWidget* parent = nullptr);
    ~ProfileSettingsCellView() override;

    // None keeps nothing else.
    void setEmail(std::shared_ptr<Email> email);
    const std::shared_ptr<Email>& email() const { return email_; }
    void setValidated(bool validated);
    bool validated() const { return validated_; }
    void setRow(int row) { row_ = row; }
    int row() const { return row_; }

    void mouseEntered();
    void mouseExited();

    QLabel* emailTitle() const;
    QLabel* emailStatus() const;
    QWidget* emailStatusToolsView() const;
    NSButtonColor* primaryButton() const;
    NSButtonColor* secondaryButton() const;

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    std::unique_ptr<Ui::ProfileSettingsCellView> ui_;
    std::shared_ptr<Email> email_;
    bool validated_ = false;
    int row_ = 0;
};
