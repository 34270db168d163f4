#include "excel/server.h"

#include "excel/applicationobject.h"
#include "excel/handover.h"
#include "ole/progid.h"

// Referenced from the link options of the excel library, so that this file,
// and with it the registration below, is linked into every program using it.
extern "C" {
int pm_excel_server_link_anchor = 0;
}

namespace excel {

const char kProgId[] = "Excel.Application";

HRESULT CreateApplication(LPDISPATCH *object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    std::shared_ptr<HandOver> handOver = CurrentHandOver();
    if (!handOver->IsAvailable())
        return CO_E_SERVER_EXEC_FAILURE;
    *object = new ApplicationObject(std::move(handOver));
    return S_OK;
}

namespace {

// Warming the server up starts the hand-over, whose first answer takes the
// better part of a second to find.
const OleServerRegistration g_registration(kProgId, CreateApplication, StartHandOver);

} // namespace

} // namespace excel
