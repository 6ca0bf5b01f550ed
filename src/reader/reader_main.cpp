// SPDX-License-Identifier: GPL-3.0-or-later
// quorin-reader: decodes the image files the program hands it, one at a
// time, over the socket at descriptor 3 (src/main/reader_protocol.h). It is
// started by the program, held to its limits by the kernel, and sandboxed
// before the first file (sandbox.h): what a file does to a decoder here is
// a failed read there.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <fcntl.h>
#include <unistd.h>

#include <Magick++.h>

#include "main/magick_setup.h"
#include "main/magick_memory.h"
#include "main/platform.h"
#include "main/reader_protocol.h"
#include "reader/decode.h"
#include "reader/sandbox.h"

namespace {

constexpr int peer = reader::socketDescriptor;

// The library is made to load everything it reads lazily (its coders, its
// message texts, its configuration, the time zone) before the door closes,
// by the work a read does: each format written and read back, reduced,
// converted, and a file it cannot read.
void warmUp()
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, 2);
    // Every coder module: a format the program does not read is still known
    // by its name (and refused by it), which takes its module.
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::GetMagickInfo("*", exception);
    MagickCore::DestroyExceptionInfo(exception);
    // A GIF of a pixel as it stands: the library's GIF writer takes over a
    // hundred megabytes for its colour reduction, which no read needs.
    static const char gif[] = "GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02D\x01\0;";
    for (const char* format : {"PNG", "JPEG", "GIF", "TIFF", "BMP", "TGA", "PSD", "ICO", "JP2"}) {
        try {
            Magick::Blob blob;
            if (std::strcmp(format, "GIF") == 0) {
                blob = Magick::Blob(gif, sizeof gif - 1);
            } else {
                Magick::Image made(Magick::Geometry(64, 48), Magick::Color("red"));
                made.magick(format);
                made.write(&blob);
            }
            Magick::Image back;
            back.ping(blob);
            back.defineValue("jpeg", "size", "16x16");
            back.defineValue("jp2", "reduce-factor", "1");
            back.read(blob);
            back.colorSpace(Magick::GRAYColorspace);
            back.colorSpace(Magick::sRGBColorspace);
            back.scale(Magick::Geometry(8, 6));
            back.thumbnail(Magick::Geometry(4, 3));
            back.resize(Magick::Geometry(2, 2));
        } catch (const Magick::Exception&) {
        }
    }
    try {
        Magick::Image garbage;
        garbage.read(Magick::Blob("not an image at all", 19));
    } catch (const Magick::Exception&) {
    }
    MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, 1);
}

// A test's fault, done instead of the work.
void fault(const reader::Request& request)
{
    switch (request.fault) {
    case reader::Fault::Crash:
        raise(SIGSEGV);
        break;
    case reader::Fault::Abort:
        abort();
    case reader::Fault::Memory:
        // A decoder that takes what it can until the limit stops it, and
        // then gives up on a null, as some do.
        for (;;) {
            char* block = static_cast<char*>(std::malloc(64 << 20));
            if (block == nullptr) {
                abort();
            }
            std::memset(block, 1, 64 << 20);
        }
    case reader::Fault::Spin:
        for (volatile unsigned long spin = 0;; spin = spin + 1) {
        }
    case reader::Fault::Hang:
        for (;;) {
            pause();
        }
    default:
        break;
    }
}

