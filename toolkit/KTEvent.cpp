/*
 * Defines the virtual destructor out of line, giving the virtual table one home.
 */
#include "toolkit/KTEvent.h"

KTEvent::~KTEvent() = default;
