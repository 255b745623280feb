// The renderer: display set-up and the surface table, picture caches, blits, effects, text.
#include "Graph.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "Log.h"
#include "QPK_File.h"
#include "Tip.h"
#include "plat/cpu.h"
#include "plat/dib.h"
#include "plat/system.h"
#include "plat/window.h"

namespace {

// The colour key of the 5-6-5 surfaces. Every pixel effect below returns a pixel of exactly this
// value unchanged, except BlendPixel, which has no such test.
constexpr std::uint16_t kMagenta565 = 0xF81F;
constexpr plat::Colour kMagenta = plat::rgb(255, 0, 255);

// A picture's cache key, "%d%s": the package index and the picture name, on the stack where it
// fits (every picture name of the game does).
class CacheKey {
public:
    // The digits go first, at most 16 of them; the name follows in the buffer when digits and name
    // fit in its 128 bytes. For example, package 3 and "a.bmp" give "3a.bmp". A longer key is
    // built in m_strLong. view() points into this object, which is why copying is deleted.
    CacheKey(int package, const char* name) {
        char* end = std::to_chars(m_szKey, m_szKey + 16, package).ptr;
        const std::size_t length = std::strlen(name);
        const std::size_t digits = static_cast<std::size_t>(end - m_szKey);
        if (digits + length <= sizeof m_szKey) {
            std::memcpy(end, name, length);
            m_view = std::string_view(m_szKey, digits + length);
        } else {
            m_strLong.assign(m_szKey, digits).append(name, length);
            m_view = m_strLong;
        }
    }
    CacheKey(const CacheKey&) = delete;
    CacheKey& operator=(const CacheKey&) = delete;
    std::string_view view() const { return m_view; }

private:
    char m_szKey[128];
    std::string m_strLong;
    std::string_view m_view;
};

}  // namespace

// Finds the raw pixel value the surface stores for a colour. The colour is written at pixel (0, 0)
// through a device context, read back under a lock and then replaced with the old value. If the
// lock fails, the result is 0xFFFFFFFF, as it is for a null surface.
std::uint32_t ColorMatch(plat::Surface* surface, plat::Colour colour) {
    if (!surface) return 0xFFFFFFFF;
    plat::Colour old = plat::CLR_INVALID;
    if (plat::DeviceContext* dc = surface->getDC()) {
        old = dc->getPixel(0, 0);
        dc->setPixel(0, 0, colour);
        surface->releaseDC(dc);
    }
    std::uint32_t value = 0xFFFFFFFF;
    plat::LockedRect locked;
    if (surface->lock(nullptr, locked) == plat::kSurfaceOk) {
        value = locked.pixels[0];
        // Formats under 32 bits keep only their low bitCount bits, so a 16-bit surface yields a
        // value of 0..0xFFFF.
        if (surface->format().bitCount < 32) value &= (1u << surface->format().bitCount) - 1;
        surface->unlock();
    }
    // If the first device context was not had, old is still CLR_INVALID, and that is what gets
    // written back.
    if (plat::DeviceContext* dc = surface->getDC()) {
        dc->setPixel(0, 0, old);
        surface->releaseDC(dc);
    }
    return value;
}

// The key is the matched value cut to 16 bits, so a failed match sets 0xFFFF. Any non-null surface
// gets kSurfaceOk.
plat::SurfaceStatus SetColorKey(plat::Surface* surface, plat::Colour colour) {
    if (!surface) return plat::kSurfaceFailed;
    surface->setColourKey(static_cast<std::uint16_t>(ColorMatch(surface, colour)));
    return plat::kSurfaceOk;
}

plat::Rect MakeRect(int left, int top, int right, int bottom) { return plat::Rect{left, top, right, bottom}; }

// Trims a blit so that it starts inside the target and ends at its right and bottom edges. It
// works in 64 bits, so sums such as x + sourceWidth cannot overflow. Example: a 640x480 target, x
// = -10, source left 0, width 100 gives a source of 10..100 drawn at x 0. With x = 600 instead,
// the right edge becomes 0 + 640 - 600 = 40.
SClippedBlt ClipBlt(int targetWidth, int targetHeight, int x, int y, int sourceLeft, int sourceTop, int sourceWidth,
                    int sourceHeight) {
    const long long L = sourceLeft, T = sourceTop, W = sourceWidth, H = sourceHeight, X = x, Y = y;
    long long left = L, top = T, dx = X, dy = Y;
    if (X < 0) {
        left = L - X;
        dx = 0;
    }
    if (Y < 0) {
        top = T - Y;
        dy = 0;
    }
    const long long right = X + W >= targetWidth ? L + targetWidth - X : L + W;
    const long long bottom = Y + H >= targetHeight ? T + targetHeight - Y : T + H;
    auto fits = [](long long v) { return v >= INT_MIN && v <= INT_MAX; };
    SClippedBlt clip;
    // An edge outside int's range returns the clip as it was default-built.
    if (!fits(left) || !fits(top) || !fits(right) || !fits(bottom)) return clip;
    clip.source = plat::Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
    clip.x = static_cast<int>(dx);
    clip.y = static_cast<int>(dy);
    return clip;
}

CGraph::CGraph()
    : m_pPackFile(std::make_unique<CQPK_File>()), m_pLog(std::make_unique<CLog>(CLog::kFileName, false)) {
    m_pTip = new STip();
}