// The answer of a test's probe of the door: what open or create said.
reader::Result probe(const reader::Request& request)
{
    reader::Result result;
    result.status = reader::Status::Probed;
    const std::string path(request.geometry, strnlen(request.geometry, sizeof request.geometry));
    int fd = -1;
    if (request.fault == reader::Fault::OpenFile) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        fd = open((path + "/written-by-a-reader").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    std::snprintf(result.error, sizeof result.error, "%s", fd >= 0 ? "opened" : std::strerror(errno));
    if (fd >= 0) {
        close(fd);
    }
    return result;
}

// The whole file, read through its descriptor, with its digest when asked.
bool readWhole(int fd, bool digest, Magick::Blob& whole, reader::Result& result)
{
    struct stat status;
    if (fstat(fd, &status) != 0) {
        return false;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(std::max<off_t>(0, status.st_size));
    char* bytes = new (std::nothrow) char[std::max<std::uint64_t>(size, 1)];
    if (bytes == nullptr) {
        return false;
    }
    std::uint64_t got = 0;
    while (got < size) {
        const ssize_t piece = pread(fd, bytes + got, static_cast<size_t>(std::min<std::uint64_t>(size - got, 1 << 30)),
                                    static_cast<off_t>(got));
        if (piece < 0 && errno == EINTR) {
            continue;
        }
        if (piece <= 0) {
            break;
        }
        got += static_cast<std::uint64_t>(piece);
    }
    result.bytesRead = got;
    if (digest) {
        ContentDigest content;
        content.add(bytes, static_cast<size_t>(got));
        result.digest = content.value();
        result.digestTaken = 1;
    }
    // The blob takes the bytes over, without a second copy.
    whole.updateNoCopy(bytes, static_cast<size_t>(got));
    return true;
}

// The memory the image crosses in: one memfd, grown when it must be, that
// the program maps once and sees again with every image. It is sealed
// against shrinking, so that the program's view of it never loses pages
// while it copies from it; to give memory back the reader starts a new one.
class Transfer
{
public:
    // The memfd, of at least bytes; -1 when the system has no memory for it.
    int reserve(std::uint64_t bytes)
    {
        if (m_fd >= 0 && bytes <= m_capacity) {
            return m_fd;
        }
        if (m_fd < 0) {
            m_fd = memfd_create("quorin-image", MFD_CLOEXEC | MFD_ALLOW_SEALING);
            m_capacity = 0;
            if (m_fd < 0 || fcntl(m_fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
                release();
                return -1;
            }
        }
        const std::uint64_t grown = std::max<std::uint64_t>(bytes, m_capacity + m_capacity / 4);
        if (ftruncate(m_fd, static_cast<off_t>(grown)) != 0 &&
            (grown == bytes || ftruncate(m_fd, static_cast<off_t>(bytes)) != 0)) {
            return -1;
        }
        m_capacity = std::max<std::uint64_t>(bytes, grown);
        struct stat status;
        if (fstat(m_fd, &status) == 0) {
            m_capacity = static_cast<std::uint64_t>(status.st_size);
        }
        return m_fd;
    }

    // Lets go of a memfd larger than what may be kept.
    void keepAtMost(std::uint64_t bytes)
    {
        if (m_capacity > bytes) {
            release();
        }
    }

private:
    void release()
    {
        if (m_fd >= 0) {
            close(m_fd);
        }
        m_fd = -1;
        m_capacity = 0;
    }

    int m_fd = -1;
    std::uint64_t m_capacity = 0;
};

Transfer transfer;

bool writeAt(int fd, const void* data, std::uint64_t bytes, std::uint64_t offset)
{
    const char* from = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t written = pwrite(fd, from, static_cast<size_t>(std::min<std::uint64_t>(bytes, 1 << 30)),
                                       static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        from += written;
        offset += static_cast<std::uint64_t>(written);
        bytes -= static_cast<std::uint64_t>(written);
    }
    return true;
}

void fail(reader::Result& result, const std::string& error)
{
    result.status = reader::Status::Failed;
    std::snprintf(result.error, sizeof result.error, "%s", error.c_str());
}

void refuse(reader::Result& result, reader::Refusal refusal, std::uint64_t columns, std::uint64_t rows,
            const std::string& format)
{
    result.status = reader::Status::Pinged;
    result.refusal = refusal;
    result.refusedColumns = columns;
    result.refusedRows = rows;
    std::snprintf(result.format, sizeof result.format, "%s", format.c_str());
}

// A header's end: refused, failed, or (of a ping) its size.
bool endsAtHeader(const FileHeader& header, reader::Result& result)
{
    result.columns = header.columns;
    result.rows = header.rows;
    result.converted = header.converted ? 1 : 0;
    if (header.refusal != reader::Refusal::None) {
        refuse(result, header.refusal, header.refusedColumns, header.refusedRows, header.format);
        return true;
    }
    if (!header.error.empty()) {
        fail(result, header.error);
        return true;
    }
    return false;
}

// Tells the program that the memfd just sent is no longer ours.
bool released()
{
    const reader::Kind kind = reader::Kind::Released;
    return reader::sendMessage(peer, &kind, sizeof kind);
}

// Waits until the program has taken the image sent.
bool awaitDone()
{
    reader::Kind done = reader::Kind::Result;
    int fd = -1;
    const long got = reader::receiveMessage(peer, &done, sizeof done, &fd, -1);
    if (fd >= 0) {
        close(fd);
    }
    return got == static_cast<long>(sizeof done) && done == reader::Kind::Done;
}

// Writes the image's pixels as samples into the transfer memory after its
// metadata; false where a pixel is not one of 8-bit samples (or there is no
// memory), and nothing is sent then.
bool putSamples(const MagickCore::Image* core, const MagickCore::PixelPacket* pixels, const std::string& metadata,
                std::size_t threadCount, reader::Result& result, int& buffer)
{
    if (core->matte != MagickCore::MagickFalse || core->colorspace != MagickCore::sRGBColorspace ||
        core->storage_class != MagickCore::DirectClass ||
        reader::pixelCacheBytes(core) != core->columns * core->rows * sizeof(MagickCore::PixelPacket)) {
        return false;
    }
    const std::uint64_t aligned = (metadata.size() + 63) / 64 * 64;
    const std::uint64_t bytes = static_cast<std::uint64_t>(core->columns) * core->rows * 3;
    buffer = transfer.reserve(aligned + bytes);
    if (buffer < 0 || !writeAt(buffer, metadata.data(), metadata.size(), 0)) {
        return false;
    }
    void* mapped = mmap(nullptr, static_cast<size_t>(aligned + bytes), PROT_READ | PROT_WRITE, MAP_SHARED, buffer, 0);
    if (mapped == MAP_FAILED) {
        return false;
    }
    // Written straight into the memory they cross in, in bands on the
    // decode's threads.
    unsigned char* samples = static_cast<unsigned char*>(mapped) + aligned;
    const std::size_t columns = core->columns;
    const std::size_t rows = core->rows;
    const std::size_t threads = std::max<std::size_t>(1, std::min<std::size_t>(threadCount, rows / 16));
    const std::size_t share = (rows + threads - 1) / threads;
    std::vector<char> exact(threads, 0);
    const auto band = [&](std::size_t t) {
        const std::size_t first = std::min(rows, t * share);
        const std::size_t last = std::min(rows, first + share);
        exact[t] = toSamples(pixels + first * columns, (last - first) * columns, samples + first * columns * 3);
    };
    std::vector<std::thread> others;
    for (std::size_t t = 1; t < threads; ++t) {
        others.emplace_back(band, t);
    }
    band(0);
    for (std::thread& other : others) {
        other.join();
    }
    munmap(mapped, static_cast<size_t>(aligned + bytes));
    if (std::find(exact.begin(), exact.end(), 0) != exact.end()) {
        return false;
    }
    result.metadataBytes = metadata.size();
    result.pixelOffset = aligned;
    result.pixelBytes = bytes;
    result.samples = 1;
    return true;
}

// Writes the metadata and then the pixels into the transfer memory; false
// where there is no memory for them.
bool putInTransfer(const std::string& metadata, const void* pixels, std::uint64_t length, reader::Result& result,
                   int& buffer)
{
    const std::uint64_t aligned = (metadata.size() + 63) / 64 * 64;
    buffer = transfer.reserve(aligned + length);
    if (buffer < 0 || !writeAt(buffer, metadata.data(), metadata.size(), 0) ||
        !writeAt(buffer, pixels, length, aligned)) {
        return false;
    }
    result.metadataBytes = metadata.size();
    result.pixelOffset = aligned;
    result.pixelBytes = length;
    return true;
}

// Sends pixels decoded in a memfd of their own (its first capacity bytes,
// length of them pixels) in it, the metadata after them: no copy. The
// reader holds nothing of it once it is sent, so that the program may take
// it for its own. Waits until the program has taken it; false when the
// program is gone.
bool sendOwn(int own, std::uint64_t capacity, std::uint64_t length, const std::string& metadata,
             reader::Result& result)
{
    if (ftruncate(own, static_cast<off_t>(capacity + metadata.size())) != 0 ||
        !writeAt(own, metadata.data(), metadata.size(), capacity)) {
        close(own);
        fail(result, "memory allocation failed");
        return reader::sendMessage(peer, &result, sizeof result);
    }
    result.status = reader::Status::Loaded;
    result.metadataBytes = metadata.size();
    result.metadataOffset = capacity;
    result.pixelOffset = 0;
    result.pixelBytes = length;
    const bool sent = reader::sendMessage(peer, &result, sizeof result, own);
    close(own);
    return sent && released() && awaitDone();
}

// Sends the image: its metadata and its pixels in the transfer memory (as
// samples where they are and may be). Waits until the program has taken it.
bool sendImage(DecodedFile& decoded, reader::Result& result, bool samples, std::size_t threads)
{
    MagickCore::Image* core = decoded.image.image();
    const std::string metadata = reader::encodeMetadata(core, decoded.fields);
    int buffer = -1;
    if (decoded.samples != nullptr) {
        // Samples decoded in a memfd of their own cross in it, the metadata
        // after them; others by the transfer memory.
        result.samples = 1;
        std::uint64_t capacity = 0;
        const int own = decoded.samples->handOver(capacity);
        const std::uint64_t bytes = decoded.samples->size();
        if (own >= 0) {
            decoded = DecodedFile();
            return sendOwn(own, capacity, bytes, metadata, result);
        }
        const bool put = putInTransfer(metadata, decoded.samples->row(0), bytes, result, buffer);
        decoded = DecodedFile();
        if (!put) {
            fail(result, "memory allocation failed");
            return reader::sendMessage(peer, &result, sizeof result);
        }
        result.status = reader::Status::Loaded;
        return reader::sendMessage(peer, &result, sizeof result, buffer) && awaitDone();
    }
    MagickCore::ExceptionInfo* exception = MagickCore::AcquireExceptionInfo();
    MagickCore::MagickSizeType length = 0;
    void* pixels = MagickCore::GetPixelCachePixels(core, &length, exception);
    MagickCore::DestroyExceptionInfo(exception);
    if (pixels == nullptr || length != reader::pixelCacheBytes(core)) {
        fail(result, "the decoded image is not in memory");
        return reader::sendMessage(peer, &result, sizeof result);
    }
    if (samples &&
        putSamples(core, static_cast<const MagickCore::PixelPacket*>(pixels), metadata, threads, result, buffer)) {
        decoded.image = Magick::Image();
        result.status = reader::Status::Loaded;
        if (!reader::sendMessage(peer, &result, sizeof result, buffer)) {
            return false;
        }
        return awaitDone();
    }
    std::uint64_t capacity = 0;
    const int own = handOverMagickBlock(pixels, capacity);
    if (own >= 0) {
        decoded.image = Magick::Image();
        return sendOwn(own, capacity, length, metadata, result);
    }
    if (!putInTransfer(metadata, pixels, length, result, buffer)) {
        fail(result, "memory allocation failed");
        return reader::sendMessage(peer, &result, sizeof result);
    }
    // The image's own memory is kept for the next read, or given back.
    decoded.image = Magick::Image();
    result.status = reader::Status::Loaded;
    return reader::sendMessage(peer, &result, sizeof result, buffer) && awaitDone();
}

// The program may delete or replace the file as soon as it has the
// request's answer: the file must be let go before, or its inode and space
// would stay taken for as long as this process lags behind.
void letGo(int& file)
{
    if (file >= 0) {
        close(file);
        file = -1;
    }
}

// The request's last answer.
bool answer(const reader::Result& result, int& file)
{
    letGo(file);
    return reader::sendMessage(peer, &result, sizeof result);
}

// One request; false when the program is gone.
bool serve(const reader::Request& request, int& file)
{
    reader::Result result;
    if (request.fault == reader::Fault::OpenFile || request.fault == reader::Fault::WriteFile) {
        result = probe(request);
        return answer(result, file);
    }
    fault(request);
    MagickCore::SetMagickResourceLimit(MagickCore::ThreadResource, std::max(1u, request.threads));
    // The program's limits of an image's size are the read's.
    MagickCore::SetMagickResourceLimit(MagickCore::WidthResource, request.widthLimit);
    MagickCore::SetMagickResourceLimit(MagickCore::HeightResource, request.heightLimit);
    MagickCore::SetMagickResourceLimit(MagickCore::AreaResource, request.areaLimit);
    const std::string extension(request.extension, strnlen(request.extension, sizeof request.extension));
    const bool ping = request.kind == reader::Kind::Ping;
    // A ping reads only what the header needs; a read takes the file whole
    // first, and decodes what it took.
    Magick::Blob whole;
    if (!ping && !readWhole(file, request.wantDigest != 0, whole, result)) {
        fail(result, "Unable to read the file");
        return answer(result, file);
    }
    // Read whole, the file is let go at once.
    if (!ping) {
        letGo(file);
    }
    ReadSource source = ping ? readSourceOf(file) : readSourceOf(whole);
    source.name = decodeName(source, extension);
    const FileHeader header = readHeader(source);
    if (endsAtHeader(header, result)) {
        return answer(result, file);
    }
    if (ping && !header.dataCheck) {
        result.status = reader::Status::Pinged;
        return answer(result, file);
    }
    reader::Header told;
    told.columns = header.columns;
    told.rows = header.rows;
    told.converted = header.converted ? 1 : 0;
    told.layerBytes = header.layerBytes;
    told.dataCheck = header.dataCheck ? 1 : 0;
    reader::Go go;
    int fd = -1;
    const bool answered = reader::sendMessage(peer, &told, sizeof told) &&
                          reader::receiveMessage(peer, &go, sizeof go, &fd, -1) == static_cast<long>(sizeof go);
    if (fd >= 0) {
        close(fd);
    }
    if (!answered || go.kind != reader::Kind::Go) {
        return false;
    }
    if (go.proceed == 0) {
        fail(result, "Aborted");
        return answer(result, file);
    }
    if (header.dataCheck) {
        if (ping) {
            if (!readWhole(file, false, whole, result)) {
                fail(result, "Unable to read the file");
                return answer(result, file);
            }
            const std::string name = source.name;
            source = readSourceOf(whole);
            source.name = name;
        }
        if (!dataHoldsDeclaration(source, header.coder, header.columns, header.rows)) {
            refuse(result, reader::Refusal::TooSmall, header.columns, header.rows, std::string());
            return answer(result, file);
        }
    }
    if (ping) {
        result.status = reader::Status::Pinged;
        return answer(result, file);
    }
    // The image read whole crosses in the memory it is decoded in.
    // (Samples cross by a copy: the pixels stay here, in memory kept for
    // the next read.)
    shareMagickBlocksOf(request.reduction == reader::Reduction::None && request.samples == 0
                            ? header.columns * header.rows * sizeof(MagickCore::PixelPacket)
                            : 0);
    DecodedFile decoded = decodeFile(source, header, request);
    shareMagickBlocksOf(0);
    if (decoded.refusal != reader::Refusal::None) {
        refuse(result, decoded.refusal, decoded.refusedColumns, decoded.refusedRows, std::string());
        return answer(result, file);
    }
    if (!decoded.error.empty()) {
        fail(result, decoded.error);
        return answer(result, file);
    }
    return sendImage(decoded, result, request.samples != 0, std::max(1u, request.threads));
}

} // namespace

#ifdef __SANITIZE_ADDRESS__
// Under the address checks a reader dies of a decoder's signal as it does
// without them, so that the program tells it as it tells a user's; a
// finding still ends it with the checks' own status.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0";
}
#endif

int main(int argc, char** argv)
{
    // Nothing of the program's but the standard descriptors and the socket.
    close_range(peer + 1, ~0U, 0);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::string policy;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--policy=", 9) == 0) {
            policy = argv[i] + 9;
        }
    }
    struct stat socket;
    if (policy.empty() || fstat(peer, &socket) != 0 || !S_ISSOCK(socket.st_mode)) {
        std::fprintf(stderr, "quorin-reader: started by the program only\n");
        return 2;
    }
    // Few heaps: each thread's own would reserve address space the limit counts.
    mallopt(M_ARENA_MAX, 2);
    const std::string complaint = initializeMagickWithPolicy(policy);
    if (!complaint.empty()) {
        std::fprintf(stderr, "quorin-reader: %s\n", complaint.c_str());
        return 3;
    }
    warmUp();
    const std::string door = closeTheDoor();
    if (!door.empty()) {
        std::fprintf(stderr, "quorin-reader: %s\n", door.c_str());
        return 3;
    }
    const reader::Kind ready = reader::Kind::Ready;
    if (!reader::sendMessage(peer, &ready, sizeof ready)) {
        return 0;
    }
    for (;;) {
        reader::Request request;
        int file = -1;
        const long got = reader::receiveMessage(peer, &request, sizeof request, &file, -1);
        if (got <= 0) {
            return 0;
        }
        if (got == static_cast<long>(sizeof(reader::Kind)) && request.kind == reader::Kind::Trim) {
            letGo(file);
            trimMagickMemory();
            transfer.keepAtMost(0);
            continue;
        }
        bool going = true;
        if (got != static_cast<long>(sizeof request) || file < 0 ||
            (request.kind != reader::Kind::Ping && request.kind != reader::Kind::Read)) {
            reader::Result result;
            fail(result, "malformed request");
            going = answer(result, file);
        } else {
            request.geometry[sizeof request.geometry - 1] = '\0';
            request.extension[sizeof request.extension - 1] = '\0';
            going = serve(request, file);
        }
        letGo(file);
        setMagickRestingKeep(request.keepBytes);
        transfer.keepAtMost(request.keepBytes);
        if (!going) {
            return 0;
        }
    }
}
