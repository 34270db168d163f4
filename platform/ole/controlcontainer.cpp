/*
 * Enabling the container only runs the warm-ups of the registered automation servers.
 */
#include "ole/controlcontainer.h"

#include "ole/progid.h"

void AfxEnableControlContainer() { OleWarmUpServers(); }