CGraph::~CGraph() {
    ClearBitmapCache(0);
    ClearBitmapCache(1);
    m_pLog.reset();
    delete m_pTip;
    m_pTip = nullptr;
    m_hFont.reset();
    if (m_pPackFile) m_pPackFile->Close();
    m_pPackFile.reset();
    ReleaseSurfaces();
}

// Mode 0 is full screen; every other value is windowed.
bool CGraph::InitDDraw(int mode) { return mode == 0 ? InitFullScreen() : InitWindowed(); }

// The old surface in the slot is replaced either way; on failure the slot is left null.
bool CGraph::CreateSurface(std::unique_ptr<plat::Surface>& surface, int width, int height) {
    if (!m_pDD) return false;
    surface = m_pDD->createSurface(width, height);
    return surface != nullptr;
}

// Surfaces 2 to 7, in table order; each failure is one log line.
bool CGraph::CreateWorkSurfaces() {
    // Work surfaces in the order of their indices from SURFACE_GROUND on, with the log line each
    // failure writes.
    static const struct {
        int width, height;
        const char* failure;
    } table[] = {
        {3200, 1600, "Create Layer Surface...  failed!"}, {3200, 1600, "Create Layer Surface...  failed!"},
        {3200, 1600, "Create Layer Surface...  failed!"}, {640, 640, "Create Tile Surface...  failed!"},
        {2048, 1600, "Create Object Surface...  failed!"}, {640, 480, "Create Temp Surface...  failed!"},
    };
    // The table's order must match the surface indices: entry i fills index SURFACE_GROUND + i.
    // The first failure stops the loop, and the surfaces made before it stay.
    for (int i = 0; i < 6; ++i) {
        const int index = SURFACE_GROUND + i;
        if (!CreateSurface(m_ownedSurface[index], table[i].width, table[i].height)) {
            m_pLog->Write("%s", table[i].failure);
            return false;
        }
        m_pSurface[index] = m_ownedSurface[index].get();
    }
    return true;
}

// Windowed start-up: a display, the cooperative level without full screen, a primary surface in
// the desktop's format, an owned 640x480 back buffer, a clipper, the work surfaces, then Finish.
// Each step that fails returns false, and most of them write one log line first.
bool CGraph::InitWindowed() {
    m_pDD = plat::Display::create();
    if (!m_pDD) {
        m_pLog->Write("%s", "Create DirectDraw...  failed!");
        return false;
    }
    plat::WindowHandle window = plat::activeWindow();
    if (!m_pDD->setCooperativeLevel(window, false)) {
        m_pLog->Write("%s", "Set Cooperative Level...  failed!");
        return false;
    }
    m_ownedSurface[SURFACE_PRIMARY] = m_pDD->createPrimary(false);
    m_pSurface[SURFACE_PRIMARY] = m_ownedSurface[SURFACE_PRIMARY].get();
    if (!m_pSurface[SURFACE_PRIMARY]) {
        m_pLog->Write("%s", "Create Primary Surface...  failed!");
        return false;
    }
    // The pixel code handles only 16-bit pixels, so any other desktop depth stops start-up with an
    // error box.
    if (m_pSurface[SURFACE_PRIMARY]->format().bitCount != 16) {
        plat::messageBox(window,
                         "\xBE\xAF\xB8\xE6\xA3\xA1\xC4\xFA\xB5\xC4\xD7\xC0\xC3\xE6\xB5\xB1\xC7\xB0\xB2\xBB\xCA\xC7"
                         "16\xCE\xBB\xC9\xAB\xA3\xA1\xB1\xBE\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8\xD4\xCB\xD0\xD0\xA3\xA1\n"
                         "\xC7\xEB\xD4\xDA \xD7\xC0\xC3\xE6\xC9\xCF-\xA1\xB5\xD3\xD2\xBC\xFC-\xA1\xB5\xCA\xF4\xD0\xD4-"
                         "\xA1\xB5\xC9\xE8\xD6\xC3-\xA1\xB5\xD1\xD5\xC9\xAB\xD6\xCA\xC1\xBF \xD6\xD0\xB8\xFC\xB8\xC4"
                         "\xA3\xA1\n\xC8\xBB\xBA\xF3\xD6\xD8\xD0\xC2\xD4\xCB\xD0\xD0\xB1\xBE\xB3\xCC\xD0\xF2",
                         "\xB4\xED\xCE\xF3", plat::MB_ICONERROR);
        return false;
    }
    if (!CreateSurface(m_ownedSurface[SURFACE_BACK], 640, 480)) {
        m_pLog->Write("%s", "Create Buffer Surface...  failed!");
        return false;
    }
    m_pSurface[SURFACE_BACK] = m_ownedSurface[SURFACE_BACK].get();
    if (!m_pDD->setClipper(*m_pSurface[SURFACE_PRIMARY], window)) return false;
    if (!CreateWorkSurfaces()) return false;
    return Finish();
}

