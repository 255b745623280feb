// CGraph: the game's only renderer. It sets up the display and a fixed table of eight 16-bit
// surfaces, loads BMP pictures from the six graphics packages into two caches and draws them,
// changes pixels with the grey, darken, brighten and blend effects, and draws text in its font.
// The game object creates it and publishes it; the game code reads its surface table, font,
// pixel mask, package names and tip box directly.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "PackageWords.h"
#include "plat/dc.h"
#include "plat/display.h"
#include "plat/surface.h"

class CLog;
class CQPK_File;
struct STip;

// Surface table indices.
enum {
    SURFACE_PRIMARY = 0,
    SURFACE_BACK = 1,     // 640x480
    SURFACE_GROUND = 2,   // 3200x1600, opaque
    SURFACE_MIDDLE = 3,   // 3200x1600, keyed
    SURFACE_TOP = 4,      // 3200x1600, keyed
    SURFACE_TILE = 5,     // 640x640, keyed
    SURFACE_OBJECT = 6,   // 2048x1600, keyed
    SURFACE_TEMP = 7,     // 640x480, keyed
    SURFACE_COUNT = 8
};

inline constexpr std::uint32_t PIXEL_MASK_565 = 0x07E0F81F;
inline constexpr std::uint32_t PIXEL_MASK_555 = 0x03E07C1F;

// The surface's pixel value for an RGB colour (written through GDI, read back through a
// lock); 0xFFFFFFFF when the lock fails.
std::uint32_t ColorMatch(plat::Surface* surface, plat::Colour colour);
// Sets that value as the surface's source colour key.
plat::SurfaceStatus SetColorKey(plat::Surface* surface, plat::Colour colour);
plat::Rect MakeRect(int left, int top, int right, int bottom);
// BrightenRect's rule applied in place to a locked rectangle (every pixel but the key value
// 0xF81F, as 5-6-5): the hover highlight of a role's frame.
void BrightenPixels(const plat::LockedRect& rect);

// The clip of a blit that puts a sourceWidth x sourceHeight rectangle at (x, y) of a target of
// targetWidth x targetHeight: a negative x or y drops the source's first columns or rows and
// moves the picture to 0; a picture reaching the right or bottom edge is cut there. What is
// wholly outside becomes an empty or inverted rectangle, which the blit refuses. Computed in
// 64 bits: positions that do not fit the target's integers give an empty rectangle. Shared by
// CGraph::BltClipped and the map's BltFastClipped.
struct SClippedBlt {
    plat::Rect source;
    int x = 0;
    int y = 0;
};
SClippedBlt ClipBlt(int targetWidth, int targetHeight, int x, int y, int sourceLeft, int sourceTop, int sourceWidth,
                    int sourceHeight);

class CGraph {
public:
    CGraph();
    ~CGraph();
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    // Set-up: mode 0 full screen, any other value window mode.
    bool InitDDraw(int mode);
    bool InitWindowed();
    bool InitFullScreen();
    std::uint32_t GetPixelMask() const { return m_dwPixelMask; }
    // Fills the view's rectangle of the middle layer, 10 pixels wider on each side where the
    // layer allows, with the key colour.
    void ClearMiddleLayer(int x, int y);
    // The view rectangle of the three map layers copied to the target's top-left corner: the
    // ground opaque, then the middle and top layers keyed. A missing layer is passed over.
    void BltView(plat::Surface& target, const plat::Rect& view);
    plat::SurfaceStatus RestoreSurfaces();
    void ReleaseSurfaces();
    bool CreateSurface(std::unique_ptr<plat::Surface>& surface, int width, int height);

    // Pictures. The cache flag: non-zero the kept cache (1), 0 the scene cache. The two caches
    // hold at most kMaxCachedBytes together: past it the pictures drawn longest ago are let go
    // (the first time in a scene with a log line) and read again when they are drawn. A picture
    // that cannot be had (missing from its package, an empty entry, one over kMaxPictureBytes,
    // one that cannot be read, or a BMP the drawing refuses) is logged with why, once per
    // picture in a scene (from one emptying of the scene cache to the next), and remembered so
    // until the reader opens its package again: a draw of it opens no package.
    static constexpr int kMaxPictureBytes = 64 * 1024 * 1024;
    static constexpr std::size_t kMaxCachedBytes = 256u * 1024 * 1024;
    bool LoadBitmap(int package, const char* name, int cacheFlag);
    bool DrawBitmap(int package, const char* name, plat::Surface* surface, int x, int y, int cacheFlag);
    bool LoadAndDrawBitmap(int package, const char* name, plat::Surface* surface, int x, int y, int cacheFlag);
    bool DrawBitmapOnSurface(int package, const char* name, int surface, int x, int y, int cacheFlag);
    bool GetBitmapSize(int package, const char* name, int& width, int& height);
    // Draws the picture at the middle layer's top-left corner and blits it keyed to (x, y) of
    // the target: 0 when it cannot be loaded, else the blit's status.
    plat::SurfaceStatus BltBitmap(int package, const char* name, int target, int x, int y);
    // A blit of the source rectangle to (x, y) clipped against the target's edges.
    bool BltClipped(int target, int targetWidth, int targetHeight, int source, unsigned flags, int x, int y,
                    int sourceLeft, int sourceTop, int sourceWidth, int sourceHeight);

