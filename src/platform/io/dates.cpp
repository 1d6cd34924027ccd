#include "platform/io/dates.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace wendrake {

namespace {
std::locale userLocale() {
  try {
    return std::locale("");
  } catch (const std::runtime_error&) {
    // An environment that names a locale the system lacks: fall back to the plain form.
    return std::locale::classic();
  }
}
}  // namespace

std::string shortDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  std::ostringstream text;
  // Built once: loading the locale's data costs more than the rest of a small table's save.
  static const std::locale locale = userLocale();
  text.imbue(locale);
  text << std::put_time(&local, "%x");
  return text.str();
}

std::string currentShortDate() { return shortDate(std::time(nullptr)); }

}  // namespace wendrake