bool CGraph::InitFullScreen() {
    m_pDD = plat::Display::create();
    if (!m_pDD) {
        m_pLog->Write("%s", "Create DirectDraw...  failed!");
        return false;
    }
    plat::WindowHandle window = plat::activeWindow();
    if (!m_pDD->setCooperativeLevel(window, true)) {
        m_pLog->Write("%s", "Set Cooperative Level...  failed!");
        return false;
    }
    // Full screen sets 640x480 at 16 bits itself, so it needs no format check.
    if (!m_pDD->setDisplayMode(640, 480, 16)) {
        m_pLog->Write("%s", "Set Display Mode...  failed!");
        return false;
    }
    m_ownedSurface[SURFACE_PRIMARY] = m_pDD->createPrimary(true);
    m_pSurface[SURFACE_PRIMARY] = m_ownedSurface[SURFACE_PRIMARY].get();
    if (!m_pSurface[SURFACE_PRIMARY]) {
        m_pLog->Write("%s", "Create Primary Surface...  failed!");
        return false;
    }
    // The back buffer comes from the primary surface: no m_ownedSurface slot holds it, and only
    // the view pointer is set.
    m_pSurface[SURFACE_BACK] = m_pDD->backBufferOf(*m_pSurface[SURFACE_PRIMARY]);
    if (!m_pSurface[SURFACE_BACK]) {
        m_pLog->Write("%s", "Create Buffer Surface...  failed!");
        return false;
    }
    if (!CreateWorkSurfaces()) return false;
    return Finish();
}

bool CGraph::Finish() {
    // The green mask shifted down by 5 tells the two formats apart. 555 has mask 0x03E0, giving
    // 31, and 565 has mask 0x07E0, giving 63. Any other mask leaves a pixel mask of 0, which the
    // log line still reports as 555.
    const std::uint32_t green = m_pSurface[SURFACE_BACK]->format().greenMask >> 5;
    if (green == 31)
        m_dwPixelMask = PIXEL_MASK_555;
    else if (green == 63)
        m_dwPixelMask = PIXEL_MASK_565;
    else
        m_dwPixelMask = 0;
    m_pLog->Write("%s", m_dwPixelMask == PIXEL_MASK_565 ? "it's 565" : "it's 555");
    // Every layer drawn with a colour key gets magenta as its key; the ground surface gets none,
    // since BltView copies it opaque.
    SetColorKey(m_pSurface[SURFACE_TILE], kMagenta);
    SetColorKey(m_pSurface[SURFACE_OBJECT], kMagenta);
    SetColorKey(m_pSurface[SURFACE_MIDDLE], kMagenta);
    SetColorKey(m_pSurface[SURFACE_TEMP], kMagenta);
    m_hFont = plat::createFont(18, 400, "Segoe UI");
    SetColorKey(m_pSurface[SURFACE_TOP], kMagenta);
    m_pLog->Write("%s", "Init DDraw succeed!");
    return true;
}

// The three layers, bottom first, are each copied from the same view rectangle to (0, 0) of the
// target. The middle and top layers skip their key-coloured pixels.
void CGraph::BltView(plat::Surface& target, const plat::Rect& view) {
    if (plat::Surface* ground = m_pSurface[SURFACE_GROUND]) target.bltFast(0, 0, *ground, view, 0);
    if (plat::Surface* middle = m_pSurface[SURFACE_MIDDLE]) target.bltFast(0, 0, *middle, view, plat::kBltSrcColourKey);
    if (plat::Surface* top = m_pSurface[SURFACE_TOP]) target.bltFast(0, 0, *top, view, plat::kBltSrcColourKey);
}

// Refills the middle layer with its key colour around a 640x480 view at (x, y), so that the layer
// shows nothing there. The fill reaches 10 pixels past each side unless that side is near the
// layer's edge. For example, x = 100 fills columns 90..750, while x = 5 starts at 5. The right
// side keeps its margin only while x + 650 stays within 0..3199.
void CGraph::ClearMiddleLayer(int x, int y) {
    plat::Surface* layer = m_pSurface[SURFACE_MIDDLE];
    if (!layer) return;
    plat::Rect r;
    r.left = x < 10 ? x : x - 10;
    r.right = (x + 650 < 0 || x + 650 > 3199) ? x + 640 : x + 650;
    r.top = y < 10 ? y : y - 10;
    r.bottom = (y + 490 < 0 || y + 490 > 1599) ? y + 480 : y + 490;
    // Magenta in the surface's own format: 0xF81F for 565, 0x7C1F otherwise.
    layer->fill(&r, m_dwPixelMask == PIXEL_MASK_565 ? 0xF81F : 0x7C1F);
}

// Every non-null surface is restored, but the result returned is only the last one's.
plat::SurfaceStatus CGraph::RestoreSurfaces() {
    plat::SurfaceStatus result = plat::kSurfaceOk;
    for (plat::Surface* s : m_pSurface)
        if (s) result = s->restore();
    return result;
}

// Does nothing without a display. Slots are freed from the highest index down, both the owned
// surface and its view, and the display goes last.
void CGraph::ReleaseSurfaces() {
    if (!m_pDD) return;
    for (int i = SURFACE_COUNT - 1; i >= 0; --i) {
        m_ownedSurface[i].reset();
        m_pSurface[i] = nullptr;
    }
    m_pDD.reset();
}

// Any index outside the table gives null, so callers test only the pointer.
plat::Surface* CGraph::SurfaceAt(int index) const {
    return index >= 0 && index < SURFACE_COUNT ? m_pSurface[index] : nullptr;
}

