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
    44,
    10,
    kMacPatchTarget,
};
}  // namespace

WindowExePatch::WindowExePatch() : WindowTeamCountPatch(kClassName, kLook) {}

}  // namespace wendrake
