// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/reader_protocol.h"

#include "main/magick_memory.h"
#include "main/magick_setup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace reader {

// Sends one message in a single sendmsg call, with the descriptor attached when fd is zero or
// more. True means the whole message went out: a short send counts as failure and the rest is not
// sent after it. The caller still owns fd afterwards, since the system gives the receiver a
// duplicate and nothing here closes it.
bool sendMessage(int socket, const void* message, size_t bytes, int fd)
{
    // The cast is needed because iovec has no const form; sendmsg only reads from the part.
    iovec part{const_cast<void*>(message), bytes};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    // CMSG_SPACE counts the padding after the data, while CMSG_LEN below leaves it out: on 64-bit
    // Linux a descriptor of 4 bytes gives 24 and 20. The buffer must be aligned as a cmsghdr,
    // because the CMSG macros read it as one.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (fd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        // Copied bytewise, as CMSG_DATA is not promised to be aligned for an int.
        std::memcpy(CMSG_DATA(rights), &fd, sizeof(int));
    }
    for (;;) {
        // With MSG_NOSIGNAL a peer that has gone shows as an error here; without it SIGPIPE would
        // by default end the whole process.
        const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<size_t>(sent) == bytes;
        }
        // An interrupted call has sent nothing, so the same message can simply be tried again.
        if (errno != EINTR) {
            return false;
        }
    }
}

