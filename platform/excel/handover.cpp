#include "excel/handover.h"

#include "excel/desktophandover.h"

#include <mutex>

namespace excel {

namespace {

std::mutex g_mutex;
std::shared_ptr<HandOver> g_forTesting;

} // namespace

std::shared_ptr<HandOver> CurrentHandOver()
{
    std::lock_guard lock(g_mutex);
    if (g_forTesting)
        return g_forTesting;
    static const std::shared_ptr<HandOver> desktop = std::make_shared<DesktopHandOver>();
    return desktop;
}

void SetHandOverForTesting(std::shared_ptr<HandOver> handOver)
{
    std::lock_guard lock(g_mutex);
    g_forTesting = std::move(handOver);
}

} // namespace excel
