/*
 * Keeps a process-wide map from a lower-cased ProgID to a server's factory and optional warm-up,
 * guarded by one mutex. Entries are usually added by OleServerRegistration statics.
 * OleCreateServer copies the factory out under the lock and runs it after releasing the lock.
 * OleWarmUpServers does the same with the warm-ups.
 */
#include "ole/progid.h"

#include "ole/com.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Lower-cases each byte, so "Some.Server" and "SOME.SERVER" share one entry.
std::string Key(const std::string &progId)
{
    std::string key = progId;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

struct Server {
    OleServerFactory factory;
    OleServerWarmUp warmUp;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Server> servers;
};

// Built on first use, since servers register from static objects whose order
// of construction is not known.
Registry &TheRegistry()
{
    // A function-local static is built on its first call, and the language makes that first call's
    // initialisation thread-safe.
    static Registry registry;
    return registry;
}

} // namespace

OleServerFactory OleRegisterServer(const std::string &progId, OleServerFactory factory, OleServerWarmUp warmUp)
{
    Registry &registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // operator[] creates an empty entry for a new ProgID, so previous is then an empty function.
    Server &slot = registry.servers[Key(progId)];
    // The old factory is moved out before the slot is overwritten, so it can be returned.
    OleServerFactory previous = std::move(slot.factory);
    slot = {std::move(factory), std::move(warmUp)};
    return previous;
}

void OleUnregisterServer(const std::string &progId)
{
    Registry &registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // Erasing a ProgID that is not registered does nothing.
    registry.servers.erase(Key(progId));
}

HRESULT OleCreateServer(const std::string &progId, LPDISPATCH *object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    OleServerFactory factory;
    {
        Registry &registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        auto found = registry.servers.find(Key(progId));
        // An entry whose factory is empty counts as unregistered.
        if (found == registry.servers.end() || !found->second.factory)
            return CO_E_CLASSSTRING;
        // The factory is copied so that the lock is not held while the server starts.
        factory = found->second.factory;
    }
    // The registry is checked first, so an unknown ProgID reports CO_E_CLASSSTRING even on a
    // thread that is not initialized.
    if (!OleIsThreadInitialized())
        return CO_E_NOTINITIALIZED;
    HRESULT hr = factory(object);
    // A factory that fails yet sets an object has it released here, so the caller gets null on
    // every failure.
    if (FAILED(hr) && *object) {
        (*object)->Release();
        *object = nullptr;
    }
    return hr;
}

void OleWarmUpServers()
{
    std::vector<OleServerWarmUp> warmUps;
    {
        Registry &registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        for (const auto &entry : registry.servers) {
            if (entry.second.warmUp)
                warmUps.push_back(entry.second.warmUp);
        }
    }
    // Outside the lock, so that a warm-up may use the registry.
    for (const OleServerWarmUp &warmUp : warmUps)
        warmUp();
}

OleServerRegistration::OleServerRegistration(const char *progId, OleServerFactory factory, OleServerWarmUp warmUp)
{
    // The previous factory that registration returns is discarded.
    OleRegisterServer(progId, std::move(factory), std::move(warmUp));
}