// Waits for one message and returns its bytes, or -1 when poll or recvmsg fails, -2 when the time
// runs out, and -3 when the message or its descriptors were cut short. Zero is what a closed peer
// gives. On return *fd is -1 unless a descriptor came with an accepted message, and that one is
// the caller's to close.
long receiveMessage(int socket, void* message, size_t capacity, int* fd, int timeoutMilliseconds)
{
    *fd = -1;
    pollfd wait{socket, POLLIN, 0};
    for (;;) {
        // A peer that hangs up also makes poll return above zero, and recvmsg then tells what
        // happened. A negative time-out waits without end.
        const int ready = poll(&wait, 1, timeoutMilliseconds);
        if (ready > 0) {
            break;
        }
        if (ready == 0) {
            return -2;
        }
        if (errno != EINTR) {
            return -1;
        }
    }
    iovec part{message, capacity};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    ssize_t got = -1;
    do {
        // The descriptor is close-on-exec from the moment it arrives, so a fork and exec on
        // another thread cannot pass it on to a child.
        got = recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    for (cmsghdr* each = CMSG_FIRSTHDR(&header); each != nullptr; each = CMSG_NXTHDR(&header, each)) {
        if (each->cmsg_level == SOL_SOCKET && each->cmsg_type == SCM_RIGHTS &&
            each->cmsg_len >= CMSG_LEN(sizeof(int))) {
            // The descriptor is already open in this process at this point, even if the message is
            // refused below.
            std::memcpy(fd, CMSG_DATA(each), sizeof(int));
        }
    }
    // A message cut short, or with more descriptors than fit (which the
    // system then does not hand over), is no message of ours.
    if (got < 0 || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        // A refused message must not leave its descriptor open: the caller sees only -1 in *fd and
        // could never close it.
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
        return got < 0 ? -1 : -3;
    }
    return static_cast<long>(got);
}

namespace {

// The image's own attributes as they cross, plain values only.
struct Attributes
{
    // These bytes cross as they lie in memory, so both ends must be built with the same layout.
    // Enumerations travel as plain integers, so that a value out of range can be held and tested
    // before it is made an enumeration again.
    std::uint32_t storageClass;
    std::uint32_t colorspace;
    std::uint32_t compression;
    std::uint32_t orientation;
    std::uint32_t matte;
    std::uint32_t renderingIntent;
    std::uint32_t units;
    std::uint32_t interlace;
    std::uint32_t endian;
    std::uint32_t gravity;
    std::uint32_t compose;
    std::uint32_t dispose;
    std::uint32_t interpolate;
    std::uint32_t type;
    std::uint32_t intensity;
    std::uint32_t blackPointCompensation;
    std::uint64_t quality;
    std::uint64_t columns;
    std::uint64_t rows;
    std::uint64_t depth;
    std::uint64_t colors;
    std::uint64_t scene;
    std::uint64_t delay;
    std::int64_t ticksPerSecond;
    std::uint64_t iterations;
    std::uint64_t magickColumns;
    std::uint64_t magickRows;
    std::uint64_t channels;
    std::int64_t timestamp;
    double gamma;
    double xResolution;
    double yResolution;
    // From here whole structures of the library are copied, so their sizes, such as that of a
    // PixelPacket, must agree at both ends too.
    MagickCore::ChromaticityInfo chromaticity;
    MagickCore::RectangleInfo page;
    MagickCore::RectangleInfo tileOffset;
    MagickCore::PixelPacket backgroundColor;
    MagickCore::PixelPacket borderColor;
    MagickCore::PixelPacket matteColor;
    MagickCore::PixelPacket transparentColor;
    // Holds at most 31 characters and a zero; the decoding end sets the last byte to zero itself
    // and does not count on the sender for it.
    char magick[32];
};

// Appends raw bytes in the machine's own byte order, with nothing between one item and the next,
// so the reading side must take the same sizes in the same order.
void put(std::string& out, const void* data, size_t bytes)
{
    out.append(static_cast<const char*>(data), bytes);
}

void putCount(std::string& out, std::uint64_t count)
{
    put(out, &count, sizeof count);
}

// Writes the length as 8 bytes and then the bytes, without a closing zero: "icc" takes 8 + 3 = 11
// bytes. As the length says where the run ends, zeros inside it are kept.
void putText(std::string& out, const char* text, size_t bytes)
{
    putCount(out, bytes);
    put(out, text, bytes);
}

void putText(std::string& out, const std::string& text)
{
    putText(out, text.data(), text.size());
}

// Reads the metadata back, every length checked against what is left.
class Cursor
{
public:
    // The cursor does not own the bytes, and what view gives out points into them, so the buffer
    // must outlive both.
    Cursor(const unsigned char* data, size_t bytes) : m_data(data), m_left(bytes) {}

    // Copies the next bytes out and steps past them. When too few are left, the target and the
    // position stay as they were and the cursor is marked as failed.
    bool take(void* out, size_t bytes)
    {
        // Compared with what is left, not by adding to the position, so that no huge length can
        // wrap round.
        if (bytes > m_left) {
            m_ok = false;
            return false;
        }
        std::memcpy(out, m_data, bytes);
        m_data += bytes;
        m_left -= bytes;
        return true;
    }

    // Reads a count and refuses one above most. A refused count comes back as zero, so a loop
    // bounded by it does not run at all.
    std::uint64_t count(std::uint64_t most)
    {
        std::uint64_t value = 0;
        if (!take(&value, sizeof value) || value > most) {
            m_ok = false;
            return 0;
        }
        return value;
    }

    // A length-prefixed run of bytes, seen in place.
    bool view(const unsigned char*& data, size_t& bytes)
    {
        // Its length is measured against what is left after the length.
        const std::uint64_t length = count(UINT64_MAX);
        // With 20 bytes left, taking the length leaves 12: a length of 12 is accepted and one of
        // 13 is not. The test also makes the narrowing to size_t below lossless.
        if (!m_ok || length > m_left) {
            m_ok = false;
            return false;
        }
        bytes = static_cast<size_t>(length);
        data = m_data;
        m_data += bytes;
        m_left -= bytes;
        return true;
    }

    // A block of bytes, zeros and all.
    std::string bytes()
    {
        // Unlike text, this does not stop at a zero byte, which binary data such as a colour
        // profile needs. A failed view gives an empty string, so ok() has to tell it from a block
        // that is really empty.
        const unsigned char* data = nullptr;
        size_t length = 0;
        return view(data, length) ? std::string(reinterpret_cast<const char*>(data), length) : std::string();
    }

    std::string text()
    {
        const unsigned char* data = nullptr;
        size_t bytes = 0;
        if (!view(data, bytes)) {
            return std::string();
        }
        // A text of the library ends at its first zero.
        const std::string whole(reinterpret_cast<const char*>(data), bytes);
        // When there is no zero, find returns npos and the whole run is kept.
        return whole.substr(0, whole.find('\0'));
    }

    bool ok() const { return m_ok; }

private:
    const unsigned char* m_data;
    size_t m_left;
    // Once false it stays false, even if a later and smaller take succeeds. Callers can therefore
    // make a run of takes and ask ok() once at the end.
    bool m_ok = true;
};

// The most of each the program takes from a reader: far beyond what any
// file holds once its metadata is within the budget.
constexpr std::uint64_t mostEntries = 1 << 16;

// Turns a received integer into an enumeration, or into the fallback when it lies past the last
// known value. Only the upper end needs a test, as the value is unsigned.
template <class T>
T within(std::uint32_t value, T last, T otherwise)
{
    return value <= static_cast<std::uint32_t>(last) ? static_cast<T>(value) : otherwise;
}

// The texts and profiles of a tree the image keeps them in, put in without
// any of the parsing that the library's setters do.
void* destroyProfile(void* profile)
{
    // Gives DestroyStringInfo the void pointer signature that a splay tree wants for freeing its
    // values.
    return MagickCore::DestroyStringInfo(static_cast<MagickCore::StringInfo*>(profile));
}

} // namespace

// The size in bytes of the library's pixel cache for the image: a packet for each pixel, and an
// index beside it for palette and CMYK images. With packets of 8 bytes, a direct RGB image of 4000
// by 3000 needs 96,000,000. decodeImage holds the received pixels to this figure.
std::uint64_t pixelCacheBytes(const MagickCore::Image* image)
{
    const bool indexed =
        image->storage_class == MagickCore::PseudoClass || image->colorspace == MagickCore::CMYKColorspace;
    const std::uint64_t packet =
        sizeof(MagickCore::PixelPacket) + (indexed ? sizeof(MagickCore::IndexPacket) : 0);
    const std::uint64_t pixels = static_cast<std::uint64_t>(image->columns) * image->rows;
    // Dividing back shows whether columns times rows wrapped round, and the result is then a size
    // that no real buffer has. Zero columns are tested first, to keep the division from being by
    // zero.
    return image->columns != 0 && pixels / image->columns != image->rows ? UINT64_MAX : pixels * packet;
}

// Writes everything but the pixels, in a fixed order: attributes, fields, ICC profile, names left
// out, properties, profiles, artifacts. decodeAttributes reads in this same order with no tags to
// guide it, so a change here needs the matching change there.
std::string encodeMetadata(const MagickCore::Image* image, const ImageFields& fields)
{
    Attributes a{};
    a.storageClass = image->storage_class;
    a.colorspace = image->colorspace;
    a.compression = image->compression;
    a.orientation = image->orientation;
    a.matte = image->matte;
    a.renderingIntent = image->rendering_intent;
    a.units = image->units;
    a.interlace = image->interlace;
    a.endian = image->endian;
    a.gravity = image->gravity;
    a.compose = image->compose;
    a.dispose = image->dispose;
    a.interpolate = image->interpolate;
    a.type = image->type;
    a.intensity = image->intensity;
    a.blackPointCompensation = image->black_point_compensation;
    a.quality = image->quality;
    a.columns = image->columns;
    a.rows = image->rows;
    a.depth = image->depth;
    a.colors = image->colors;
    a.scene = image->scene;
    a.delay = image->delay;
    a.ticksPerSecond = image->ticks_per_second;
    a.iterations = image->iterations;
    a.magickColumns = image->magick_columns;
    a.magickRows = image->magick_rows;
    a.channels = image->channels;
    a.timestamp = image->timestamp;
    a.gamma = image->gamma;
    a.xResolution = image->x_resolution;
    a.yResolution = image->y_resolution;
    a.chromaticity = image->chromaticity;
    a.page = image->page;
    a.tileOffset = image->tile_offset;
    a.backgroundColor = image->background_color;
    a.borderColor = image->border_color;
    a.matteColor = image->matte_color;
    a.transparentColor = image->transparent_color;
    // Copies at most 31 characters; the rest stays zero from the initialisation of the structure.
    std::memcpy(a.magick, image->magick, strnlen(image->magick, sizeof a.magick - 1));

    std::string out;
    put(out, &a, sizeof a);
    put(out, &fields.maxValue, sizeof fields.maxValue);
    put(out, &fields.density, sizeof fields.density);
    put(out, &fields.sourceColorspace, sizeof fields.sourceColorspace);
    put(out, &fields.unusableProfileLeftOut, sizeof fields.unusableProfileLeftOut);
    put(out, &fields.fileColumns, sizeof fields.fileColumns);
    put(out, &fields.fileRows, sizeof fields.fileRows);
    putText(out, static_cast<const char*>(fields.iccProfile.data()), fields.iccProfile.length());
    putCount(out, fields.leftOut.size());
    for (const std::string& name : fields.leftOut) {
        putText(out, name);
    }

    // The library's iterators are not const, though they change only the tree's cursor.
    MagickCore::Image* walked = const_cast<MagickCore::Image*>(image);
    // The entries are gathered first because their count has to be written ahead of them.
    std::vector<std::pair<std::string, std::string>> texts;
    MagickCore::ResetImagePropertyIterator(walked);
    while (const char* key = MagickCore::GetNextImageProperty(walked)) {
        const char* value = MagickCore::GetImageProperty(walked, key);
        // A key without a value crosses with an empty one; a std::string must not be built from a
        // null pointer.
        texts.emplace_back(key, value != nullptr ? value : "");
    }
    putCount(out, texts.size());
    for (const auto& [key, value] : texts) {
        putText(out, key);
        putText(out, value);
    }
    std::vector<std::string> names;
    MagickCore::ResetImageProfileIterator(walked);
    while (const char* name = MagickCore::GetNextImageProfile(walked)) {
        names.push_back(name);
    }
    putCount(out, names.size());
    for (const std::string& name : names) {
        const MagickCore::StringInfo* profile = MagickCore::GetImageProfile(walked, name.c_str());
        putText(out, name);
        // A profile is binary, so it goes by pointer and length and not as a text ending at a
        // zero.
        putText(out, reinterpret_cast<const char*>(MagickCore::GetStringInfoDatum(profile)),
                MagickCore::GetStringInfoLength(profile));
    }
    // The list is used again for the artifacts; without the clearing, the properties would be sent
    // a second time as artifacts.
    texts.clear();
    MagickCore::ResetImageArtifactIterator(walked);
    while (const char* key = MagickCore::GetNextImageArtifact(walked)) {
        const char* value = MagickCore::GetImageArtifact(walked, key);
        texts.emplace_back(key, value != nullptr ? value : "");
    }
    putCount(out, texts.size());
    for (const auto& [key, value] : texts) {
        putText(out, key);
        putText(out, value);
    }
    return out;
}

namespace {

// The image the metadata describes, without pixels; null (and the error
// set) when they describe none.
MagickCore::Image* decodeAttributes(const unsigned char* metadata, size_t metadataBytes, DecodedImage& decoded)
{
    // The takes below go unchecked one by one, because a failure sticks in the cursor. It is asked
    // before the image is made and again after the last list.
    Cursor in(metadata, metadataBytes);
    Attributes a{};
    ImageFields& fields = decoded.fields;
    in.take(&a, sizeof a);
    in.take(&fields.maxValue, sizeof fields.maxValue);
    in.take(&fields.density, sizeof fields.density);
    in.take(&fields.sourceColorspace, sizeof fields.sourceColorspace);
    in.take(&fields.unusableProfileLeftOut, sizeof fields.unusableProfileLeftOut);
    in.take(&fields.fileColumns, sizeof fields.fileColumns);
    in.take(&fields.fileRows, sizeof fields.fileRows);
    const std::string icc = in.bytes();
    if (!icc.empty()) {
        fields.iccProfile = Magick::Blob(icc.data(), icc.size());
    }
    // More than 65536 entries fail the whole read, here and in the lists below.
    const std::uint64_t leftOut = in.count(mostEntries);
    for (std::uint64_t i = 0; i < leftOut && in.ok(); ++i) {
        fields.leftOut.push_back(in.text());
    }
    // A negative value becomes a very large unsigned one, so -1 ends as the undefined colour space
    // like anything else out of range.
    fields.sourceColorspace =
        static_cast<std::int32_t>(within(static_cast<std::uint32_t>(fields.sourceColorspace),
                                         MagickCore::LinearGRAYColorspace, MagickCore::UndefinedColorspace));
    // Only pixels in the working form cross: full colour, no colour index
    // (which a broken reader could point past its colour map).
    // Nor any size the program would not read.
    if (!in.ok() || a.columns == 0 || a.rows == 0 || !imageSizeAdmitted(a.columns, a.rows) ||
        a.storageClass != MagickCore::DirectClass || a.colorspace > MagickCore::LinearGRAYColorspace ||
        a.colorspace == MagickCore::CMYKColorspace) {
        decoded.error = "The reader's image is malformed";
        return nullptr;
    }

    // The info is needed only to make an image with the library's defaults, and is destroyed as
    // soon as that is done.
    MagickCore::ImageInfo* info = MagickCore::AcquireImageInfo();
    MagickCore::Image* core = MagickCore::AcquireImage(info);
    info = MagickCore::DestroyImageInfo(info);
    core->columns = static_cast<size_t>(a.columns);
    core->rows = static_cast<size_t>(a.rows);
    // The storage class and the colour space can be cast directly, having been tested above. The
    // enumerations further down were not, and go through within.
    core->storage_class = static_cast<MagickCore::ClassType>(a.storageClass);
    core->colorspace = static_cast<MagickCore::ColorspaceType>(a.colorspace);
    core->matte = a.matte != 0 ? MagickCore::MagickTrue : MagickCore::MagickFalse;
    core->compression = within(a.compression, MagickCore::WebPCompression, MagickCore::UndefinedCompression);
    // An odd value here does not refuse the image but falls back: orientation 8 is the last one
    // known and is kept, while 9 becomes undefined.
    core->orientation = within(a.orientation, MagickCore::LeftBottomOrientation, MagickCore::UndefinedOrientation);
    core->rendering_intent = within(a.renderingIntent, MagickCore::RelativeIntent, MagickCore::UndefinedIntent);
    core->units = within(a.units, MagickCore::PixelsPerCentimeterResolution, MagickCore::UndefinedResolution);
    core->interlace = within(a.interlace, MagickCore::PNGInterlace, MagickCore::UndefinedInterlace);
    core->endian = within(a.endian, MagickCore::MSBEndian, MagickCore::UndefinedEndian);
    core->gravity = within(a.gravity, MagickCore::StaticGravity, MagickCore::UndefinedGravity);
    core->compose = within(a.compose, MagickCore::StereoCompositeOp, MagickCore::OverCompositeOp);
    core->dispose = within(a.dispose, MagickCore::PreviousDispose, MagickCore::UndefinedDispose);
    core->interpolate = within(a.interpolate, MagickCore::CatromInterpolatePixel, MagickCore::UndefinedInterpolatePixel);
    core->type = within(a.type, MagickCore::PaletteBilevelMatteType, MagickCore::UndefinedType);
    core->intensity = within(a.intensity, MagickCore::MSPixelIntensityMethod, MagickCore::UndefinedPixelIntensityMethod);
    core->black_point_compensation = a.blackPointCompensation != 0 ? MagickCore::MagickTrue : MagickCore::MagickFalse;
    // Values out of range are brought to the nearest bound: a quality of 250 becomes 100, a depth
    // of 0 becomes 1 and one of 200 becomes 64.
    core->quality = static_cast<size_t>(std::min<std::uint64_t>(a.quality, 100));
    core->depth = static_cast<size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(a.depth, 1), 64));
    core->scene = static_cast<size_t>(a.scene);
    core->delay = static_cast<size_t>(a.delay);
    core->ticks_per_second = static_cast<ssize_t>(a.ticksPerSecond);
    core->iterations = static_cast<size_t>(a.iterations);
    core->magick_columns = static_cast<size_t>(a.magickColumns);
    core->magick_rows = static_cast<size_t>(a.magickRows);
    core->channels = static_cast<size_t>(a.channels);
    core->timestamp = static_cast<time_t>(a.timestamp);
    core->gamma = a.gamma;
    core->x_resolution = a.xResolution;
    core->y_resolution = a.yResolution;
    core->chromaticity = a.chromaticity;
    core->page = a.page;
    core->tile_offset = a.tileOffset;
    core->background_color = a.backgroundColor;
    core->border_color = a.borderColor;
    core->matte_color = a.matteColor;
    core->transparent_color = a.transparentColor;
    // The 32 bytes came from another process and may hold no zero, without which strncpy could
    // read past their end.
    a.magick[sizeof a.magick - 1] = '\0';
    std::strncpy(core->magick, a.magick, MaxTextExtent - 1);

    const std::uint64_t properties = in.count(mostEntries);
    for (std::uint64_t i = 0; i < properties && in.ok(); ++i) {
        const std::string key = in.text();
        const std::string value = in.text();
        // The entry is skipped only after both its texts were read, so that the cursor stands at
        // the next key.
        if (key.empty() || isEvaluatedText(key.c_str())) {
            continue;
        }
        // The tree is made with the first entry that is kept, so an image without properties has
        // none.
        if (core->properties == nullptr) {
            core->properties =
                MagickCore::NewSplayTree(MagickCore::CompareSplayTreeString, MagickCore::RelinquishMagickMemory,
                                         MagickCore::RelinquishMagickMemory);
        }
        // The tree frees its keys and values with the library's own function, so it must be given
        // copies made by the library and not the memory of these strings.
        MagickCore::AddValueToSplayTree(static_cast<MagickCore::SplayTreeInfo*>(core->properties),
                                        MagickCore::ConstantString(key.c_str()),
                                        MagickCore::ConstantString(value.c_str()));
    }
    const std::uint64_t profiles = in.count(mostEntries);
    for (std::uint64_t i = 0; i < profiles && in.ok(); ++i) {
        std::string name = in.text();
        const unsigned char* data = nullptr;
        size_t bytes = 0;
        // The view has to come first in this test: an entry without a name must still have its
        // data stepped over, or the next name would be read from the middle of it.
        if (!in.view(data, bytes) || name.empty()) {
            continue;
        }
        // The tree compares names by case, so "ICC" has to be stored as "icc" for the lookup below
        // to find it. The lambda takes an unsigned char because tolower is undefined for negative
        // values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (core->profiles == nullptr) {
            core->profiles = MagickCore::NewSplayTree(MagickCore::CompareSplayTreeString,
                                                      MagickCore::RelinquishMagickMemory, destroyProfile);
        }
        MagickCore::StringInfo* profile = MagickCore::AcquireStringInfo(bytes);
        // Copies the bytes into the profile, which then no longer depends on the metadata buffer.
        MagickCore::SetStringInfoDatum(profile, data);
        MagickCore::AddValueToSplayTree(static_cast<MagickCore::SplayTreeInfo*>(core->profiles),
                                        MagickCore::ConstantString(name.c_str()), profile);
    }
    // The library still reads two profiles through members of their own.
    for (const char* name : {"icc", "iptc"}) {
        if (const MagickCore::StringInfo* profile = MagickCore::GetImageProfile(core, name)) {
            // The second letter tells the two names apart: "icc" has a c there and "iptc" a p.
            MagickCore::ProfileInfo& member = name[1] == 'c' ? core->color_profile : core->iptc_profile;
            member.length = MagickCore::GetStringInfoLength(profile);
            // The member only borrows the bytes; they belong to the profile in the tree and last
            // no longer than it does.
            member.info = MagickCore::GetStringInfoDatum(profile);
        }
    }
    const std::uint64_t artifacts = in.count(mostEntries);
    for (std::uint64_t i = 0; i < artifacts && in.ok(); ++i) {
        const std::string key = in.text();
        const std::string value = in.text();
        if (!key.empty()) {
            MagickCore::SetImageArtifact(core, key.c_str(), value.c_str());
        }
    }
    // The lists stop at the first failure, so one test here covers them all. The image built so
    // far, with its trees, is destroyed and not handed on in part.
    if (!in.ok()) {
        MagickCore::DestroyImage(core);
        decoded.error = "The reader's image is malformed";
        return nullptr;
    }
    return core;
}

} // namespace

