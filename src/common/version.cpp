/*
 * Builds the version text from fields the build defines; minor and bug are joined without a
 * separator, so major 5, minor 10, bug 1 gives "v5.101".
 */
#include "common/version.h"

namespace wendrake {

VersionFields appVersion() {
  return VersionFields{WENDRAKE_VERSION_MAJOR, WENDRAKE_VERSION_MINOR, WENDRAKE_VERSION_BUG, WENDRAKE_VERSION_STAGE,
                       WENDRAKE_VERSION_NONRELEASE};
}

std::string formatVersion(const VersionFields& v) {
  std::string text = "v" + std::to_string(v.major) + "." + std::to_string(v.minor) + std::to_string(v.bug);
  if (v.stage == 3) {
    // A final release with nonRelease 0 gets no suffix at all.
    if (v.nonRelease > 0) text += "f" + std::to_string(v.nonRelease);
  } else if (v.stage == 2) {
    text += "b" + std::to_string(v.nonRelease);
  } else {
    text += "a" + std::to_string(v.nonRelease);
  }
  return text;
}

}  // namespace wendrake
