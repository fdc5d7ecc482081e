/*
 * Copies the name, page number and page size held here into a contact search request, leaving the
 * page number unchanged.
 */
#include "core/model/PaginatedSearch.h"

#include "core/requests/ContactRequests.h"

void PaginatedSearch::getNextResults(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<SearchContactsRequest>();
    request->fullName = fullName;
    request->pageCount = currentPage;
    request->pageSize = pageSize;
    executor->dispatchBaseAsync(request, delegate);
}
