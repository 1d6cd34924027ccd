/*
 * Gives the shared team-count patch window the PC executable's texts, sizes and patch target.
 */
#include "utilities/windowpcpatch.h"

namespace wendrake {

namespace {
// The base window keeps this Look by reference, so it must live at namespace scope and outlast
// every window.
const WindowTeamCountPatch::Look kLook = {
    "Patching the file CC2.exe",
    433,
    216,
    "CC2.exe\rpatching (PC-version)",
    "select PC-version:",
    "(file to be patched: 'CC2.exe')",
    10,
    35,
    12,
    kPCPatchTarget,
};
}  // namespace

WindowPCpatch::WindowPCpatch() : WindowTeamCountPatch(kClassName, kLook) {}

}  // namespace wendrake
