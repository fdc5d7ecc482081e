#pragma once

#include <QUrl>

// Where a session shows a web site's pages: the screen's web view, or a test's record.
class WebPageLoader {
  public:
    virtual ~WebPageLoader() = default;
    virtual void loadPage(const QUrl& address) = 0;
};