// Finds a picture's bytes by cache and key. A hit moves its entry to the front of the use list,
// making it the newest. A miss first checks the names already found unusable for that package. It
// then switches the package reader if needed, finds and checks the entry, caches the bytes and
// trims the caches to their bound. *loaded becomes true only when this call read the picture.
const std::vector<unsigned char>* CGraph::Picture(int package, const char* name, int cacheFlag, bool* loaded) {
    if (!name || package < 0 || package >= PACKAGE_COUNT) return nullptr;
    auto& cache = Cache(cacheFlag);
    const CacheKey key(package, name);
    if (auto it = cache.find(key.view()); it != cache.end()) {
        m_listUses.splice(m_listUses.begin(), m_listUses, it->second.use);
        return &it->second.bytes;
    }
    // Known not to be had from the package the reader holds: no package is opened for it.
    auto& unusable = m_unusable.byPackage[package];
    if (auto it = unusable.find(std::string_view(name)); it != unusable.end()) {
        ReportUnusable(package, name, key.view(), it->second);
        return nullptr;
    }
    if (package != m_nCurPackage) {
        // A package that cannot be opened leaves the reader empty, so that nothing is found in
        // it (the reader itself would keep answering from the previous package). Opened again,
        // the package may hold what it lacked.
        std::string file(m_szPackage[package], strnlen(m_szPackage[package], sizeof m_szPackage[package]));
        if (!m_pPackFile->Open(file.c_str())) m_pPackFile->Close();
        m_nCurPackage = package;
        // Changing packages drops what was learnt about the new package earlier, so those names
        // are looked up again.
        unusable.clear();
    }
    if (!m_pPackFile->FindEntry(name)) {
        // An empty reason means the entry is absent, which ReportUnusable words as "can not find".
        Unusable(package, name, key.view(), {});
        return nullptr;
    }
    std::vector<unsigned char> data;
    if (std::string why = ReadPicture(data); !why.empty()) {
        Unusable(package, name, key.view(), std::move(why));
        return nullptr;
    }
    // Record order matters: bytes are counted, then the use entry goes to the front, then the
    // cache entry keeps the use entry's iterator. KeepWithinBound relies on this order, since it
    // can then never drop the picture just added.
    if (loaded) *loaded = true;
    m_nCachedBytes += data.size();
    m_listUses.push_front(SPictureUse{cacheFlag, std::string(key.view())});
    auto it = cache.emplace(std::string(key.view()), SCachedPicture{std::move(data), m_listUses.begin()}).first;
    KeepWithinBound();
    return &it->second.bytes;
}

// Returns an empty string when the bytes are read and parse as a drawable BMP, otherwise the
// reason. Sizes from 1 to kMaxPictureBytes are read.
std::string CGraph::ReadPicture(std::vector<unsigned char>& data) {
    const int size = m_pPackFile->GetSize();
    if (size < 0) return "its entry cannot be read";
    if (size == 0) return "its entry is empty";
    if (size > kMaxPictureBytes)
        return "its entry holds " + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxPictureBytes) +
               " a picture may take";
    data.assign(static_cast<std::size_t>(size), 0);
    if (!m_pPackFile->Read(data.data(), 0)) return "its entry cannot be read";
    plat::DibInfo info;
    const char* refused = "";
    // parseDib's reason is appended to the message; it starts as an empty string so that no reason
    // is ever null.
    if (!plat::parseDib(data.data(), data.size(), info, &refused)) return std::string("not a BMP it can draw: ") + refused;
    return {};
}

// Reports the name once, then remembers it with its reason, so later requests for this package
// skip the reader.
void CGraph::Unusable(int package, const char* name, std::string_view key, std::string why) {
    ReportUnusable(package, name, key, why);
    m_unusable.byPackage[package].emplace(name, std::move(why));
}

// Each cache key is reported at most once until ClearBitmapCache(0) clears the set. The message
// goes both to the trace output and to the log.
void CGraph::ReportUnusable(int package, const char* name, std::string_view key, const std::string& why) {
    if (m_unusable.reported.contains(key)) return;
    m_unusable.reported.emplace(key);
    std::string file(m_szPackage[package], strnlen(m_szPackage[package], sizeof m_szPackage[package]));
    const std::string message = why.empty() ? std::string("can not find (bmp:)") + name + " in (epk:)" + file
                                            : std::string("can not use (bmp:)") + name + " in (epk:)" + file + ": " + why;
    plat::trace((message + "\n").c_str());
    m_pLog->Write("%s", message.c_str());
}

// Undoes the three records Picture made: the byte count, the use entry and the cache entry. The
// iterator must belong to the given cache.
void CGraph::Forget(PictureCache& cache, PictureCache::iterator it) {
    m_nCachedBytes -= it->second.bytes.size();
    m_listUses.erase(it->second.use);
    cache.erase(it);
}

void CGraph::KeepWithinBound() {
    // The picture just read is the first of the uses and never let go: no picture is larger
    // than the bound.
    while (m_nCachedBytes > kMaxCachedBytes && m_listUses.size() > 1) {
        // oldest refers into the list, so its key and cacheFlag must be read before Forget erases
        // that entry. Every use entry has a matching cache entry, so find does not come back
        // empty.
        const SPictureUse& oldest = m_listUses.back();
        if (!m_unusable.boundReported) {
            m_pLog->Write("the picture caches hold %zu bytes, more than their %zu: the pictures drawn longest ago are "
                          "let go and read again when drawn (first %s)",
                          m_nCachedBytes, kMaxCachedBytes, oldest.key.c_str());
            // The bound is logged once, naming the first picture let go, until ClearBitmapCache(0)
            // resets the flag.
            m_unusable.boundReported = true;
        }
        PictureCache& cache = Cache(oldest.cacheFlag);
        Forget(cache, cache.find(oldest.key));
    }
}

