/*
 * Builds a role from its .pmg role file and draws its animation frames. The constructor checks the
 * file name, and LoadFile reads and checks the header, animation and frame tables, keeping them
 * only when the whole file passes. The constructor then preloads the frames' bitmaps and takes the
 * first frame from "stand", or else "walk". Drawing runs from SetAnimation or DrawFrame through
 * FindAnimation and FrameIndex to ShowFrame, then BlitFrame, which renders through the tile
 * surface's corner onto a target surface. Without s_pGraph nothing is preloaded or drawn.
 */
#include "Role.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Graph.h"
#include "ItemPack.h"
#include "Log.h"
#include "RecordLayout.h"
#include "Skill.h"
#include "Sound.h"
#include "plat/file.h"
#include "plat/system.h"

CGraph* CRole::s_pGraph = nullptr;
TCDataBase<SItemInfo>* CRole::s_dataBase = nullptr;
TCDataBase<SSkillInfo>* CRole::s_skillDataBase = nullptr;
CMissionSystem* CRole::s_pMissionSystem = nullptr;

namespace {

// Frames are drawn through the corner of the 640x640 tile surface.
constexpr int kMaxFrameSide = 640;

}  // namespace

// The bag, equipment and log are built before the file is checked, so an inert role still has them
// and can log its own failure.
CRole::CRole(const char* pmgFile, const char* name, int x, int y, int attack, int hp, int cacheFlag)
    : m_pItemPack(std::make_unique<CUserItemPack>(9)),
      m_pEquipment(std::make_unique<CWeaponItemPack>(4)),
      m_pLog(std::make_unique<CLog>(CLog::kFileName, false)),
      m_nHPLimit(hp),
      m_nHP(hp),
      m_nAttack(attack),
      m_nX(x),
      m_nY(y),
      m_nCacheFlag(cacheFlag) {
    // A null name leaves the name empty; a longer one is cut to 19 bytes on a GBK boundary.
    records::CopyField(m_szName, name);
    // The name comes from data (an NPC record): it names a file of data\ itself, nothing
    // elsewhere, and anything else is missing.
    const char* file = pmgFile ? pmgFile : "";
    if (!plat::isPlainFileName(file)) {
        m_pLog->Write("role file data\\%s: cannot be opened, not a plain file name", file);
        return;
    }
    // An early return leaves m_pSkill and the sounds null and m_nCurFrame at -1, which is what
    // IsLoaded and GetRect rely on.
    if (!LoadFile((std::string("data\\") + file).c_str())) return;

    if (s_pGraph)
        for (const SPmgFrame& f : m_vecFrames) s_pGraph->LoadBitmap(PACKAGE_ROLE, f.m_szBitmap, cacheFlag);

    // LoadFile succeeds only when one of the two exists, and it checked that every animation's
    // first frame lies inside the frame table, so both indexes below are valid.
    int first = FindAnimation("stand");
    if (first < 0) first = FindAnimation("walk");
    m_nCurFrame = m_vecAnimations[static_cast<std::size_t>(first)].m_nFirstFrame;
    const SPmgFrame& frame = m_vecFrames[static_cast<std::size_t>(m_nCurFrame)];
    // Turns the given lower left corner into the frame centre: a 64x96 frame at (100, 300) is
    // centred at (132, 252).
    m_nX = x + frame.m_nWidth / 2;
    m_nY = y - frame.m_nHeight / 2;

    m_pSkill = std::make_unique<CSkill>(s_pGraph, s_skillDataBase);
    // The role starts with skill 1 at level 1, mirrored in the known skills.
    m_pSkill->SetSkill(1, 1);
    m_vecSkills.push_back(SKnownSkill{1, 1});
    records::CopyField(m_szFightSound, "role_fight.wav");
    m_pItemSound = std::make_unique<CSound>();
    m_pLevelUpSound = std::make_unique<CSound>();
    m_pFightSound = std::make_unique<CSound>();
    m_pSkillSound = std::make_unique<CSound>();
}

CRole::~CRole() = default;

int CRole::GetExpValue() { return 0; }

