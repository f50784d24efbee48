#pragma once
#include "sdk/core/OwnFailures.h"

// The command set's own failures: a command that is never sent (sdk/core/OwnFailures.h has
// the whole numbering).
enum class CommandFailure : int {
    BadArgument = kOwnFailures + 0x200,  // a missing buffer or text, or a place too small
    TargetNotAllowed,                    // no target, or one of a kind the command is not sent to
    ReservedTarget,                      // a request aimed at a target of the reserved kind
    NoTarget,                            // a request without a target kind
    NotSupported,                        // a command object without the sector-clearing command
};
