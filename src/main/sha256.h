// SPDX-License-Identifier: GPL-3.0-or-later
// SHA-256 of the Secure Hash Standard (FIPS 180-4).
#pragma once

#include <cstdint>
#include <string>

class Sha256
{
public:
    void init();
    void update(const unsigned char* bytes, unsigned int count);
    void final(unsigned char digest[32]);
    // Compresses whole 64-byte blocks into the hash state.
    void transform(const unsigned char* blocks, int blockCount);

private:
    uint64_t m_totalLength = 0;   // bytes compressed, whole blocks only
    uint32_t m_bufferedLength = 0;
    unsigned char m_block[128] = {};
    uint32_t m_hash[8] = {};
};

// Digest of the bytes as 64 lower-case hexadecimal characters.
std::string sha256Hex(const std::string& bytes);