bool CRole::LoadFile(const char* path) {
    std::FILE* f = plat::openFile(path, "rb");
    if (!f) {
        m_pLog->Write("role file %s: cannot be opened", path);
        return false;
    }
    // Every failure after the open goes through here, so the file is closed exactly once and one
    // log line names the cause.
    auto bad = [&](const std::string& why) {
        std::fclose(f);
        m_pLog->Write("role file %s: %s", path, why.c_str());
        return false;
    };
    long long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return bad("cannot be read");

    std::vector<unsigned char> bytes(SPmgHeader::kFileSize);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return bad("shorter than its header");
    SPmgHeader header{};
    records::decode(records::kPmgHeaderFields, bytes.data(), header);
    if (header.m_nMagic != SPmgHeader::kMagic)
        return bad("magic " + std::to_string(header.m_nMagic) + " is not " + std::to_string(SPmgHeader::kMagic));
    // The counts are widened to 64 bits, so count times record size cannot overflow even for a
    // count of 2^31 - 1.
    const long long animations = header.m_nAnimationCount, frames = header.m_nFrameCount;
    if (animations < 0 || frames < 0)
        return bad(std::to_string(animations) + " animations and " + std::to_string(frames) + " frames");
    const long long need = animations * static_cast<long long>(SPmgAnimation::kFileSize) +
                           frames * static_cast<long long>(SPmgFrame::kFileSize);
    // Only the bytes after the header are compared, and trailing bytes are allowed: 2 animations
    // and 16 frames need 2 x 3188 + 16 x 44 = 7080 bytes, so a file of at least 9612 bytes.
    if (need > size - static_cast<long long>(SPmgHeader::kFileSize))
        return bad(std::to_string(animations) + " animations and " + std::to_string(frames) +
                   " frames run past the end of the file");

    std::vector<SPmgAnimation> animTable(static_cast<std::size_t>(animations));
    bytes.assign(static_cast<std::size_t>(animations) * SPmgAnimation::kFileSize, 0);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return bad("cannot be read");
    for (std::size_t i = 0; i < animTable.size(); ++i) {
        SPmgAnimation& a = animTable[i];
        // decode counts text fields that lacked their NUL; any such field rejects the whole file.
        if (records::decode(records::kPmgAnimationFields, bytes.data() + i * SPmgAnimation::kFileSize, a) != 0)
            return bad("animation " + std::to_string(i) + " has a name without its end");
        if (a.m_nFramesPerDirection < 1)
            return bad("animation " + std::string(a.m_szName) + " has " + std::to_string(a.m_nFramesPerDirection) +
                       " frames per direction");
        // All 8 directions must fit: a first frame of 16 with 4 frames per direction needs at
        // least 48 frames.
        if (a.m_nFirstFrame < 0 || a.m_nFirstFrame + 8LL * a.m_nFramesPerDirection > frames)
            return bad("animation " + std::string(a.m_szName) + " lies outside the " + std::to_string(frames) +
                       " frames");
    }

    std::vector<SPmgFrame> frameTable(static_cast<std::size_t>(frames));
    bytes.assign(static_cast<std::size_t>(frames) * SPmgFrame::kFileSize, 0);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return bad("cannot be read");
    for (std::size_t i = 0; i < frameTable.size(); ++i) {
        SPmgFrame& fr = frameTable[i];
        if (records::decode(records::kPmgFrameFields, bytes.data() + i * SPmgFrame::kFileSize, fr) != 0)
            return bad("frame " + std::to_string(i) + " has a bitmap name without its end");
        // Sides are held to 1..640 because BlitFrame draws every frame through the corner of the
        // 640x640 tile surface.
        if (fr.m_nWidth < 1 || fr.m_nWidth > kMaxFrameSide || fr.m_nHeight < 1 || fr.m_nHeight > kMaxFrameSide)
            return bad("frame " + std::to_string(i) + " is " + std::to_string(fr.m_nWidth) + "x" +
                       std::to_string(fr.m_nHeight) + ", outside 1.." + std::to_string(kMaxFrameSide));
    }
    std::fclose(f);

    // The members are replaced only once everything has been read; the check below then clears
    // them rather than restoring earlier contents.
    m_header = header;
    m_vecAnimations = std::move(animTable);
    m_vecFrames = std::move(frameTable);
    if (FindAnimation("stand") < 0 && FindAnimation("walk") < 0) {
        // Without either the role has no first frame to stand on.
        m_pLog->Write("role file %s: neither \"stand\" nor \"walk\"", path);
        m_header = SPmgHeader{};
        m_vecAnimations.clear();
        m_vecFrames.clear();
        return false;
    }
    return true;
}

// Exact, case-sensitive match; with duplicate names the first wins.
int CRole::FindAnimation(const char* name) const {
    if (!name) return -1;
    for (std::size_t i = 0; i < m_vecAnimations.size(); ++i)
        if (std::strcmp(m_vecAnimations[i].m_szName, name) == 0) return static_cast<int>(i);
    return -1;
}

