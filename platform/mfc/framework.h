// Start-up of the framework over the toolkit: the classic look, high-DPI
// scaling, serving of cross-thread sends in every event loop, the message
// box presenter and the dialogs' keyboard interface.
#pragma once

#include "win32/types.h"

namespace mfc {

// Before the QApplication exists: toolkit settings that must come first.
void PrepareToolkit();
// Once the QApplication exists, on the user-interface thread.
void InitFramework();
// The C locale's numbers whatever the environment says (InitFramework does it).
void UseProgramNumberFormat();
void ShutdownFramework();

// The innermost running modal dialog (owner of application message boxes).
HWND ActiveModalWindow();
void PushModalWindow(HWND hWnd);
void PopModalWindow(HWND hWnd);

} // namespace mfc