// Nothing is drawn if the surface gives no device context.
void CGraph::DrawPicture(const std::vector<unsigned char>& picture, plat::Surface* surface, int x, int y) {
    if (plat::DeviceContext* dc = surface->getDC()) {
        dc->drawDib(x, y, picture.data(), picture.size());
        surface->releaseDC(dc);
    }
}

// A picture that is already cached gives false, since Picture sets loaded only when it reads.
bool CGraph::LoadBitmap(int package, const char* name, int cacheFlag) {
    bool loaded = false;
    Picture(package, name, cacheFlag, &loaded);
    return loaded;
}

// Draws only from the cache and never reads a package. It is false when the picture is not cached,
// and true even without a surface, in which case it only marks the picture as used.
bool CGraph::DrawBitmap(int package, const char* name, plat::Surface* surface, int x, int y, int cacheFlag) {
    if (!name) return false;
    auto& cache = Cache(cacheFlag);
    auto it = cache.find(CacheKey(package, name).view());
    if (it == cache.end()) return false;
    m_listUses.splice(m_listUses.begin(), m_listUses, it->second.use);
    if (surface) DrawPicture(it->second.bytes, surface, x, y);
    return true;
}

// Reads the picture if it is not cached; a null surface only loads it.
bool CGraph::LoadAndDrawBitmap(int package, const char* name, plat::Surface* surface, int x, int y, int cacheFlag) {
    const std::vector<unsigned char>* picture = Picture(package, name, cacheFlag, nullptr);
    if (!picture) return false;
    if (surface) DrawPicture(*picture, surface, x, y);
    return true;
}

bool CGraph::DrawBitmapOnSurface(int package, const char* name, int surface, int x, int y, int cacheFlag) {
    return LoadAndDrawBitmap(package, name, SurfaceAt(surface), x, y, cacheFlag);
}

// Uses cache 0, so a picture first read here stays in that cache.
bool CGraph::GetBitmapSize(int package, const char* name, int& width, int& height) {
    const std::vector<unsigned char>* picture = Picture(package, name, 0, nullptr);
    return picture && plat::dibSize(picture->data(), picture->size(), width, height);
}

// Draws the picture at (0, 0) of the middle layer, then copies that block with its colour key to
// (x, y) of the target. A missing or unreadable picture returns 0 before any surface is looked at.
plat::SurfaceStatus CGraph::BltBitmap(int package, const char* name, int target, int x, int y) {
    int width = 0, height = 0;
    const std::vector<unsigned char>* picture = Picture(package, name, 0, nullptr);
    if (!picture || !plat::dibSize(picture->data(), picture->size(), width, height)) return 0;
    plat::Surface* scratch = m_pSurface[SURFACE_MIDDLE];
    plat::Surface* dst = SurfaceAt(target);
    if (!scratch || !dst) return plat::kSurfaceFailed;
    DrawPicture(*picture, scratch, 0, 0);
    return dst->bltFast(x, y, *scratch, plat::Rect{0, 0, width, height}, plat::kBltSrcColourKey);
}

// Returns true whether or not both surfaces exist and whatever the blit does.
bool CGraph::BltClipped(int target, int targetWidth, int targetHeight, int source, unsigned flags, int x, int y,
                        int sourceLeft, int sourceTop, int sourceWidth, int sourceHeight) {
    const SClippedBlt clip = ClipBlt(targetWidth, targetHeight, x, y, sourceLeft, sourceTop, sourceWidth, sourceHeight);
    plat::Surface* dst = SurfaceAt(target);
    plat::Surface* src = SurfaceAt(source);
    if (dst && src) dst->bltFast(clip.x, clip.y, *src, clip.source, flags);
    return true;
}

// The effects' pixel rules on 5-6-5 fields, in 16-bit arithmetic so that the row loops
// vectorise on narrow lanes; the rows are built for AVX2 and for plain x86-64, and the loader
// picks the one the processor runs.
#if defined(__x86_64__) && defined(__GNUC__)
#define VORN_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define VORN_PIXEL_LOOP
#endif

