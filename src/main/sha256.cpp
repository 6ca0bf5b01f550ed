// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/sha256.h"

#include <cstdio>
#include <cstring>

namespace {

// Computes SHA-256 digests, either of input fed in pieces or, through sha256Hex, of one string as
// hexadecimal text. A context goes through init, then update as often as needed, then final; init
// must run again before the context is reused. Bytes that do not fill a block wait in m_block, and
// transform folds each full 64-byte block into m_hash. The padding and the bit length are added by
// final, which then writes out the hash words.
const uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since a shift by 32 is undefined; the callers here use 2 to 25.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Built from shifts, so the result is the same on a host of either byte order: 61 62 63 80 gives
// 0x61626380.
inline uint32_t loadBigEndian(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void storeBigEndian(uint32_t v, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

} // namespace

void Sha256::init()
{
    static const uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(m_hash, initial, sizeof m_hash);
    m_totalLength = 0;
    m_bufferedLength = 0;
}

void Sha256::transform(const unsigned char* blocks, int blockCount)
{
    for (int b = 0; b < blockCount; ++b) {
        const unsigned char* block = blocks + b * 64;
        uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            w[i] = loadBigEndian(block + i * 4);
        }
        // Each word needs those 2, 7, 15 and 16 places before it, so the schedule is filled in
        // ascending order.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = m_hash[0], bb = m_hash[1], c = m_hash[2], d = m_hash[3];
        uint32_t e = m_hash[4], f = m_hash[5], g = m_hash[6], h = m_hash[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
            const uint32_t ch = (e & f) ^ (~e & g);
            const uint32_t t1 = h + s1 + ch + kRoundConstants[i] + w[i];
            const uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
            const uint32_t maj = (a & bb) ^ (a & c) ^ (bb & c);
            const uint32_t t2 = s0 + maj;
            // The order matters: each variable is copied on before it is overwritten, and e takes
            // the old d before d changes.
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = bb;
            bb = a;
            a = t1 + t2;
        }
        // Added to the state rather than replacing it, modulo 2^32, so each block's result depends
        // on those before it.
        m_hash[0] += a;
        m_hash[1] += bb;
        m_hash[2] += c;
        m_hash[3] += d;
        m_hash[4] += e;
        m_hash[5] += f;
        m_hash[6] += g;
        m_hash[7] += h;
    }
}

void Sha256::update(const unsigned char* bytes, unsigned int count)
{
    const unsigned int room = 64 - m_bufferedLength;
    const unsigned int first = count < room ? count : room;
    std::memcpy(m_block + m_bufferedLength, bytes, first);
    if (m_bufferedLength + count < 64) {
        m_bufferedLength += count;
        return;
    }
    // Whole blocks are compressed straight from the caller's bytes.
    const unsigned int rest = count - first;
    const unsigned int blocks = rest / 64;
    // With 60 bytes waiting and 10 new ones, 4 complete this block, no whole block follows and 6
    // are kept.
    transform(m_block, 1);
    transform(bytes + first, static_cast<int>(blocks));
    const unsigned int tail = rest % 64;
    std::memcpy(m_block, bytes + first + blocks * 64, tail);
    m_bufferedLength = tail;
    m_totalLength += (uint64_t(blocks) + 1) * 64;
}

void Sha256::final(unsigned char digest[32])
{
    // The 0x80 byte and the 8-byte length must fit after the data: 55 waiting bytes just fill one
    // block, 56 need a second, hence the 128 bytes of m_block.
    const int blocks = m_bufferedLength < 56 ? 1 : 2;
    const unsigned int end = static_cast<unsigned int>(blocks) * 64;
    std::memset(m_block + m_bufferedLength, 0, end - m_bufferedLength);
    m_block[m_bufferedLength] = 0x80;
    // m_totalLength leaves out the bytes still waiting, so they are added here: 64 + 6 bytes give
    // 560 bits.
    const uint64_t bits = (m_totalLength + m_bufferedLength) * 8;
    storeBigEndian(static_cast<uint32_t>(bits >> 32), m_block + end - 8);
    storeBigEndian(static_cast<uint32_t>(bits), m_block + end - 4);
    transform(m_block, blocks);
    for (int i = 0; i < 8; ++i) {
        storeBigEndian(m_hash[i], digest + i * 4);
    }
}

std::string sha256Hex(const std::string& bytes)
{
    Sha256 ctx;
    ctx.init();
    ctx.update(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    unsigned char digest[32];
    ctx.final(digest);
    char hex[65];
    for (int i = 0; i < 32; ++i) {
        // Each call also writes a terminating zero, which the next pair overwrites; the last one
        // takes hex[64].
        std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    }
    return std::string(hex, 64);
}
