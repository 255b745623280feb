// GBK decoding through iconv. The two-byte table is built once, on first use, by asking iconv
// for every lead/trail pair, so drawing never calls iconv per character.
#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "plat/gbk.h"

namespace plat {

namespace {

bool isLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Code point of every pair lead * 256 + trail; -1 where GBK defines nothing.
const std::vector<int>& pairTable() {
    static std::vector<int> table;
    static std::once_flag once;
    std::call_once(once, [] {
        table.assign(65536, -1);
        iconv_t cd = iconv_open("UTF-32LE", "GBK");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        // One row of pairs per call: all trail bytes of a lead byte, one after the other. A
        // pair GBK does not define stops the conversion there; it stays -1 and the row goes on
        // after it.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            std::vector<int> trails;
            std::vector<char> in;
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                trails.push_back(trail);
                in.push_back(static_cast<char>(lead));
                in.push_back(static_cast<char>(trail));
            }
            std::size_t k = 0;
            while (k < trails.size()) {
                std::vector<unsigned char> out((trails.size() - k) * 4 + 8);
                char* ip = in.data() + k * 2;
                char* op = reinterpret_cast<char*>(out.data());
                std::size_t il = (trails.size() - k) * 2, ol = out.size();
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                std::size_t rc = iconv(cd, &ip, &il, &op, &ol);
                std::size_t done = static_cast<std::size_t>(ip - (in.data() + k * 2)) / 2;
                std::size_t produced = static_cast<std::size_t>(op - reinterpret_cast<char*>(out.data())) / 4;
                // Each whole pair gives one code point; anything else means the row is not
                // read pair by pair here, so fall back to single pairs for its rest.
                if (produced != done) {
                    for (; k < trails.size(); ++k) {
                        char pair[2] = {static_cast<char>(lead), static_cast<char>(trails[k])};
                        unsigned char one[8] = {};
                        char* pp = pair;
                        char* po = reinterpret_cast<char*>(one);
                        std::size_t pl = 2, pol = sizeof one;
                        iconv(cd, nullptr, nullptr, nullptr, nullptr);
                        if (iconv(cd, &pp, &pl, &po, &pol) != static_cast<std::size_t>(-1) && pl == 0 && pol == 4)
                            table[static_cast<std::size_t>(lead * 256 + trails[k])] =
                                static_cast<int>(one[0] | (one[1] << 8) | (one[2] << 16) | (one[3] << 24));
                    }
                    break;
                }
                for (std::size_t j = 0; j < done; ++j) {
                    const unsigned char* o = &out[j * 4];
                    table[static_cast<std::size_t>(lead * 256 + trails[k + j])] =
                        static_cast<int>(o[0] | (o[1] << 8) | (o[2] << 16) | (o[3] << 24));
                }
                k += done;
                if (rc == static_cast<std::size_t>(-1)) ++k;  // the pair it stopped at is undefined
            }
        }
        iconv_close(cd);
    });
    return table;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::size_t gbkCharLength(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return 1;
    return i + 1 < text.size() ? 2 : 1;
}

std::size_t gbkCutLength(std::string_view text, std::size_t maxBytes) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = gbkCharLength(text, i);
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

int gbkDecodeAt(std::string_view text, std::size_t i, std::size_t& length) {
    length = 1;
    if (i >= text.size()) {
        length = 0;
        return -1;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return c;
    if (c == 0x80) return 0x20AC;  // the euro sign
    if (!isLead(c) || i + 1 >= text.size()) return -1;
    unsigned char t = static_cast<unsigned char>(text[i + 1]);
    if (!isTrail(t)) return -1;
    int cp = pairTable()[static_cast<std::size_t>(c * 256 + t)];
    if (cp < 0) return -1;
    length = 2;
    return cp;
}

std::string gbkToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 2);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t n = 0;
        int cp = gbkDecodeAt(text, i, n);
        if (cp < 0) {
            out += '?';
            i += 1;
        } else {
            appendUtf8(out, static_cast<char32_t>(cp));
            i += n;
        }
    }
    return out;
}

std::string utf8ToGbk(std::string_view text) {
    std::string out;
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
    std::vector<char> in(text.begin(), text.end());
    char* ip = in.data();
    std::size_t il = in.size();
    std::vector<char> buffer(text.size() * 2 + 8);
    while (il > 0) {
        char* op = buffer.data();
        std::size_t ol = buffer.size();
        std::size_t rc = iconv(cd, &ip, &il, &op, &ol);
        out.append(buffer.data(), static_cast<std::size_t>(op - buffer.data()));
        if (rc == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An unconvertible or broken sequence: one '?' and on to the next byte.
            out += '?';
            ++ip;
            --il;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace plat
