// Dates as text for files that record when they were written.
#pragma once

#include <ctime>
#include <string>

namespace wendrake {

// The date of `when` in the user's short date form (the locale's own, "12/31/24" without one).
std::string shortDate(std::time_t when);
// Today's date in the short date form.
std::string currentShortDate();

}  // namespace wendrake
