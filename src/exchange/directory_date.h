#pragma once

#include <string>

#include "platform/runtime/types.h"

namespace pordex::exchange {

// The day of the directory loaded in the working folder (its business day, or the message's
// date where none was given); 0 when none was loaded with its date, or it cannot be read.
LONG loadedDirectoryDay();

// Days after which a directory counts as outdated: banks open, merge and close every week.
inline constexpr LONG kDirectoryOutdatedDays = 30;

// The notice the main menu gives once a day when the directory of `directoryDay` is more than
// kDirectoryOutdatedDays older than `today`; empty when it is not (or no date is known).
std::string outdatedNotice(LONG directoryDay, LONG today);

}  // namespace pordex::exchange
