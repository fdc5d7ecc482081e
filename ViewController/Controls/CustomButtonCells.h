#pragma once

#include <QCheckBox>
#include <QColor>
#include <QRadioButton>

#include <optional>

// The check box and radio button of the forms, which draw their box and circle in the
// palette's greys and greens instead of the platform's.

class CustomCheckboxCell : public QCheckBox {
    Q_OBJECT

  public:
    explicit CustomCheckboxCell(QWidget* parent = nullptr);
    explicit CustomCheckboxCell(const QString& title, QWidget* parent = nullptr);

    // Colours the title; the platform's text colour until then.
    void setTextColor(const QColor& color);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

  private:
    std::optional<QColor> titleColor_;
};

// Besides on and off, a radio button can be put in the mixed state by its owner,
// which shows no dot.
class CustomRadioCell : public QRadioButton {
    Q_OBJECT

  public:
    explicit CustomRadioCell(QWidget* parent = nullptr);
    explicit CustomRadioCell(const QString& title, QWidget* parent = nullptr);

    void setTextColor(const QColor& color);
    void setMixed(bool mixed);
    bool isMixed() const { return mixed_; }

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void checkStateSet() override;
    void nextCheckState() override;

  private:
    std::optional<QColor> titleColor_;
    bool mixed_ = false;
};
