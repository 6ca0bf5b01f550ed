// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the operations share: processors made with settings of
// a case, and images as a file holds them.
#pragma once

#include <functional>
#include <string>

#include <Magick++.h>

class Processor;

// A factory of T processors with the settings of a case.
template <typename T>
std::function<Processor*()> make(std::function<void(T&)> configure = [](T&) {})
{
    return [configure] {
        T* p = new T;
        configure(*p);
        return p;
    };
}

// The image as a 16-bit file holds it: clamped to the channel range, and
// without the undefined alpha values that some library calls leave in an
// image that has no alpha channel.
inline Magick::Image asWritten(Magick::Image image, const std::string& path)
{
    image.depth(16);
    image.write(path);
    return Magick::Image(path);
}
