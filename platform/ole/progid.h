// The class registry: which automation server answers to a ProgID. A server
// registers itself when its library is linked in, as installing it would on
// Windows.
#pragma once

#include "ole/dispatch.h"

#include <functional>
#include <string>

// Starts the server and returns its top-level object with one reference, or
// a failure code (for example CO_E_SERVER_EXEC_FAILURE when it cannot run).
using OleServerFactory = std::function<HRESULT(LPDISPATCH *object)>;

// Gets the server ready ahead of its first start (a server whose start has
// to find out whether its program is there begins finding out), so that the
// program's first CreateDispatch, in a click, does not wait for it. Returns
// at once.
using OleServerWarmUp = std::function<void()>;

// ProgIDs are compared without regard to letter case, as registry keys are.
// Registering a ProgID again replaces its factory and warm-up and returns the
// old factory.
OleServerFactory OleRegisterServer(const std::string &progId, OleServerFactory factory, OleServerWarmUp warmUp = {});
void OleUnregisterServer(const std::string &progId);

// Runs the warm-up of every registered server that has one.
void OleWarmUpServers();

// CO_E_CLASSSTRING for a ProgID nobody registered, CO_E_NOTINITIALIZED on a
// thread without CoInitialize, otherwise the factory's result.
HRESULT OleCreateServer(const std::string &progId, LPDISPATCH *object);

// Registers a server from a static object in the server's library.
struct OleServerRegistration {
    OleServerRegistration(const char *progId, OleServerFactory factory, OleServerWarmUp warmUp = {});
};
