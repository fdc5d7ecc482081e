/*
 * Lays the form on the placeholder's content view, and destroys it here where its type is
 * complete.
 */
#include "ViewController/Placeholders/ConferencesListViewController.h"

#include "ui_ConferencesListViewController.h"

ConferencesListViewController::ConferencesListViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::ConferencesListViewController>()) {
    ui_->setupUi(contentView());
}

ConferencesListViewController::~ConferencesListViewController() = default;