    // Effects on 5-6-5 pixels (whatever the display's format); all but BlendRect leave the key
    // value 0xF81F as it is. GrayRect and DarkenRect work in the middle layer's top-left corner,
    // BrightenRect in the object surface's.
    plat::SurfaceStatus GrayRect(int surface, int left, int top, int right, int bottom);
    plat::SurfaceStatus DarkenRect(int surface, int left, int top, int right, int bottom, int level);
    plat::SurfaceStatus BrightenRect(int surface, int left, int top, int right, int bottom);
    plat::SurfaceStatus BlendRect(int surface, int left, int top, int right, int bottom, int toBlack);

    // The whole text in one line, transparent, in the renderer's font.
    plat::SurfaceStatus DrawText(const char* text, int x, int y, int surface, unsigned align, plat::Colour colour);
    // Empties the cache; emptying the scene cache (0) also begins a new scene for the log lines
    // of pictures that cannot be had and of the caches' bound.
    bool ClearBitmapCache(int cacheFlag);
    // The bytes the two caches hold together.
    std::size_t CachedBytes() const { return m_nCachedBytes; }

    // Fields the game reads. The caches hold each picture's file under the key "%d%s", the
    // package index and the picture name; a role looks up every frame it has as it is made,
    // with a key built on the stack (hashed as text, so that a key given as a string or as a
    // view finds the same picture). The hash is not declared noexcept: the standard library
    // then keeps each key's hash beside it, so that a lookup hashes no stored key again.
    struct SPictureKeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    // The order in which the cached pictures were last drawn, the latest first.
    struct SPictureUse {
        int cacheFlag;
        std::string key;
    };
    using PictureUses = std::list<SPictureUse>;
    struct SCachedPicture {
        std::vector<unsigned char> bytes;  // the BMP file as its entry holds it
        PictureUses::iterator use;
    };
    using PictureCache = std::unordered_map<std::string, SCachedPicture, SPictureKeyHash, std::equal_to<>>;
    PictureCache m_mapCache1;  // pictures kept across maps
    PictureCache m_mapCache0;  // scene pictures
    // What the renderer remembers of the pictures that cannot be had: by package, their names
    // with why (empty: missing), until the reader opens the package again; the keys logged in
    // this scene; whether the caches' bound was.
    struct SUnusablePictures {
        std::unordered_map<std::string, std::string, SPictureKeyHash, std::equal_to<>> byPackage[6];
        std::unordered_set<std::string, SPictureKeyHash, std::equal_to<>> reported;
        bool boundReported = false;
    };
    SUnusablePictures m_unusable;
    int m_nCurPackage = -1;
    std::unique_ptr<CQPK_File> m_pPackFile;
    plat::FontHandle m_hFont;
    std::uint32_t m_dwPixelMask = 0;
    std::unique_ptr<CLog> m_pLog;
    char m_szPackage[PACKAGE_COUNT][30] = {};
    STip* m_pTip = nullptr;
    std::unique_ptr<plat::Display> m_pDD;
    plat::Surface* m_pSurface[SURFACE_COUNT] = {};

private:
    bool CreateWorkSurfaces();
    bool Finish();
    plat::Surface* SurfaceAt(int index) const;
    PictureCache& Cache(int cacheFlag) { return cacheFlag ? m_mapCache1 : m_mapCache0; }
    // The cached picture, read from its package first where it is not cached yet (then
    // *loaded is set); null where it cannot be had.
    const std::vector<unsigned char>* Picture(int package, const char* name, int cacheFlag, bool* loaded);
    // Why the selected entry cannot be taken as a picture; empty when it can, with its bytes.
    std::string ReadPicture(std::vector<unsigned char>& data);
    // Remembers a picture of the package as one that cannot be had, and logs it.
    void Unusable(int package, const char* name, std::string_view key, std::string why);
    // The log line and trace of a picture that cannot be had (why empty: it is missing), once
    // in a scene.
    void ReportUnusable(int package, const char* name, std::string_view key, const std::string& why);
    // Lets the pictures drawn longest ago go until the caches hold no more than their bound.
    void KeepWithinBound();
    void Forget(PictureCache& cache, PictureCache::iterator it);
    void DrawPicture(const std::vector<unsigned char>& picture, plat::Surface* surface, int x, int y);
    template <class Rule>
    plat::SurfaceStatus ScratchEffect(int surface, int scratch, int left, int top, int right, int bottom, Rule rule);

    std::unique_ptr<plat::Surface> m_ownedSurface[SURFACE_COUNT];  // the full-screen back buffer is the primary's
    PictureUses m_listUses;
    std::size_t m_nCachedBytes = 0;
};
