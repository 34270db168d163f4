// Random texts through the hex-text conversion; the output buffer is exactly
// as large as the conversion may need, so any overrun is caught.
#include "console/protocol.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    const size_t capacity = size / 2;
    auto out = std::make_unique<BYTE[]>(capacity); // exactly what the text may need
    const int written = HexTextToBytes(text, out.get());
    if (written < 0 || static_cast<size_t>(written) > capacity)
        __builtin_trap();
    return 0;
}
