// SPDX-License-Identifier: GPL-3.0-or-later
// The image library's random numbers (noise) repeat while the object lives:
// every generator it makes starts from the key given.
#pragma once

#include <Magick++.h>

class FixedRandomSeed
{
public:
    explicit FixedRandomSeed(unsigned long key = 1) { MagickCore::SetRandomSecretKey(key); }
    ~FixedRandomSeed() { MagickCore::SetRandomSecretKey(~0UL); }
    FixedRandomSeed(const FixedRandomSeed&) = delete;
    FixedRandomSeed& operator=(const FixedRandomSeed&) = delete;
};
