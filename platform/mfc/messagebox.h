// Message boxes on the toolkit. A box raised on the user-interface thread
// runs its own modal loop there; a box raised on another thread (the serial
// link's error box) is shown by the user-interface thread, without an owner
// and without disabling any window, while the raising thread waits for it.
// In both cases the test responder is asked every few milliseconds while the
// box is open, so that tests answer boxes while everything else runs on.
#pragma once

namespace mfc {

void InstallMessageBoxPresenter();
void RemoveMessageBoxPresenter();

} // namespace mfc
