#pragma once

#include "ViewController/Controls/SelectDelegate.h"

#include <QFont>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

class TableView;
class SelectViewCell;

namespace Ui {
class SelectViewController;
}

// A small pick list, from "SelectViewController.ui": a one-column table of items
// (texts, or dates shown in the list's date format, in English) with one current
// choice, shown in a popover beside the control that opened it. A click on a row makes
// its item the choice and tells the delegate; the table itself never keeps a
// selection. Main thread.
class SelectViewController : public QWidget {
    Q_OBJECT

  public:
    // The platform's "not found".
    static constexpr int kNotFound = -1;

    // initWithDelegate:
    explicit SelectViewController(std::weak_ptr<SelectDelegate> delegate,
                                  QWidget* parent = nullptr);
    ~SelectViewController() override;

    // Keeps the items (QString, QDateTime or anything else) and reloads the table.
    void setDatasArray(std::vector<QVariant> items);
    const std::vector<QVariant>& datasArray() const { return datasArray_; }
    // Makes the item the choice and tells the delegate; the table is not reloaded.
    void setSelectedItem(const QVariant& item);
    const QVariant& selectedItem() const { return selectedItem_; }
    void setDateFormatString(const QString& format) { dateFormatString_ = format; }
    const QString& dateFormatString() const { return dateFormatString_; }

    QString getStringValue() const;
    // The first item equal to the choice; kNotFound when none is.
    int getIndexValue() const;
    QString stringFromItem(const QVariant& item) const;
    // A text as it is, a date in `dateFormat` (ICU, English), anything else as "".
    static QString displayText(const QVariant& item, const QString& dateFormat);
    // The width of the text in "Lato" 13.
    static double widthOfString(const QString& text);
    // The widest text measured so far plus 15; sizes the table and the view.
    float getMaxWidth();
    int biggestWidth() const { return biggestWidth_; }

    TableView* selectTableView() const;
    // The row's cell, while the row is on screen.
    SelectViewCell* cellAtRow(int row) const;

    // The table's data source and delegate.
    int numberOfRowsInTableView();
    SelectViewCell* tableViewViewForRow(int row);
    bool tableViewShouldSelectRow(int row);
    void reloadData();

    static constexpr const char* kCellIdentifier = "SelectViewCell";

  private:
    class Rows;

    SelectViewCell* makeCell();

    std::unique_ptr<Ui::SelectViewController> ui_;
    std::shared_ptr<Rows> rows_;
    std::weak_ptr<SelectDelegate> delegate_;
    std::vector<QVariant> datasArray_;
    QVariant selectedItem_;
    QString dateFormatString_;
    int biggestWidth_ = 0;
};
