// 16-bit surfaces: memory, locks, the strict fast blit and colour fill, loss, presenting.
#include "plat/surface.h"

#include <algorithm>
#include <cstring>

#include "plat/backend.h"
#include "plat/cpu.h"
#include "plat/dc.h"
#include "plat/headless_display.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace plat {

namespace {

// The backend's display controls, or null while no backend is installed, so the surface code can
// run before a backend exists.
DisplayControls* controls() { return hasBackend() ? backend().displayControls() : nullptr; }

// The backend's loss counter. Without a backend or controls it reads 0, so a surface made then
// counts as lost once a counter appears that is not 0.
std::uint32_t currentGeneration() {
    DisplayControls* c = controls();
    return c ? c->lossGeneration : 0;
}

// Row policies of the blit walker. Each copies n pixels from s to d; the rows never overlap
// (overlapping blits are staged through a copy first).
struct OpaqueRow {
    void operator()(std::uint16_t* __restrict d, const std::uint16_t* __restrict s, int n) const {
        // memcpy fits here because the restrict pointers promise the two rows share no bytes; n
        // pixels are 2n bytes.
        std::memcpy(d, s, static_cast<std::size_t>(n) * 2);
    }
};

#if defined(__x86_64__)
// Sixteen pixels at a time where the processor has AVX2; blocks that are all key are skipped
// without touching the target, blocks without key are stored whole.
__attribute__((target("avx2"))) int keyedRowAvx2(std::uint16_t* __restrict d, const std::uint16_t* __restrict s, int n,
                                                 std::uint16_t key) {
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i isKey = _mm256_cmpeq_epi16(v, k);
        // movemask gives one bit per byte, so each 16-bit pixel sets two bits, and all 32 bits are
        // set only when all sixteen pixels equal the key.
        unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(isKey));
        if (mask == 0xFFFFFFFFu) continue;
        // In a mixed block, blendv takes the target's bytes in the key lanes and the source's
        // bytes elsewhere, so key pixels leave the target as it was.
        if (mask != 0) v = _mm256_blendv_epi8(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i)), isKey);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), v);
    }
    // Returns how many pixels it handled, always a multiple of 16; the caller finishes the rest.
    // For example, n = 37 returns 32.
    return i;
}

// The paths of this processor, as VORN_CPU leaves them.
const bool kHasSse2 = cpu().sse2;
// Both flags are read once, during static initialisation.
const bool kHasAvx2 = cpu().avx2;
#endif

struct KeyedRow {
    std::uint16_t key;
    void operator()(std::uint16_t* __restrict d, const std::uint16_t* __restrict s, int n) const {
        int i = 0;
#if defined(__x86_64__)
        // AVX2 handles what fits in 16s, and the SSE2 loop resumes from i. With n = 37, AVX2
        // covers 32 pixels, SSE2 covers none (32 + 8 > 37) and the scalar tail covers 5.
        if (kHasAvx2) i = keyedRowAvx2(d, s, n, key);
        if (kHasSse2) {
            const __m128i k = _mm_set1_epi16(static_cast<short>(key));
            for (; i + 8 <= n; i += 8) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                __m128i isKey = _mm_cmpeq_epi16(v, k);
                int mask = _mm_movemask_epi8(isKey);
                if (mask == 0xFFFF) continue;  // all transparent
                if (mask != 0) {
                    __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
                    // SSE2 has no byte blend, so the select is done bitwise: old in the key lanes
                    // and v elsewhere.
                    v = _mm_or_si128(_mm_and_si128(isKey, old), _mm_andnot_si128(isKey, v));
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
            }
        }
#endif
        // The scalar tail. Off x86-64, or without SSE2, it walks the whole row, writing only the
        // pixels that differ from the key.
        for (; i < n; ++i)
            if (s[i] != key) d[i] = s[i];
    }
};

