// JPEG encoding on libjpeg-turbo. The library's default error handler ends the process, so an
// error jumps back here instead and its message goes to the debugger trace.
#include "plat/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "plat/backend.h"
#include "plat/system.h"

namespace plat {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// The compressed bytes go into a vector of ours, grown a block at a time, so that an error at
// any point leaves nothing for the library or for us to free twice.
struct VectorDestination {
    jpeg_destination_mgr base;
    std::vector<std::uint8_t> bytes;
    static constexpr std::size_t kBlock = 16384;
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

void initDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->bytes.resize(VectorDestination::kBlock);
    dest->base.next_output_byte = dest->bytes.data();
    dest->base.free_in_buffer = dest->bytes.size();
}

// The block is full: grow the vector. A refused growth (or the test backend's injected
// "jpegOutput" failure) ends the encoding through the error handler.
boolean growDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    const std::size_t used = dest->bytes.size();
    if (hasBackend() && backend().failureInjected("jpegOutput")) ERREXIT(cinfo, JERR_FILE_WRITE);
    bool grown = true;
    try {
        dest->bytes.resize(used + VectorDestination::kBlock);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->base.next_output_byte = dest->bytes.data() + used;
    dest->base.free_in_buffer = dest->bytes.size() - used;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<VectorDestination*>(cinfo->dest);
    dest->bytes.resize(dest->bytes.size() - dest->base.free_in_buffer);
}

}  // namespace

bool encodeJpeg(const std::uint8_t* bgr, int width, int height, int quality, std::string& out) {
    if (!bgr || width <= 0 || height <= 0) return false;
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    // On the heap, so that nothing the error path uses lives in a local changed after setjmp.
    const auto dest = std::make_unique<VectorDestination>();
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = onMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    dest->base.init_destination = initDestination;
    dest->base.empty_output_buffer = growDestination;
    dest->base.term_destination = termDestination;
    cinfo.dest = &dest->base;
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
    jpeg_destroy_compress(&cinfo);
    out.assign(reinterpret_cast<const char*>(dest->bytes.data()), dest->bytes.size());
    return true;
}

}  // namespace plat
