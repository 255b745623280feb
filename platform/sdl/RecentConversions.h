// The conversions of the sounds loaded last, kept by their source: the game loads a sound's file
// into a new buffer each time a role plays it, and converting the same bytes to the device's
// format (resampling them) again each time took a third of the processor time of a play frame
// with twenty wolves fighting. A sound loaded again with the same format key and the same bytes
// takes the kept conversion; the bytes are compared whole, so only the same sound does. What a
// kept sound holds is its source and its conversion (Converted::bytes), which at a low sample
// rate is hundreds of times larger than the source: the bound counts both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace plat::sdl {

template <typename Converted>
class RecentConversions {
public:
    // At most this many sounds, holding at most this many bytes together (sources and
    // conversions), are kept.
    RecentConversions(std::size_t maxSounds, std::size_t maxBytes) : maxSounds_(maxSounds), maxBytes_(maxBytes) {}

    // The conversion kept for the key and the bytes, else the one make() gives now (a
    // std::shared_ptr<const Converted>, null when it fails), which is kept from then on if it
    // fits; the oldest ones make room. A conversion lives for as long as anyone holds it.
    template <typename Make>
    std::shared_ptr<const Converted> get(std::uint64_t key, const unsigned char* bytes, std::size_t size, Make&& make) {
        for (auto it = sounds_.begin(); it != sounds_.end(); ++it) {
            if (it->key != key || it->source.size() != size || (size && std::memcmp(it->source.data(), bytes, size) != 0))
                continue;
            Kept found = std::move(*it);
            sounds_.erase(it);
            sounds_.push_front(std::move(found));
            return sounds_.front().converted;
        }
        std::shared_ptr<const Converted> made = make();
        if (!made || maxSounds_ == 0) return made;
        const std::size_t held = size + made->bytes.size();
        if (held > maxBytes_) return made;
        while (!sounds_.empty() && (sounds_.size() >= maxSounds_ || keptBytes_ + held > maxBytes_)) {
            keptBytes_ -= sounds_.back().held;
            sounds_.pop_back();
        }
        sounds_.push_front(Kept{key, std::vector<unsigned char>(bytes, bytes + size), made, held});
        keptBytes_ += held;
        return made;
    }

    void clear() {
        sounds_.clear();
        keptBytes_ = 0;
    }
    std::size_t size() const { return sounds_.size(); }

private:
    struct Kept {
        std::uint64_t key;
        std::vector<unsigned char> source;
        std::shared_ptr<const Converted> converted;
        std::size_t held;  // the source's bytes and the conversion's
    };
    std::size_t maxSounds_;
    std::size_t maxBytes_;
    std::size_t keptBytes_ = 0;
    std::deque<Kept> sounds_;  // the one used last first
};

}  // namespace plat::sdl
