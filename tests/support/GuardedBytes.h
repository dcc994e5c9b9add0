// Fuzz-test scaffolding: bytes that end at a page the process may not touch, and seeded
// mutations of a valid input (twin: GuardedBytes.cpp).
#pragma once

#include "Types.h"

#include <random>
#include <string>
#include <vector>

// Bytes placed so that they end where an inaccessible page begins: reading or writing one
// byte beyond them ends the test program with a sentence.
class GuardedBytes {
public:
    explicit GuardedBytes(Uint32 inPages = 1);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // A copy of the bytes, ending at the guard page; they must fit the room.
    Uint8* Place(const void* inBytes, Uint32 inSize);
    Uint8* Place(const std::string& inBytes) { return Place(inBytes.data(), Uint32(inBytes.size())); }
    // The last inSize bytes before the guard page, for a call to write into.
    Uint8* Tail(Uint32 inSize);
    Uint32 Room() const { return mRoom; }

private:
    Uint32 mRoom;
    Uint8* mBase;
    void* mPreviousFilter;
};

// Cut short, bits flipped, or a 16- or 32-bit field set to one of the given sizes; one to
// three of these a call.
class Mutator {
public:
    explicit Mutator(Uint32 inSeed,
                     std::vector<Uint32> inSizes32 = {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x10000, 2049, 0},
                     std::vector<Uint16> inSizes16 = {0xFFFF, 0x8000, 2049, 0});

    Uint32 Below(Uint32 inLimit) { return inLimit ? mRandom() % inLimit : 0; }
    std::string Mutate(std::string inBytes);

private:
    std::mt19937 mRandom;
    std::vector<Uint32> mSizes32;
    std::vector<Uint16> mSizes16;
};
