#pragma once
// Whether a log record would reach anyone: a message that is costly to build (one that joins a
// whole table or termbase) is built only then.

#include "app/core/logger.h"

namespace tess {

// True when `handle` passes records at `level` to its handlers, or a test is listening.
bool isLogging(const LoggerHandle& handle, LogLevel level);

}  // namespace tess