// An animation of -1 from FindAnimation yields -1 here. Example: first frame 16, 4 per direction,
// direction 3, step 2 gives 16 + 8 + 2 = 26.
int CRole::FrameIndex(int animation, int direction, int step) const {
    if (animation < 0 || direction < 1 || direction > 8) return -1;
    const SPmgAnimation& a = m_vecAnimations[static_cast<std::size_t>(animation)];
    if (step < 0 || step >= a.m_nFramesPerDirection) return -1;
    return a.m_nFirstFrame + (direction - 1) * a.m_nFramesPerDirection + step;
}

void CRole::ShowFrame(int frame) {
    // -1 and any index outside the table draw nothing and keep the current frame.
    if (frame < 0 || frame >= static_cast<int>(m_vecFrames.size())) return;
    m_nCurFrame = frame;
    const SPmgFrame& f = m_vecFrames[static_cast<std::size_t>(frame)];
    BlitFrame(SURFACE_MIDDLE, f.m_szBitmap, m_nX - f.m_nWidth / 2, m_nY - f.m_nHeight / 2, f.m_nWidth, f.m_nHeight);
}

void CRole::SetAnimation(int direction, const char* name, int step) {
    // When SetDirection refuses the value, the frame below is taken in the old direction.
    SetDirection(direction);
    if (!name) return;
    // The name is copied only when it differs, cut to 19 bytes; the lookup below uses the given
    // name.
    if (std::strcmp(m_szState, name) != 0) records::CopyField(m_szState, name);
    ShowFrame(FrameIndex(FindAnimation(name), m_nDirection, step));
}

// Draws nothing while m_szState names no animation, as before any state is set.
void CRole::DrawFrame(int step) { ShowFrame(FrameIndex(FindAnimation(m_szState), m_nDirection, step)); }

void CRole::BlitFrame(int surface, const char* bitmap, int x, int y, int width, int height) {
    if (!s_pGraph) return;
    plat::Surface* tile = s_pGraph->m_pSurface[SURFACE_TILE];
    plat::Surface* target = surface >= 0 && surface < SURFACE_COUNT ? s_pGraph->m_pSurface[surface] : nullptr;
    if (!tile || !target) return;
    // A failed load is only traced, and the blit below still copies whatever the tile corner
    // holds.
    if (!s_pGraph->LoadAndDrawBitmap(PACKAGE_ROLE, bitmap, tile, 0, 0, m_nCacheFlag)) plat::trace("loadmdbitmap failed.\n");
    const plat::Rect corner{0, 0, width, height};
    // Only the corner being drawn is brightened, and nothing is brightened when the lock fails.
    if (m_bHighlight && std::strcmp(m_szState, "die") != 0) {
        plat::LockedRect locked;
        if (tile->lock(&corner, locked) == plat::kSurfaceOk) {
            BrightenPixels(locked);
            tile->unlock();
        }
    }
    // The frame is copied with the source colour key.
    target->bltFast(x, y, *tile, corner, plat::kBltSrcColourKey);
}

plat::Rect CRole::GetRect() const {
    // Without a current frame the rectangle has zero size at the position.
    if (m_nCurFrame < 0 || m_nCurFrame >= static_cast<int>(m_vecFrames.size()))
        return plat::Rect{m_nX, m_nY, m_nX, m_nY};
    const SPmgFrame& f = m_vecFrames[static_cast<std::size_t>(m_nCurFrame)];
    // Halves are taken by integer division, so a frame 65 wide gives a rectangle 64 wide.
    return plat::Rect{m_nX - f.m_nWidth / 2, m_nY - f.m_nHeight / 2, m_nX + f.m_nWidth / 2, m_nY + f.m_nHeight / 2};
}

void CRole::SetDirection(int direction) {
    if (direction < 1 || direction > 8) {
        m_pLog->Write("role %s: direction %d is not 1..8, keeps %d", m_szName, direction, m_nDirection);
        return;
    }
    m_nDirection = direction;
}

void CRole::CopyStateName(char* out) const {
    // All 20 bytes are copied, trailing zeros included, so out needs room for the whole array.
    if (out) std::memcpy(out, m_szState, sizeof m_szState);
}

void CRole::SetFightSound(const char* file) { records::CopyField(m_szFightSound, file); }

bool IsDying(const CRole& role) {
    return std::strcmp(role.GetState(), "die") == 0 || std::strcmp(role.GetState(), "dieout") == 0;
}