namespace {

// Sets each pixel to grey, weighting red 3, green 6 and blue 1 on 5-bit fields. Green's top five
// bits stand in for its six.
VORN_PIXEL_LOOP void GreyRow(const std::uint16_t* __restrict in, std::uint16_t* __restrict out, int n) {
    for (int i = 0; i < n; ++i) {
        const std::uint16_t p = in[i];
        const std::uint16_t r = p >> 11, g2 = (p >> 6) & 0x1F, b = p & 0x1F;
        // (3r + 6(g >> 1) + b) / 10: the sum is at most 310, and for such sums (sum * 205) >> 11
        // is the same quotient while staying within 16 bits. It never exceeds 31.
        const std::uint16_t sum = static_cast<std::uint16_t>(3 * r + 6 * g2 + b);
        const std::uint16_t v = static_cast<std::uint16_t>(static_cast<std::uint16_t>(sum * 205) >> 11);
        // The 5-bit value goes into red, into the top five bits of green and into blue. For
        // example, white sums to 310, and 310 * 205 >> 11 = 31 gives back 0xFFDF.
        const std::uint16_t grey = static_cast<std::uint16_t>((v << 11) | (v << 6) | v);
        out[i] = p == kMagenta565 ? p : grey;
    }
}

// rl, gl and bl are amounts already shifted into their fields, so each masked field is lowered in
// place and stops at zero instead of borrowing from its neighbour.
VORN_PIXEL_LOOP void DarkenRow(const std::uint16_t* __restrict in, std::uint16_t* __restrict out, int n, std::uint16_t rl,
                               std::uint16_t gl, std::uint16_t bl) {
    for (int i = 0; i < n; ++i) {
        const std::uint16_t p = in[i];
        std::uint16_t r = p & 0xF800, g = p & 0x07E0, b = p & 0x001F;
        r = r > rl ? static_cast<std::uint16_t>(r - rl) : std::uint16_t{0};
        g = g > gl ? static_cast<std::uint16_t>(g - gl) : std::uint16_t{0};
        b = b > bl ? static_cast<std::uint16_t>(b - bl) : std::uint16_t{0};
        out[i] = p == kMagenta565 ? p : static_cast<std::uint16_t>(r | g | b);
    }
}

// For example, black 0x0000 becomes r 7, g 14, b 7, which is 0x39C7, and a field near its maximum
// stops at it.
inline std::uint16_t BrightenPixel(std::uint16_t p) {
    // Each field plus 7 (green 14), stopping at its maximum; small values, so the minimum
    // needs no unsigned compare.
    std::int16_t r = static_cast<std::int16_t>((p >> 11) + 7), g = static_cast<std::int16_t>(((p >> 5) & 0x3F) + 14),
                 b = static_cast<std::int16_t>((p & 0x1F) + 7);
    r = r < 31 ? r : std::int16_t{31};
    g = g < 63 ? g : std::int16_t{63};
    b = b < 31 ? b : std::int16_t{31};
    const std::uint16_t bright = static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
    return p == kMagenta565 ? p : bright;
}

#if defined(__x86_64__)
// BrightenPixel on sixteen pixels at a time where the processor has AVX2, eight with SSE2 (every
// x86-64 has it): the rule as it stands, in 16-bit lanes. The highlight of every hovered role
// runs it; in the sanitizer build a pixel loop checks each pixel's load and store, a vector one
// each vector's. Returns the pixels done; in and out are the same row or do not overlap.
__attribute__((target("avx2"))) int BrightenRowAvx2(const std::uint16_t* in, std::uint16_t* out, int n) {
    const __m256i key = _mm256_set1_epi16(static_cast<short>(kMagenta565));
    const __m256i five = _mm256_set1_epi16(0x1F), six = _mm256_set1_epi16(0x3F);
    const __m256i seven = _mm256_set1_epi16(7), fourteen = _mm256_set1_epi16(14);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        // Each field plus its step stays far below 32767, so signed 16-bit minimums give the same
        // cap as BrightenPixel.
        const __m256i r = _mm256_min_epi16(_mm256_add_epi16(_mm256_srli_epi16(p, 11), seven), five);
        const __m256i g = _mm256_min_epi16(_mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(p, 5), six), fourteen), six);
        const __m256i b = _mm256_min_epi16(_mm256_add_epi16(_mm256_and_si256(p, five), seven), five);
        const __m256i bright = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(g, 5)), b);
        // A lane equal to the key takes the input pixel, and every other lane takes the brightened
        // one.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_blendv_epi8(bright, p, _mm256_cmpeq_epi16(p, key)));
    }
    return i;
}

int BrightenRowSse2(const std::uint16_t* in, std::uint16_t* out, int n) {
    const __m128i key = _mm_set1_epi16(static_cast<short>(kMagenta565));
    const __m128i five = _mm_set1_epi16(0x1F), six = _mm_set1_epi16(0x3F);
    const __m128i seven = _mm_set1_epi16(7), fourteen = _mm_set1_epi16(14);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i r = _mm_min_epi16(_mm_add_epi16(_mm_srli_epi16(p, 11), seven), five);
        const __m128i g = _mm_min_epi16(_mm_add_epi16(_mm_and_si128(_mm_srli_epi16(p, 5), six), fourteen), six);
        const __m128i b = _mm_min_epi16(_mm_add_epi16(_mm_and_si128(p, five), seven), five);
        const __m128i bright = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
        const __m128i isKey = _mm_cmpeq_epi16(p, key);
        // SSE2 has no byte blend, so the key mask selects with and, andnot and or.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_and_si128(isKey, p), _mm_andnot_si128(isKey, bright)));
    }
    return i;
}

// The paths of this processor, as VORN_CPU leaves them.
const bool kHasSse2 = plat::cpu().sse2;
const bool kHasAvx2 = plat::cpu().avx2;
#endif

