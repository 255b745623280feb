#include "Sound.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Log.h"
#include "plat/WavFormat.h"
#include "plat/bytes.h"
#include "plat/file.h"

bool CSound::s_bInitialized = false;
bool CSound::s_bEnabled = false;

CSound::CSound() : m_pLog(new CLog(CLog::kFileName, false)) {}

CSound::~CSound() {
    m_pBuffer.reset();
    delete m_pLog;
}

bool CSound::InitDirectSound(plat::WindowHandle /*hWnd*/) {
    if (s_bInitialized || s_bEnabled) return true;
    // The device has no per-window cooperation level: opening it is the whole set-up.
    if (!plat::openSoundDevice()) {
        s_bEnabled = false;
        return false;
    }
    s_bEnabled = true;
    s_bInitialized = true;
    return true;
}

void CSound::ReleaseDirectSound() {
    if (!s_bInitialized) return;
    s_bInitialized = false;
    plat::closeSoundDevice();
}

void CSound::SetEnabled(bool enabled) { s_bEnabled = enabled; }

bool CSound::Load(const char* path) {
    if (!s_bEnabled) return true;

    // Names come from data: a path that would leave the game's folder is not opened.
    std::FILE* file = (path && plat::isContainedName(path)) ? plat::openFile(path, "rb") : nullptr;
    if (!file) {
        m_pLog->Write("[sound]error on opening file %s", path ? path : "");
        return false;
    }

    // R, the RIFF size at offset 4, sets the buffer size.
    unsigned char head[8] = {};
    std::size_t got = std::fread(head, 1, sizeof head, file);
    std::uint32_t riffSize = plat::le::u32(head + plat::wav::kRiffSize);
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
    // A file shorter than the R + 8 bytes its header claims is refused: its image would hold
    // bytes the file never had.
    if (got < sizeof head || length < 0 || static_cast<std::uint64_t>(length) < std::uint64_t{riffSize} + 8) {
        std::fclose(file);
        m_pLog->Write("[sound]error on reading file %s", path);
        return false;
    }
    if (riffSize > plat::kMaxSoundBufferBytes) {
        // No buffer of that size can be made: fail as the creation would, before reading.
        std::fclose(file);
        m_pBuffer.reset();
        m_pLog->Write("error on create sound buffer");
        return false;
    }

    // The image is R + 44 bytes read from the file's start; a canonical file fills R + 8 of
    // them and the rest stays zero.
    std::vector<unsigned char> image(static_cast<std::size_t>(riffSize) + plat::wav::kHeaderSize, 0);
    std::rewind(file);
    std::size_t read = std::fread(image.data(), 1, image.size(), file);
    std::fclose(file);
    if (read < std::size_t{riffSize} + 8) {
        m_pLog->Write("[sound]error on reading file %s", path);
        return false;
    }

    plat::wav::Format format = plat::wav::readFormat(image.data() + plat::wav::kFormat);
    m_pBuffer.reset();
    m_pBuffer = plat::SoundBuffer::create(format, riffSize);
    if (!m_pBuffer) {
        m_pLog->Write("error on create sound buffer");
        return false;
    }

    // The first R - 800 bytes of the buffer are filled from the samples at offset 44; the
    // last 800 stay silent. Below 800 the size wraps and the lock fails. A buffer that cannot
    // be filled is dropped rather than kept to play silence.
    plat::SoundBuffer::Regions regions;
    if (!m_pBuffer->lock(0, riffSize - plat::wav::kLoaderUnfilledBytes, regions)) {
        m_pBuffer.reset();
        return false;
    }
    const unsigned char* samples = image.data() + plat::wav::kHeaderSize;
    std::memcpy(regions.first, samples, regions.firstBytes);
    if (regions.second) std::memcpy(regions.second, samples + regions.firstBytes, regions.secondBytes);
    if (!m_pBuffer->unlock(regions)) {
        m_pBuffer.reset();
        return false;
    }
    return true;
}

void CSound::Play(int flags) {
    if (!s_bEnabled || !m_pBuffer) return;
    if (m_pBuffer->playing()) return;
    m_pBuffer->setPosition(0);
    // -1 asks for a loop; other values are play flags, whose bit 0 is the looping flag.
    m_pBuffer->play(flags == -1 || (flags & 1) != 0);
}