// The blits' row walker; the fuzz build leaves it and its row policies, inlined into it, out of
// coverage (fuzz/pixel-rows.ignorelist).
template <class RowOp>
[[gnu::noinline]] void walkRows(Surface& dst, int x, int y, const Surface& src, const Rect& r, RowOp op) {
    // Every row has r's width. x,y is the target's top-left and r is read from src; no bounds are
    // checked here, so callers must check first.
    const int w = r.width();
    for (int row = 0; row < r.height(); ++row)
        op(dst.rowPointer(y + row) + x, src.rowPointer(r.top + row) + r.left, w);
}

}  // namespace

// Negative sizes become 0. Pitch is two bytes per pixel plus any padding. calloc zero-fills and
// asks for at least one byte, so an empty surface still has memory. The generation recorded here
// marks the surface as current.
Surface::Surface(int width, int height, PixelFormat format, int rowPaddingBytes)
    : width_(width > 0 ? width : 0),
      height_(height > 0 ? height : 0),
      format_(format),
      pitch_(width_ * 2 + (rowPaddingBytes > 0 ? rowPaddingBytes : 0)),
      memory_(static_cast<unsigned char*>(
          std::calloc(std::max<std::size_t>(1, static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_)), 1))),
      generation_(currentGeneration()) {}

// Frees any device context that getDC handed out and releaseDC never took back.
Surface::~Surface() { delete dc_; }

// Lost once the backend's loss counter differs from the value recorded at construction or at the
// last restore.
bool Surface::isLost() const { return generation_ != currentGeneration(); }

SurfaceStatus Surface::restore() {
    // Only the generation is re-recorded, for this surface and its back buffer; the pixels are not
    // touched.
    generation_ = currentGeneration();
    if (backBuffer_) backBuffer_->generation_ = generation_;
    return kSurfaceOk;
}

SurfaceStatus Surface::lock(const Rect* rect, LockedRect& out) {
    if (isLost()) return kSurfaceLost;
    if (busy()) return kSurfaceBusy;
    // A null rect means the whole surface. The pointer handed out addresses the rect's top-left,
    // but the pitch is the whole surface's, so the caller steps rows by pitchBytes.
    Rect r = rect ? *rect : bounds();
    if (!bounds().containsRect(r)) return kSurfaceBadRect;
    out.pixels = rowPointer(r.top) + r.left;
    out.pitchBytes = pitch_;
    out.width = r.width();
    out.height = r.height();
    locked_ = true;
    return kSurfaceOk;
}

SurfaceStatus Surface::unlock() {
    // A second unlock reports not-locked instead of succeeding.
    if (!locked_) return kSurfaceNotLocked;
    locked_ = false;
    return kSurfaceOk;
}

SurfaceStatus Surface::copyRect(int x, int y, Surface& src, const Rect& r, unsigned flags) {
    // The key applies only when the flag asks for it and the source has a key set.
    bool keyed = (flags & kBltSrcColourKey) && src.hasKey_;
    Rect dst{x, y, x + r.width(), y + r.height()};
    // Overlap is possible only within one surface, and it is tested on half-open rectangles.
    bool overlap = &src == this && dst.left < r.right && r.left < dst.right && dst.top < r.bottom && r.top < dst.bottom;
    if (overlap) {
        // Overlapping blit within one surface: read the source first.
        Surface staged(r.width(), r.height(), format_);
        // The first pass copies opaquely into the staging surface, so the key is tested once, on
        // the write back. Key pixels therefore still leave the target unchanged.
        walkRows(staged, 0, 0, *this, r, OpaqueRow{});
        Rect all = staged.bounds();
        if (keyed)
            walkRows(*this, x, y, staged, all, KeyedRow{src.key_});
        else
            walkRows(*this, x, y, staged, all, OpaqueRow{});
        return kSurfaceOk;
    }
    if (keyed)
        walkRows(*this, x, y, src, r, KeyedRow{src.key_});
    else
        walkRows(*this, x, y, src, r, OpaqueRow{});
    return kSurfaceOk;
}

