/*
 * Checks a parsed role description against the game's limits and the pictures it names, then lays
 * out the .pmg bytes as one header, one record per animation and then all frame records. encodePmg
 * walks each animation's eight directions and each pose, asks the PictureSize callback for the
 * picture's size, and writes one frame record per held game frame. An animation's first-frame
 * index is therefore the count of frame records written before it. picturesIn gives that callback
 * for a folder on disk, and every record goes out through append.
 */
#include "PmgWriter.h"

#include <cstring>
#include <vector>

#include "PmgFormat.h"
#include "plat/dib.h"
#include "plat/file.h"

namespace tools {

namespace {

constexpr std::size_t kMaxPictureName = 30;  // the renderer's picture names
constexpr int kMaxFrameSide = 640;           // frames are drawn through the 640x640 tile surface

// Encodes the record through the field table of Layout<R> into a buffer of R::kFileSize bytes and
// appends them all, so each record adds exactly its file size to the output.
template <class R>
void append(std::string& out, const R& record) {
    unsigned char bytes[R::kFileSize];
    records::encodeFields(records::Layout<R>::fields, record, bytes);
    out.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

PictureSize picturesIn(const std::filesystem::path& root) {
    // The lambda holds its own copy of root, so it outlives the argument. Entry names use
    // backslashes between folders, and these become slashes so that root / relative names the
    // file: "hero\walk1_0.bmp" is read as <root>/hero/walk1_0.bmp. A file that cannot be read, or
    // whose header dibSize rejects, gives false.
    return [root](const std::string& name, int& width, int& height) {
        std::string relative = name;
        for (char& c : relative)
            if (c == '\\') c = '/';
        auto bytes = plat::readFile((root / relative).string());
        return bytes && plat::dibSize(bytes->data(), bytes->size(), width, height);
    };
}

bool encodePmg(const RoleDescription& role, const PictureSize& pictures, std::string& bytes, std::string& error) {
    if (!role.find("stand") && !role.find("walk")) {
        error = "neither \"stand\" nor \"walk\": the role has no frame to start on";
        return false;
    }
    if (role.width < 1 || role.width > kMaxFrameSide || role.height < 1 || role.height > kMaxFrameSide) {
        error = "frame size " + std::to_string(role.width) + "x" + std::to_string(role.height) + " outside 1..640";
        return false;
    }
    std::vector<SPmgAnimation> animations;
    std::vector<SPmgFrame> frames;
    for (const RoleAnimation& a : role.animations) {
        const int perDirection = a.framesPerDirection();
        // The name must stay below kNameWidth so the zero-filled record keeps a terminator after
        // it, and an embedded zero would cut the name short.
        if (a.name.empty() || a.name.size() >= SPmgAnimation::kNameWidth || a.name.find('\0') != std::string::npos) {
            error = "animation name '" + a.name + "' is empty or over 51 bytes";
            return false;
        }
        // Frames per direction is the sum of the hold counts: holds 2 1 3 give 6.
        if (perDirection < 1 || ((a.name == "fight" || a.name == "die") && perDirection < 2)) {
            error = "animation '" + a.name + "' has " + std::to_string(perDirection) +
                    " frames per direction; a fight and a death need at least 2";
            return false;
        }
        SPmgAnimation record{};
        // The record was zero-initialised, so the name is zero-padded.
        std::memcpy(record.m_szName, a.name.data(), a.name.size());
        record.m_nFramesPerDirection = perDirection;
        // Each earlier animation wrote 8 times its frames per direction, so an animation that
        // follows one with 6 per direction starts 48 records later.
        record.m_nFirstFrame = static_cast<std::int32_t>(frames.size());
        animations.push_back(record);
        // Directions run 1..8 to match the digit in the picture names, with all poses of one
        // direction before the next direction.
        for (int direction = 1; direction <= 8; ++direction) {
            for (int pose = 0; pose < a.poses(); ++pose) {
                const std::string name = role.pictureName(a, direction, pose);
                if (name.size() > kMaxPictureName) {
                    error = "picture name '" + name + "' is over 30 bytes";
                    return false;
                }
                int width = 0, height = 0;
                if (!pictures(name, width, height)) {
                    error = "picture '" + name + "' is missing";
                    return false;
                }
                if (width != role.width || height != role.height) {
                    error = "picture '" + name + "' is " + std::to_string(width) + "x" + std::to_string(height) +
                            ", the frames " + std::to_string(role.width) + "x" + std::to_string(role.height);
                    return false;
                }
                SPmgFrame frame{};
                frame.m_nWidth = role.width;
                frame.m_nHeight = role.height;
                std::memcpy(frame.m_szBitmap, name.data(), name.size());
                // A pose held n game frames is written n times in a row. With holds 2 1, each
                // direction gives pose 0, pose 0, pose 1.
                for (int held = 0; held < a.holds[static_cast<std::size_t>(pose)]; ++held) frames.push_back(frame);
            }
        }
    }
    SPmgHeader header{};
    header.m_nMagic = SPmgHeader::kMagic;
    header.m_nFrameCount = static_cast<std::int32_t>(frames.size());
    header.m_nAnimationCount = static_cast<std::int32_t>(animations.size());
    std::string out;
    // Reserves the exact final size: the header, then each record at its fixed file size.
    out.reserve(SPmgHeader::kFileSize + animations.size() * SPmgAnimation::kFileSize +
                frames.size() * SPmgFrame::kFileSize);
    append(out, header);
    for (const SPmgAnimation& a : animations) append(out, a);
    for (const SPmgFrame& f : frames) append(out, f);
    // bytes is only assigned here, so on any refusal the caller's string is left as it was.
    bytes = std::move(out);
    return true;
}

}  // namespace tools
