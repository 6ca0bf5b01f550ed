// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>

#include "main/utils.h"
#include "support/fixtures.h"

// Fixed digests check the hash without any outside tool. The message of 56 letters matters most:
// with the padding's one byte and eight bytes of length it needs 65, so it spills into a second
// block of 64.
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
    // Lengths around the block limits: 55 + 9 bytes of padding fill one block exactly and 56 needs
    // a second; 119 + 9 fill two and 120 needs a third.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
        std::string message;
        for (size_t i = 0; i < length; ++i) {
            message += static_cast<char>('a' + i % 26);
        }
        writeTextFile(dir.file("m"), message);
        ASSERT_EQ(runCommand("sha256sum '" + dir.file("m") + "' | cut -c1-64 > '" + dir.file("d") + "'"), 0);
        // cut ends its line with a newline, which the digest lacks.
        EXPECT_EQ(sha256Hex(message) + "\n", readFile(dir.file("d"))) << length;
    }
}

TEST(Sha256, BytesOfEveryValueGiveLowerCaseDigits)
{
    std::string message(777, '\0');
    for (size_t i = 0; i < message.size(); ++i) {
        // As 31 is odd, any 256 successive steps give each byte value once, so 777 bytes hold them
        // all, zero included.
        message[i] = static_cast<char>(i * 31 + 7);
    }
    const std::string digest = sha256Hex(message);
    ASSERT_EQ(digest.size(), 64u);
    for (char c : digest) {
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(c)));
    }
}

TEST(RandomBytes, AreTheCountAskedAndDifferEachTime)
{
    for (size_t count : {1u, 32u, 4096u}) {
        const std::string first = randomBytes(count);
        EXPECT_EQ(first.size(), count);
        // Two single bytes agree once in 256 draws, so a difference is asked for from 32 bytes on.
        if (count >= 32) {
            EXPECT_NE(first, randomBytes(count)) << count;
        }
    }
}