// The vector steps, then the pixels they leave.
void BrightenRowOf(const std::uint16_t* in, std::uint16_t* out, int n) {
    // The AVX2 step does whole groups of 16 and SSE2 then takes the rest in groups of 8. At most 7
    // pixels are left for the scalar loop; without either path it does them all.
    int i = 0;
#if defined(__x86_64__)
    if (kHasAvx2) i = BrightenRowAvx2(in, out, n);
    if (kHasSse2) i += BrightenRowSse2(in + i, out + i, n - i);
#endif
    for (; i < n; ++i) out[i] = BrightenPixel(in[i]);
}

void BrightenRow(const std::uint16_t* __restrict in, std::uint16_t* __restrict out, int n) { BrightenRowOf(in, out, n); }

void BrightenRowInPlace(std::uint16_t* p, int n) { BrightenRowOf(p, p, n); }

// Each field becomes (field + k) >> 1, k = 0 or the field's maximum. Done on the whole pixel:
// (p >> 1) & 0x7BEF halves every field; towards white add half of each maximum (0x7BEF) and
// the carry of two odd values (the fields' low bits, 0x0821). No field carries into the next.
inline std::uint16_t BlendPixel(std::uint16_t p, bool toBlack) {
    // Example for one field of 31 towards white: 31 >> 1 = 15, plus the half maximum 15, plus the
    // odd bit 1, gives 31, which equals (31 + 31) >> 1. A field of 0 gives 15.
    const unsigned half = (p >> 1) & 0x7BEFu;
    return static_cast<std::uint16_t>(toBlack ? half : half + 0x7BEFu + (p & 0x0821u));
}

#if defined(__x86_64__)
// Sixteen pixels at a time where the processor has AVX2, eight with SSE2, as BrightenRow does.
__attribute__((target("avx2"))) int BlendRowAvx2(std::uint16_t* p, int n, bool toBlack) {
    const __m256i halves = _mm256_set1_epi16(0x7BEF), lowBits = _mm256_set1_epi16(0x0821);
    auto* at = reinterpret_cast<__m256i*>(p);
    int i = 0;
    // The test on toBlack is done once, outside the loop, so each loop body stays a plain vector
    // step.
    if (toBlack) {
        for (; i + 16 <= n; i += 16, ++at)
            _mm256_storeu_si256(at, _mm256_and_si256(_mm256_srli_epi16(_mm256_loadu_si256(at), 1), halves));
    } else {
        for (; i + 16 <= n; i += 16, ++at) {
            const __m256i v = _mm256_loadu_si256(at);
            const __m256i half = _mm256_and_si256(_mm256_srli_epi16(v, 1), halves);
            _mm256_storeu_si256(at, _mm256_add_epi16(_mm256_add_epi16(half, halves), _mm256_and_si256(v, lowBits)));
        }
    }
    return i;
}

int BlendRowSse2(std::uint16_t* p, int n, bool toBlack) {
    const __m128i halves = _mm_set1_epi16(0x7BEF), lowBits = _mm_set1_epi16(0x0821);
    auto* at = reinterpret_cast<__m128i*>(p);
    int i = 0;
    if (toBlack) {
        for (; i + 8 <= n; i += 8, ++at) _mm_storeu_si128(at, _mm_and_si128(_mm_srli_epi16(_mm_loadu_si128(at), 1), halves));
    } else {
        for (; i + 8 <= n; i += 8, ++at) {
            const __m128i v = _mm_loadu_si128(at);
            const __m128i half = _mm_and_si128(_mm_srli_epi16(v, 1), halves);
            _mm_storeu_si128(at, _mm_add_epi16(_mm_add_epi16(half, halves), _mm_and_si128(v, lowBits)));
        }
    }
    return i;
}
#endif

// Works in place, splitting the row between the AVX2, SSE2 and scalar steps as BrightenRowOf does.
void BlendRow(std::uint16_t* p, int n, bool toBlack) {
    int i = 0;
#if defined(__x86_64__)
    if (kHasAvx2) i = BlendRowAvx2(p, n, toBlack);
    if (kHasSse2) i += BlendRowSse2(p + i, n - i, toBlack);
#endif
    for (; i < n; ++i) p[i] = BlendPixel(p[i], toBlack);
}

}  // namespace

// The rectangle is changed in the scratch corner and copied back, as the effects always have:
// the corner holds the changed block afterwards. The copy to the corner and the change are
// one pass here, and each row is copied back at once.
template <class Rule>
plat::SurfaceStatus CGraph::ScratchEffect(int surface, int scratchIndex, int left, int top, int right, int bottom,
                                          Rule rule) {
    // Failures are checked in a fixed order: a missing surface, an empty rectangle, a lost
    // surface, a busy one, then either rectangle outside its surface. The rule reads a source row
    // and writes a separate row, so an in-place change needs its own buffer.
    plat::Surface* s = SurfaceAt(surface);
    plat::Surface* scratch = SurfaceAt(scratchIndex);
    if (!s || !scratch) return plat::kSurfaceFailed;
    if (right <= left || bottom <= top) return plat::kSurfaceBadRect;
    const plat::Rect area{left, top, right, bottom};
    const plat::Rect corner{0, 0, right - left, bottom - top};
    if (s->isLost() || scratch->isLost()) return plat::kSurfaceLost;
    if (s->busy() || scratch->busy()) return plat::kSurfaceBusy;
    if (!s->bounds().containsRect(area) || !scratch->bounds().containsRect(corner)) return plat::kSurfaceBadRect;
    const int w = corner.right, h = corner.bottom;
    // The corner is w by h at (0, 0). The two overlap when the source surface is also the scratch
    // one and the rectangle starts inside that corner.
    const bool overlap = s == scratch && left < w && top < h;
    if (overlap) {
        // The rectangle reaches into the corner of its own surface: stage it first.
        plat::SurfaceStatus status = scratch->bltFast(0, 0, *s, area, 0);
        if (status != plat::kSurfaceOk) return status;
        // The rule's input and output may not alias, so each staged row is changed into this
        // buffer and then copied back into the corner.
        std::vector<std::uint16_t> row(static_cast<std::size_t>(w));
        for (int y = 0; y < h; ++y) {
            rule(scratch->rowPointer(y), row.data(), w);
            std::memcpy(scratch->rowPointer(y), row.data(), row.size() * 2);
        }
        return s->bltFast(left, top, *scratch, corner, 0);
    }
    // Row by row, each changed row goes back while it is still in the cache.
    for (int y = 0; y < h; ++y) {
        std::uint16_t* row = s->rowPointer(top + y) + left;
        std::uint16_t* changed = scratch->rowPointer(y);
        // The rule writes straight into the scratch corner's row, and that row is then copied over
        // the source row.
        rule(row, changed, w);
        std::memcpy(row, changed, static_cast<std::size_t>(w) * 2);
    }
    return plat::kSurfaceOk;
}

