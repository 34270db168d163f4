#include "excel/dispatchobject.h"

namespace excel {

void ReturnObject(VARIANT *result, IDispatch *object)
{
    if (!result) {
        object->Release();
        return;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

void DescribeError(EXCEPINFO *exception, SCODE code, const std::string &description)
{
    if (!exception)
        return;
    *exception = EXCEPINFO{};
    exception->bstrSource = SysAllocStringFromAnsi("Excel.Application");
    exception->bstrDescription = SysAllocStringFromAnsi(description.c_str());
    exception->scode = code;
}

} // namespace excel
