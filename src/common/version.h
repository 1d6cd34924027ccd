// The program's version text, from the version fields set by the build.
#pragma once

#include <string>

namespace wendrake {

struct VersionFields {
  int major;
  int minor;
  int bug;
  int stage;  // 3 final, 2 beta, anything else development or alpha
  int nonRelease;
};

VersionFields appVersion();
// "v" + major + "." + minor + bug + stage suffix ("v5.00", "v5.101f2", "v5.12b3").
std::string formatVersion(const VersionFields& v);
inline std::string gmGetAppVersionString() { return formatVersion(appVersion()); }

}  // namespace wendrake
