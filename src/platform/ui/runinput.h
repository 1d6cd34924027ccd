// What the user does while a handler runs. A run works with no event processing, so a click, a key or
// a close made meanwhile waits in the window system's queue and reaches the window once the run is
// over: a click on the button that started a long copy would start a second one. So, at the end of a
// run that took long enough to be seen as working, what waited is handed out at once with the user's
// input dropped (Qt's sync: a round trip to the display, then its events), and a close asked for then
// is held and done when the run is over. Before a dialog or box of a run opens, what waited is handed
// out the same way: the box blocks the windows under it, and Qt drops a close asked for a blocked
// window, so it is held then, while the window can still take it.
#pragma once

#include <cstdint>

namespace wendrake::ui {

// A run shorter than this drops nothing at its end: it was not seen as working, so what the user did
// meanwhile was aimed at the window as it stood; and the release of a press that started a run (a
// field that lost its focus to a click on a button) must still reach the button.
inline constexpr int64_t kRunSeenWorkingMs = 100;

// One handler's run, for as long as it lives; runHandler keeps one. Runs nest: only the outermost
// one's end drops what waited and does the closes it held.
class RunInput {
 public:
  RunInput() noexcept;
  ~RunInput();
  RunInput(const RunInput&) = delete;
  RunInput& operator=(const RunInput&) = delete;
};

// Called before a dialog or box of a run is made: hands out what waited, dropping the user's input
// and holding a window's close for the run's end (before it is made, so that none of the dialog's own
// queued work runs before it shows). Outside a run it does nothing.
void settleInputBeforeDialog() noexcept;

}  // namespace wendrake::ui
