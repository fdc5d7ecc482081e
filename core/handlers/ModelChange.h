#pragma once

#include <functional>

// How a handler changes a business object: never on its own thread, since screens
// read business objects on the main thread. The change is posted to the main queue
// before the handler returns, so it lands before the caller's callback, which the
// executor posts after the handler is done; the handler never waits for it. On the
// main thread itself (a synchronous dispatch from there) the change is made at once.
//
// Repositories guard themselves and are changed directly from the handler's thread.
void postModelChange(std::function<void()> change);
