#pragma once

#include <string>

#include "core/status.h"

namespace rova {

// The log form of one link error: like StatusToText, but a line of 0 is left
// out, so a cycle error reads path, ": ", message.
std::string LinkErrorToText(const Status& error);

}  // namespace rova
