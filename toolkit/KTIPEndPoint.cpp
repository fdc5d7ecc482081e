/*
 * Formats the host and port as given, checking neither.
 */
#include "toolkit/KTIPEndPoint.h"

std::string KTIPEndPoint::description() const {
    return "KTIPEndPoint : host = " + host_ + " port = " + std::to_string(port_);
}
