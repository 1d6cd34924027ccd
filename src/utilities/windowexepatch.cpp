#include "utilities/windowexepatch.h"

namespace wendrake {

namespace {
const WindowTeamCountPatch::Look kLook = {
    "Patching the executable file",
    436,
    214,
    "Close Combat 2 executable-file\rpatching (Mac-version)",
    "select Mac-version:",
    "(file to be patched: 'A Bridge Too Far')",
    9,  // at 10 pixels its end would run under the version list
    44,
    10,  // at 11 and 12 pixels the demo's row would not fit the version list
    kMacPatchTarget,
};
}  // namespace

WindowExePatch::WindowExePatch() : WindowTeamCountPatch(kClassName, kLook) {}

}  // namespace wendrake
