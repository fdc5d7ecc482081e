/*
 * Passes the parent on to QWidget; rows add their own content in subclasses.
 */
#include "ViewController/Controls/TableCellView.h"

TableCellView::TableCellView(QWidget* parent) : QWidget(parent) {}
