/*
 * Keeps the outcome of a two-way run, setting the response and its flag together, never with null.
 */
#include "core/connection/requests/RequestProcessingContext.h"

#include <stdexcept>

void RequestProcessingContext::markAsProcessed(std::shared_ptr<ResponseBase> response) {
    if (!response) {
        throw std::invalid_argument("response can't be nil");
    }
    response_ = std::move(response);
    isProcessed_ = true;
}
