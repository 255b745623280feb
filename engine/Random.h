// CRandom: the minimal-standard Park-Miller generator (multiplier 48271, modulus 2^31-1) that
// callers create on the stack, seed from the clock with Seed(0) and draw from. Two objects
// seeded within the same second draw the same sequence.
#pragma once

class CRandom {
public:
    // A seed above 0 becomes the state; otherwise the state comes from the clock.
    void Seed(int seed);
    // One step of the generator (Schrage's method); returns the new state.
    int Next();
    // 0 .. n-1 for n > 0.
    int Random(int n);

    int GetState() const { return m_nState; }

private:
    int m_nState = 0;
};
