// The framework's control-container support, which the program enables once
// as it starts.
#pragma once

// No ActiveX controls exist here and the program places none. What enabling
// the container does instead is get the registered automation servers ready
// (OleWarmUpServers): this is the one call the program makes at its start
// that belongs to automation, and a server whose first start would keep a
// click waiting (the spreadsheet server finding out whether the desktop has
// a spreadsheet program) can begin its slow part here, in the background.
void AfxEnableControlContainer();
