/*
 * Seeds, steps and scales CRandom's single state: Seed sets it, each Next replaces it with the
 * next Park-Miller value, and Random maps that value onto 0..n-1.
 */
#include "Random.h"

#include <cstdint>

#include "plat/system.h"

void CRandom::Seed(int seed) {
    if (seed > 0) {
        m_nState = seed;
        return;
    }
    // The time squared in 32-bit signed arithmetic, wrapping.
    std::uint32_t secs = static_cast<std::uint32_t>(plat::timeSeconds());
    std::int32_t t = static_cast<std::int32_t>(secs * secs);
    if (t > 0)
        m_nState = static_cast<int>(static_cast<std::uint32_t>(t) ^ 0x5EECE66Du);
    else if (t < 0)
        m_nState = static_cast<int>((static_cast<std::uint32_t>(t) ^ 0xDEECE66Du) & 0x7FFFFFFFu);
    else
        m_nState = 0x5EECE66D;
}

int CRandom::Next() {
    // 44488 and 3399 are 2147483647 / 48271 and its remainder, so neither product can overflow 32
    // bits.
    int hi = m_nState / 44488;
    int lo = m_nState % 44488;
    int t = 48271 * lo - 3399 * hi;
    if (t < 0) t += 2147483647;
    m_nState = t;
    return t;
}

int CRandom::Random(int n) {
    return static_cast<int>(static_cast<double>(Next()) / 2147483647.0 * n);
}
