// DIB drawing of arbitrary bytes: a BMP file of any content drawn onto small surfaces, in both
// pixel formats and at offsets that clip on every side. Nothing may be read or written outside
// the file or the surface.
#include <cstddef>
#include <cstdint>

#include "plat/dc.h"
#include "plat/dib.h"
#include "plat/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plat::Surface s565(48, 32, plat::PixelFormat::rgb565(), 6);
    static plat::Surface s555(17, 9, plat::PixelFormat::rgb555());
    int w = 0, h = 0;
    plat::dibSize(data, size, w, h);
    for (plat::Surface* s : {&s565, &s555}) {
        plat::DeviceContext* dc = s->getDC();
        dc->drawDib(0, 0, data, size);
        dc->drawDib(-5, s->height() - 3, data, size);
        dc->drawDib(s->width() - 2, -7, data, size);
        s->releaseDC(dc);
    }
    return 0;
}
