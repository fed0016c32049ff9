// The host link the machine was switched on with.
#pragma once

#include "pc98/machine.h"

namespace pc98 {

HostLink& host();
void setHost(HostLink* link);

} // namespace pc98
