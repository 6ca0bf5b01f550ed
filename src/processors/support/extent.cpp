// SPDX-License-Identifier: GPL-3.0-or-later
#include "processors/support/extent.h"

#include "processors/support/unchanged.h"

namespace {

// The image's own compose operator is the user's: it comes back afterwards.
class CopyCompose
{
public:
    explicit CopyCompose(Magick::Image& image) : m_image(image), m_compose(image.compose())
    {
        // The old operator was read in the initialiser list, before this line replaces it, and the
        // destructor writes that value back through the reference to the same image object.
        m_image.compose(Magick::CopyCompositeOp);
    }
    ~CopyCompose() { m_image.compose(m_compose); }
    CopyCompose(const CopyCompose&) = delete;
    CopyCompose& operator=(const CopyCompose&) = delete;

private:
    Magick::Image& m_image;
    Magick::CompositeOperator m_compose;
};

} // namespace

void extentKeepingPixels(Magick::Image& image, const Magick::Geometry& geometry)
{
    // Has to exist before the call below and outlive it: the destructor then puts the operator
    // back on a normal return and also when an exception leaves the function.
    CopyCompose copy(image);
    unchangedOnFailure(image, [&] { image.extent(geometry); });
}

void extentKeepingPixels(Magick::Image& image, const Magick::Geometry& size, Magick::GravityType gravity)
{
    CopyCompose copy(image);
    unchangedOnFailure(image, [&] { image.extent(size, gravity); });
}
