// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>

#include "main/sha256.h"
#include "support/fixtures.h"

TEST(Sha256, StandardVectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sha256Hex(c.first), c.second) << c.first;
    }
}

TEST(Sha256, PaddingBoundariesAgreeWithTheSystemTool)
{
    TempDir dir;
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
        std::string message;
        for (size_t i = 0; i < length; ++i) {
            message += static_cast<char>('a' + i % 26);
        }
        writeTextFile(dir.file("m"), message);
        ASSERT_EQ(runCommand("sha256sum '" + dir.file("m") + "' | cut -c1-64 > '" + dir.file("d") + "'"), 0);
        EXPECT_EQ(sha256Hex(message) + "\n", readFile(dir.file("d"))) << length;
    }
}

TEST(Sha256, FeedingInPiecesGivesTheSameDigest)
{
    std::string message(777, '\0');
    for (size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<char>(i * 31 + 7);
    }
    for (unsigned piece : {1u, 7u, 63u, 64u, 65u, 200u}) {
        Sha256 ctx;
        ctx.init();
        for (size_t at = 0; at < message.size(); at += piece) {
            const unsigned n = static_cast<unsigned>(std::min<size_t>(piece, message.size() - at));
            ctx.update(reinterpret_cast<const unsigned char*>(message.data()) + at, n);
        }
        unsigned char digest[32];
        ctx.final(digest);
        std::string hex;
        for (unsigned char b : digest) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        EXPECT_EQ(hex, sha256Hex(message)) << piece;
    }
    for (char c : sha256Hex(message)) {
        EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c)));
    }
}