// Builds the image from its metadata and gives it its pixels, by taking over their block where
// that works and by copying otherwise. On failure decoded.error says why and no image is set.
DecodedImage decodeImage(const unsigned char* metadata, size_t metadataBytes, const unsigned char* pixels,
                         size_t pixelBytes, size_t pixelCapacity)
{
    std::unique_ptr<MagickBlockAdoption> adoption;
    if (pixelCapacity > 0) {
        // With a capacity, the block of pixels is offered to the library to serve as its pixel
        // cache. The offer must stand before the cache is made further down; without a capacity
        // the pixels are only copied.
        adoption = std::make_unique<MagickBlockAdoption>(const_cast<unsigned char*>(pixels), pixelCapacity, pixelBytes);
    }
    DecodedImage decoded;
    MagickCore::Image* core = decodeAttributes(metadata, metadataBytes, decoded);
    if (core == nullptr) {
        return decoded;
    }
    // Worked out from the attributes that passed the checks, so that neither the copy nor the
    // cache relies on a size merely stated by the sender.
    const std::uint64_t expected = pixelCacheBytes(core);
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::MagickSizeType length = 0;
    void* cache = nullptr;
    if (expected == pixelBytes &&
        MagickCore::SetImageStorageClass(core, core->storage_class) != MagickCore::MagickFalse) {
        // Gives null when the cache is not in memory, for instance when the library put it on
        // disk; that is treated as a failure below.
        cache = MagickCore::GetPixelCachePixels(core, &length, exception);
    }
    if (cache == nullptr || length != expected) {
        // Tells the two failures apart: a wrong byte count is the reader's doing, while a right
        // count without a usable cache means the memory could not be had.
        const bool sized = expected == pixelBytes;
        exception = MagickCore::DestroyExceptionInfo(exception);
        MagickCore::DestroyImage(core);
        decoded.error = sized ? "memory allocation failed" : "The reader's image is malformed";
        return decoded;
    }
    exception = MagickCore::DestroyExceptionInfo(exception);
    // The copy is left out only when the cache is the very block that was offered. If the library
    // made its cache elsewhere, that one is still unfilled.
    if (adoption == nullptr || !adoption->taken() || cache != pixels) {
        std::memcpy(cache, pixels, static_cast<size_t>(expected));
    }
    // The Magick::Image takes over the core image, which must not be destroyed here from now on.
    decoded.image = Magick::Image(core);
    return decoded;
}

