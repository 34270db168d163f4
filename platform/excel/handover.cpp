/*
 * Chooses between the test hand-over and the one desktop hand-over, under one mutex so that a test
 * can swap it while reports run.
 */
#include "excel/handover.h"

#include "excel/desktophandover.h"

#include <mutex>

namespace excel {

namespace {

std::mutex g_mutex;
std::shared_ptr<HandOver> g_forTesting;

// Made on first use: making it starts the look-up.
const std::shared_ptr<HandOver> &Desktop()
{
    // A function-local static is built only once, even when threads race here.
    static const std::shared_ptr<HandOver> desktop = std::make_shared<DesktopHandOver>();
    return desktop;
}

} // namespace

std::shared_ptr<HandOver> CurrentHandOver()
{
    std::lock_guard lock(g_mutex);
    if (g_forTesting)
        return g_forTesting;
    return Desktop();
}

void StartHandOver()
{
    std::lock_guard lock(g_mutex);
    if (!g_forTesting)
        Desktop();
}

void SetHandOverForTesting(std::shared_ptr<HandOver> handOver)
{
    std::lock_guard lock(g_mutex);
    g_forTesting = std::move(handOver);
}

} // namespace excel
