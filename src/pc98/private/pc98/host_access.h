// The host link the machine was switched on with.
#pragma once

#include "pc98/machine.h"

namespace pc98 {

namespace detail {
extern HostLink* hostLink;
}
inline HostLink& host() {
    return *detail::hostLink;
}
void setHost(HostLink* link);

} // namespace pc98