// The counterpart of decodeImage for 8-bit samples: the same metadata, but the pixels stay as
// three bytes each beside an image that has attributes alone. A capacity above zero means that
// samples is a mapping this function takes over, even when it fails.
DecodedImage decodeSamples(const unsigned char* metadata, size_t metadataBytes, const unsigned char* samples,
                           size_t sampleBytes, size_t capacity)
{
    // The mapping goes with whatever becomes of it.
    std::unique_ptr<unsigned char, std::function<void(unsigned char*)>> mapping(
        capacity > 0 ? const_cast<unsigned char*>(samples) : nullptr,
        [capacity](unsigned char* bytes) { munmap(bytes, capacity); });
    DecodedImage decoded;
    MagickCore::Image* core = decodeAttributes(metadata, metadataBytes, decoded);
    if (core == nullptr) {
        return decoded;
    }
    // Samples are of opaque full colour alone.
    if (core->matte != MagickCore::MagickFalse || core->colorspace != MagickCore::sRGBColorspace ||
        sampleBytes != static_cast<std::uint64_t>(core->columns) * core->rows * 3 ||
        (capacity > 0 && sampleBytes > capacity)) {
        // An image of 4000 by 3000 must come with exactly 36,000,000 bytes. A mapping that was
        // given is still held here, so returning unmaps it.
        MagickCore::DestroyImage(core);
        decoded.error = "The reader's image is malformed";
        return decoded;
    }
    std::shared_ptr<Samples> copy;
    if (mapping) {
        // The mapping is released to the Samples without a copy; if it were still held here, the
        // return would unmap bytes that are in use.
        copy = std::make_shared<Samples>(core->columns, core->rows, mapping.release(), capacity);
    } else {
        // Without a mapping the bytes remain the caller's, so the samples get memory of their own
        // and a copy, made only if that memory was obtained.
        copy = std::make_shared<Samples>(core->columns, core->rows);
        if (copy->ok()) {
            std::memcpy(copy->row(0), samples, sampleBytes);
        }
    }
    if (!copy->ok()) {
        MagickCore::DestroyImage(core);
        decoded.error = "memory allocation failed";
        return decoded;
    }
    // No pixel cache is made for it: the image stands for its attributes
    // until its pixels are made of the samples (Image::magick).
    core->ping = MagickCore::MagickTrue;
    // From here the Magick::Image owns the core, so the attributes and the samples leave together
    // in decoded.
    decoded.image = Magick::Image(core);
    decoded.samples = std::move(copy);
    return decoded;
}

} // namespace reader
