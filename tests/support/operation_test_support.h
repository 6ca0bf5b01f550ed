// Helpers of the operations' tests: processors made to order for tables of
// cases, and an image as a file holds it.
#pragma once

#include <functional>
#include <string>

#include <Magick++.h>

#include "main/processor.h"

using ProcessorFactory = std::function<Processor*()>;

// A factory of new T, each configured by the function.
template <typename T>
ProcessorFactory make(std::function<void(T&)> configure = [](T&) {})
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
