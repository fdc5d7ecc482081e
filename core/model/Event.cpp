/*
 * Converts protocol milliseconds to the feed's date type, cutting off any finer part that type
 * cannot hold.
 */
#include "core/model/Event.h"

#include <chrono>

EventDate Event::dateFromMilliseconds(std::int64_t milliseconds) {
    return EventDate(
        std::chrono::duration_cast<EventDate::duration>(std::chrono::milliseconds(milliseconds)));
}