SurfaceStatus Surface::bltFast(int x, int y, Surface& src, const Rect& srcRect, unsigned flags) {
    // Checks run in order: lost, then busy, then the source rect.
    if (isLost() || src.isLost()) return kSurfaceLost;
    if (busy() || src.busy()) return kSurfaceBusy;
    if (!src.bounds().containsRect(srcRect)) return kSurfaceBadRect;
    if (kind_ == Kind::WindowPrimary) {
        // Screen coordinates, clipped to the window's client area.
        Rect client = clipWindow_ ? clientRectOnScreen(clipWindow_) : Rect{0, 0, width_, height_};
        // Screen coordinates become surface coordinates by subtracting the client origin. With
        // client.left 100, x 90 and width 32, dst.left is -10, so the clip moves s.left right by
        // 10 and sets dst.left to 0.
        Rect dst{x - client.left, y - client.top, x - client.left + srcRect.width(), y - client.top + srcRect.height()};
        Rect s = srcRect;
        if (dst.left < 0) { s.left -= dst.left; dst.left = 0; }
        if (dst.top < 0) { s.top -= dst.top; dst.top = 0; }
        if (dst.right > width_) { s.right -= dst.right - width_; dst.right = width_; }
        if (dst.bottom > height_) { s.bottom -= dst.bottom - height_; dst.bottom = height_; }
        // A blit clipped to nothing copies nothing, yet still presents and reports success.
        if (!s.empty()) copyRect(dst.left, dst.top, src, s, flags);
        present();
        return kSurfaceOk;
    }
    Rect dst{x, y, x + srcRect.width(), y + srcRect.height()};
    // Other targets are not clipped: a destination reaching outside the surface is refused whole.
    if (!bounds().containsRect(dst)) return kSurfaceBadRect;
    return copyRect(x, y, src, srcRect, flags);
}

SurfaceStatus Surface::fill(const Rect* rect, std::uint16_t value) {
    if (isLost()) return kSurfaceLost;
    if (busy()) return kSurfaceBusy;
    Rect r = rect ? *rect : bounds();
    if (!bounds().containsRect(r)) return kSurfaceBadRect;
    // The first row pixel by pixel, the others copied from it (a whole map layer is filled
    // once per map load).
    std::uint16_t* first = rowPointer(r.top) + r.left;
    for (int i = 0; i < r.width(); ++i) first[i] = value;
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(rowPointer(y) + r.left, first, static_cast<std::size_t>(r.width()) * 2);
    // Window-primary surfaces show each change immediately.
    if (kind_ == Kind::WindowPrimary) present();
    return kSurfaceOk;
}

DeviceContext* Surface::getDC() {
    // Returns null when the surface is lost or busy.
    if (isLost() || busy()) return nullptr;
    dc_ = new DeviceContext(*this);
    return dc_;
}

SurfaceStatus Surface::releaseDC(DeviceContext* dc) {
    // Only the context handed out last is accepted.
    if (!dc || dc != dc_) return kSurfaceFailed;
    delete dc_;
    dc_ = nullptr;
    if (kind_ == Kind::WindowPrimary) present();
    return kSurfaceOk;
}

SurfaceStatus Surface::flip() {
    // Flipping presents the back buffer's pixels; no buffers are swapped.
    if (kind_ != Kind::FlipPrimary || !backBuffer_) return kSurfaceFailed;
    if (isLost() || backBuffer_->isLost()) return kSurfaceLost;
    if (busy() || backBuffer_->busy()) return kSurfaceBusy;
    backBuffer_->present();
    return kSurfaceOk;
}

void Surface::present() {
    // Does nothing without a backend. The frame covers the whole surface from row 0 at its pitch,
    // and is555 tells the backend which 16-bit layout the pixels use.
    if (!hasBackend()) return;
    FrameView frame;
    frame.pixels = rowPointer(0);
    frame.width = width_;
    frame.height = height_;
    frame.pitchBytes = pitch_;
    frame.is555 = format_.is555();
    backend().present(frame);
}

}  // namespace plat
