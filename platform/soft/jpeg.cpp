// JPEG encoding on libjpeg-turbo. The library's default error handler ends the process, so an
// error jumps back here instead and its message goes to the debugger trace.
#include "plat/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "plat/system.h"

namespace plat {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // The output buffer lives here, in memory the library holds a pointer to, so that its value
    // is still known after the jump.
    unsigned char* buffer;
    unsigned long size;
};

void onError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    trace("jpeg: ");
    trace(message);
    trace("\n");
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    trace("jpeg: ");
    trace(message);
    trace("\n");
}

}  // namespace

bool encodeJpeg(const std::uint8_t* bgr, int width, int height, int quality, std::string& out) {
    if (!bgr || width <= 0 || height <= 0) return false;
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(errors.buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &errors.buffer, &errors.size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);  // JFIF, YCbCr, chroma 2x2, baseline Huffman tables
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const JDIMENSION stride = static_cast<JDIMENSION>(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgr + static_cast<std::size_t>(cinfo.next_scanline) * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    out.assign(reinterpret_cast<const char*>(errors.buffer), errors.size);
    jpeg_destroy_compress(&cinfo);
    std::free(errors.buffer);
    return true;
}

}  // namespace plat