plat::SurfaceStatus CGraph::GrayRect(int surface, int left, int top, int right, int bottom) {
    return ScratchEffect(surface, SURFACE_MIDDLE, left, top, right, bottom,
                         [](const std::uint16_t* in, std::uint16_t* out, int n) { GreyRow(in, out, n); });
}

plat::SurfaceStatus CGraph::DarkenRect(int surface, int left, int top, int right, int bottom, int level) {
    // Levels above 31 count as 31; a negative level would carry into the neighbouring fields
    // and is taken as 0.
    const unsigned l = level > 31 ? 31u : (level < 0 ? 0u : static_cast<unsigned>(level));
    // The level is shifted into each field, with green taking twice the level because its field
    // has six bits. For example, level 4 gives 0x2000, 0x0100 and 4.
    const std::uint16_t rl = static_cast<std::uint16_t>(l << 11), gl = static_cast<std::uint16_t>((2 * l) << 5),
                        bl = static_cast<std::uint16_t>(l);
    return ScratchEffect(surface, SURFACE_MIDDLE, left, top, right, bottom,
                         [=](const std::uint16_t* in, std::uint16_t* out, int n) { DarkenRow(in, out, n, rl, gl, bl); });
}

// Uses the object surface, not the middle layer, as its scratch corner.
plat::SurfaceStatus CGraph::BrightenRect(int surface, int left, int top, int right, int bottom) {
    return ScratchEffect(surface, SURFACE_OBJECT, left, top, right, bottom,
                         [](const std::uint16_t* in, std::uint16_t* out, int n) { BrightenRow(in, out, n); });
}

// Brightens an already locked block in place, row by row.
void BrightenPixels(const plat::LockedRect& rect) {
    for (int y = 0; y < rect.height; ++y) BrightenRowInPlace(rect.row(y), rect.width);
}

// Works on the locked area in place, with no scratch surface. Any non-zero toBlack darkens towards
// black; zero lightens towards white. A failed lock is returned as it is, and otherwise the
// unlock's result.
plat::SurfaceStatus CGraph::BlendRect(int surface, int left, int top, int right, int bottom, int toBlack) {
    plat::Surface* s = SurfaceAt(surface);
    if (!s) return plat::kSurfaceFailed;
    if (right <= left || bottom <= top) return plat::kSurfaceBadRect;
    const plat::Rect area{left, top, right, bottom};
    plat::LockedRect locked;
    plat::SurfaceStatus status = s->lock(&area, locked);
    if (status != plat::kSurfaceOk) return status;
    for (int y = 0; y < locked.height; ++y) BlendRow(locked.row(y), locked.width, toBlack != 0);
    return s->unlock();
}

plat::SurfaceStatus CGraph::DrawText(const char* text, int x, int y, int surface, unsigned align, plat::Colour colour) {
    plat::Surface* s = SurfaceAt(surface);
    if (!s || !text) return plat::kSurfaceFailed;
    plat::DeviceContext* dc = s->getDC();
    // Without a device context the status says whether the surface is lost or only busy.
    if (!dc) return s->isLost() ? plat::kSurfaceLost : plat::kSurfaceBusy;
    dc->setBkMode(plat::TRANSPARENT);
    dc->setTextColour(colour);
    dc->setTextAlign(align);
    // The previous font is put back before the context is released.
    const plat::Font* old = dc->selectFont(m_hFont.get());
    dc->textOut(x, y, text, static_cast<int>(std::strlen(text)));
    dc->selectFont(old);
    return s->releaseDC(dc);
}

// Empties the cache through Forget, so the byte count and the use list stay in step. Clearing
// cache 0 also lets every unusable picture and the cache bound be reported again.
bool CGraph::ClearBitmapCache(int cacheFlag) {
    PictureCache& cache = Cache(cacheFlag);
    while (!cache.empty()) Forget(cache, cache.begin());
    if (!cacheFlag) {
        m_unusable.reported.clear();
        m_unusable.boundReported = false;
    }
    return true;
}
