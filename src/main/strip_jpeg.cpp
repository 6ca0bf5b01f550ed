// SPDX-License-Identifier: GPL-3.0-or-later
#include "main/strip_jpeg.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

// The JPEG library's own maker of optimal tables, exported by it though its
// header keeps it to the library: the tables must be the ones it makes of
// the same counts, tie for tie.
extern "C" void jpeg_gen_optimal_table(j_compress_ptr cinfo, JHUFF_TBL* htbl, long freq[]);

namespace stripjpeg {
namespace {

void leave(j_common_ptr info)
{
    ErrorExit* exit = reinterpret_cast<ErrorExit*>(info->err);
    info->err->format_message(info, exit->message);
    std::longjmp(exit->jump, 1);
}

void quiet(j_common_ptr, int)
{
}

// The library's output in memory; what it has not reached is never touched.
struct Destination
{
    jpeg_destination_mgr manager;
    std::unique_ptr<JOCTET[]> buffer;
    size_t capacity;

    static void start(j_compress_ptr info)
    {
        Destination* self = reinterpret_cast<Destination*>(info->dest);
        self->manager.next_output_byte = self->buffer.get();
        self->manager.free_in_buffer = self->capacity;
    }
    static boolean grow(j_compress_ptr info)
    {
        Destination* self = reinterpret_cast<Destination*>(info->dest);
        std::unique_ptr<JOCTET[]> larger(new JOCTET[self->capacity * 2]);
        std::memcpy(larger.get(), self->buffer.get(), self->capacity);
        self->buffer = std::move(larger);
        self->manager.next_output_byte = self->buffer.get() + self->capacity;
        self->manager.free_in_buffer = self->capacity;
        self->capacity *= 2;
        return TRUE;
    }
    static void finish(j_compress_ptr)
    {
    }
    const uint8_t* data() const { return buffer.get(); }
    size_t written() const { return capacity - manager.free_in_buffer; }

    // capacity: what the output is expected to take at most.
    explicit Destination(size_t expected) : manager{}, buffer(new JOCTET[std::max<size_t>(expected, 4096)]),
                                            capacity(std::max<size_t>(expected, 4096))
    {
        manager.init_destination = start;
        manager.empty_output_buffer = grow;
        manager.term_destination = finish;
    }
};

// A compression with the coding's settings; false (with message) when the
// library refused them.
struct Compression
{
    jpeg_compress_struct jpeg{};
    ErrorExit exit{};

    Compression()
    {
        setErrors(jpeg, exit);
    }
    ~Compression() { jpeg_destroy_compress(&jpeg); }
    Compression(const Compression&) = delete;
    Compression& operator=(const Compression&) = delete;
};

// Runs calls of the JPEG library on the compression; false, with the
// library's message, where one failed. What work leaves behind when the
// library jumps out of it is never destroyed: it holds only plain values.
template <typename Work>
bool guarded(Compression& compression, std::string& message, const Work& work)
{
    if (setjmp(compression.exit.jump) != 0) {
        message = compression.exit.message;
        return false;
    }
    work();
    return true;
}

void setUp(jpeg_compress_struct& jpeg, const Coding& coding, JDIMENSION height)
{
    jpeg.image_width = coding.width;
    jpeg.image_height = height;
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    coding.setUp(jpeg);
}

// Whether the set-up is one this codes as the library would: one
// interleaved baseline scan of three components, no restarts, 8 bits.
bool codes(const jpeg_compress_struct& jpeg)
{
    if (jpeg.num_components != 3 || jpeg.arith_code || jpeg.restart_interval != 0 || jpeg.restart_in_rows != 0 ||
        jpeg.scan_info != nullptr || jpeg.smoothing_factor != 0 || jpeg.data_precision != 8) {
        return false;
    }
    for (int c = 0; c < 3; ++c) {
        const jpeg_component_info& component = jpeg.comp_info[c];
        if (component.h_samp_factor < 1 || component.h_samp_factor > 4 || component.v_samp_factor < 1 ||
            component.v_samp_factor > 4 || component.dc_tbl_no < 0 || component.dc_tbl_no >= NUM_HUFF_TBLS ||
            component.ac_tbl_no < 0 || component.ac_tbl_no >= NUM_HUFF_TBLS) {
            return false;
        }
    }
    return true;
}

// The blocks of a minimum coded unit, in their order: each one's component.
struct Units
{
    std::vector<int> blocks;
    JDIMENSION unitRows = 8;
    JDIMENSION across = 0;
};

Units unitsOf(const jpeg_compress_struct& jpeg)
{
    Units units;
    int hMax = 1;
    int vMax = 1;
    for (int c = 0; c < 3; ++c) {
        hMax = std::max(hMax, jpeg.comp_info[c].h_samp_factor);
        vMax = std::max(vMax, jpeg.comp_info[c].v_samp_factor);
    }
    for (int c = 0; c < 3; ++c) {
        units.blocks.insert(units.blocks.end(), jpeg.comp_info[c].h_samp_factor * jpeg.comp_info[c].v_samp_factor, c);
    }
    units.unitRows = static_cast<JDIMENSION>(8 * vMax);
    units.across = (jpeg.image_width + 8 * hMax - 1) / (8 * hMax);
    return units;
}

// The bands are coded with tables of one length for every symbol (4 bits
// for a DC's, 8 for an AC's): never a file's, they are read back by taking
// that many bits, where the standard tables would take a lookup of sixteen.
constexpr int dcCodeBits = 4;
constexpr int dcSymbols = 12;
constexpr int acCodeBits = 8;
constexpr int acSymbols = 162;

// The AC symbols by their interim code: end of block, sixteen zeros, and
// every run of zeros before a value of 1 to 10 bits.
const std::array<uint8_t, acSymbols>& acSymbolsByCode()
{
    static const std::array<uint8_t, acSymbols> symbols = [] {
        std::array<uint8_t, acSymbols> all{};
        size_t k = 0;
        all[k++] = 0x00;
        all[k++] = 0xF0;
        for (int run = 0; run < 16; ++run) {
            for (int size = 1; size <= 10; ++size) {
                all[k++] = static_cast<uint8_t>(run << 4 | size);
            }
        }
        return all;
    }();
    return symbols;
}

// Sets the interim tables in place of the compression's own.
void setInterimTables(jpeg_compress_struct& jpeg)
{
    for (int c = 0; c < jpeg.num_components; ++c) {
        JHUFF_TBL*& dc = jpeg.dc_huff_tbl_ptrs[jpeg.comp_info[c].dc_tbl_no];
        JHUFF_TBL*& ac = jpeg.ac_huff_tbl_ptrs[jpeg.comp_info[c].ac_tbl_no];
        for (JHUFF_TBL** table : {&dc, &ac}) {
            if (*table == nullptr) {
                *table = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(&jpeg));
            }
            std::memset((*table)->bits, 0, sizeof (*table)->bits);
        }
        dc->bits[dcCodeBits] = dcSymbols;
        for (int v = 0; v < dcSymbols; ++v) {
            dc->huffval[v] = static_cast<UINT8>(v);
        }
        ac->bits[acCodeBits] = acSymbols;
        std::copy(acSymbolsByCode().begin(), acSymbolsByCode().end(), ac->huffval);
    }
}

struct Codes
{
    std::array<uint16_t, 256> code{};
    std::array<uint8_t, 256> length{};
};

Codes codesOf(const JHUFF_TBL& table)
{
    Codes codes;
    unsigned code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.bits[length]; ++i, ++code) {
            codes.code[table.huffval[k]] = static_cast<uint16_t>(code);
            codes.length[table.huffval[k]] = static_cast<uint8_t>(length);
            ++k;
        }
        code <<= 1;
    }
    return codes;
}

constexpr size_t maxBands = 16;

// Bits of coded data, read past its stuffed bytes.
class BitReader
{
public:
    BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // At most 24 bits.
    uint32_t take(int bits)
    {
        if (m_bits < bits) {
            fill();
        }
        const uint32_t value = bits == 0 ? 0 : static_cast<uint32_t>(m_buffer >> (64 - bits));
        m_buffer <<= bits;
        m_bits -= bits;
        return value;
    }
    // Whether more was taken than there is.
    bool overrun() const { return m_past * 8 > static_cast<size_t>(m_bits); }

private:
    void fill()
    {
        // Eight bytes at once where none of them is stuffed.
        if (m_at + 8 <= m_size) {
            uint64_t word;
            std::memcpy(&word, m_data + m_at, 8);
            if (((~word - 0x0101010101010101ull) & word & 0x8080808080808080ull) == 0) {
                word = __builtin_bswap64(word);
                const int bytes = (64 - m_bits) >> 3;
                m_buffer |= (word >> (64 - 8 * bytes)) << (64 - m_bits - 8 * bytes);
                m_bits += 8 * bytes;
                m_at += static_cast<size_t>(bytes);
                return;
            }
        }
        while (m_bits <= 56) {
            uint64_t byte = 0xFF;
            if (m_at < m_size) {
                byte = m_data[m_at];
                // The zero stuffed after a data byte of all ones.
                m_at += byte == 0xFF ? 2 : 1;
            } else {
                ++m_past;
            }
            m_buffer |= byte << (56 - m_bits);
            m_bits += 8;
        }
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    size_t m_past = 0;
    uint64_t m_buffer = 0;
    int m_bits = 0;
};

// A band's bits, as they come: a band's end is rarely a byte's.
class BitWriter
{
public:
    // room: the most bytes the bits take.
    explicit BitWriter(size_t room) : m_bytes(new uint8_t[room + 8]), m_room(room + 8) {}
    // At most 32 bits.
    void put(uint32_t value, int bits)
    {
        m_buffer = m_buffer << bits | value;
        m_bits += bits;
        if (m_bits >= 32) {
            m_bits -= 32;
            const uint32_t word = __builtin_bswap32(static_cast<uint32_t>(m_buffer >> m_bits));
            if (m_written + 4 <= m_room) {
                std::memcpy(m_bytes.get() + m_written, &word, 4);
            }
            m_written += 4;
        }
    }
    // False where the bits took more than the room they were given.
    bool fits() const { return m_written <= m_room; }
    const uint8_t* bytes() const { return m_bytes.get(); }
    size_t written() const { return m_written; }
    // The bits after the bytes written (fewer than 32), high first.
    int pending() const { return m_bits; }
    uint32_t pendingBits() const { return m_bits == 0 ? 0 : static_cast<uint32_t>(m_buffer & ((1ull << m_bits) - 1)); }

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_room;
    size_t m_written = 0;
    uint64_t m_buffer = 0;
    int m_bits = 0;
};

// The bands' bits one after the other as a file's coded data, into the
// file through a small buffer: a byte of all ones followed by a zero, the
// last byte filled with ones, as the library ends its coded data.
class Joined
{
public:
    explicit Joined(std::FILE* file) : m_file(file), m_bytes(new uint8_t[capacity]) {}
    void put(uint32_t value, int bits)
    {
        m_buffer = m_buffer << bits | value;
        m_bits += bits;
        while (m_bits >= 8) {
            m_bits -= 8;
            emit(static_cast<uint8_t>(m_buffer >> m_bits));
        }
    }
    void bytes(const uint8_t* bytes, size_t length)
    {
        // Each byte of the band between what is pending and what is left.
        const int shift = m_bits;
        uint32_t carry = static_cast<uint32_t>(m_buffer & ((1u << shift) - 1));
        for (size_t i = 0; i < length; ++i) {
            const uint32_t b = bytes[i];
            emit(static_cast<uint8_t>(shift == 0 ? b : (carry << (8 - shift) | b >> shift)));
            carry = b & ((1u << shift) - 1);
        }
        m_buffer = carry;
    }
    void pad()
    {
        if (m_bits > 0) {
            put((1u << (8 - m_bits)) - 1, 8 - m_bits);
        }
    }
    // The file's last marker after the padded data; false where the file
    // took less than it was given.
    bool end()
    {
        room(2);
        m_bytes[m_written++] = 0xFF;
        m_bytes[m_written++] = 0xD9;
        flush();
        return m_ok;
    }

private:
    static constexpr size_t capacity = 1 << 18;
    void room(size_t bytes)
    {
        if (m_written + bytes > capacity) {
            flush();
        }
    }
    void flush()
    {
        m_ok = m_ok && std::fwrite(m_bytes.get(), 1, m_written, m_file) == m_written;
        m_written = 0;
    }
    void emit(uint8_t byte)
    {
        room(2);
        m_bytes[m_written++] = byte;
        if (byte == 0xFF) {
            m_bytes[m_written++] = 0;
        }
    }
    std::FILE* m_file;
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_written = 0;
    bool m_ok = true;
    uint64_t m_buffer = 0;
    int m_bits = 0;
};

int bitsOf(int value)
{
    const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
    return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude);
}

// The counts of a table's symbols, as the library keeps them.
using Counts = std::array<long, 257>;

// One band of rows: its coded data with the standard tables, its symbols'
// counts and its first and last DC of each component.
struct Band
{
    JDIMENSION first = 0;
    JDIMENSION rows = 0;
    // The band's file, and where its coded data is in it.
    std::unique_ptr<Destination> file;
    size_t dataStart = 0;
    size_t dataLength = 0;
    Counts dc[NUM_HUFF_TBLS] = {};
    Counts ac[NUM_HUFF_TBLS] = {};
    int firstDc[3] = {};
    int lastDc[3] = {};
    // Its symbols in the file's codes.
    std::unique_ptr<BitWriter> coded;
    std::string message;
    bool ok = false;
};

// Where the coded data of a file the library wrote is; false where it is
// not one scan.
bool dataOf(const uint8_t* bytes, size_t size, size_t& start, size_t& length)
{
    if (size < 6 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[size - 2] != 0xFF || bytes[size - 1] != 0xD9) {
        return false;
    }
    size_t at = 2;
    while (true) {
        if (at + 4 > size || bytes[at] != 0xFF) {
            return false;
        }
        const size_t segment = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        const bool scan = bytes[at + 1] == 0xDA;
        at += 2 + segment;
        if (scan) {
            break;
        }
    }
    if (at > size - 2) {
        return false;
    }
    start = at;
    length = size - 2 - at;
    return true;
}

struct Tables
{
    int dcTable[3];
    int acTable[3];
};

// Walks the band's symbols: dc(component, value) for each block's DC (its
// value, not its difference) and ac(component, symbol, bits, reader) for
// each AC symbol, whose extra bits ac takes. False where the data is not
// whole blocks.
template <typename Dc, typename Ac>
bool walk(const Band& band, const Units& units, Dc&& dc, Ac&& ac)
{
    BitReader reader(band.file->data() + band.dataStart, band.dataLength);
    const std::array<uint8_t, acSymbols>& symbols = acSymbolsByCode();
    int predicted[3] = {0, 0, 0};
    const size_t count = static_cast<size_t>(units.across) * ((band.rows + units.unitRows - 1) / units.unitRows);
    for (size_t unit = 0; unit < count; ++unit) {
        for (const int c : units.blocks) {
            const int bits = static_cast<int>(reader.take(dcCodeBits));
            if (bits >= dcSymbols) {
                return false;
            }
            int difference = static_cast<int>(reader.take(bits));
            if (bits > 0 && difference < (1 << (bits - 1))) {
                difference -= (1 << bits) - 1;
            }
            predicted[c] += difference;
            dc(c, predicted[c]);
            for (int k = 1; k < 64;) {
                const uint32_t code = reader.take(acCodeBits);
                if (code >= static_cast<uint32_t>(acSymbols)) {
                    return false;
                }
                const int symbol = symbols[code];
                const int run = symbol >> 4;
                const int size = symbol & 15;
                ac(c, symbol, size, reader);
                if (size != 0) {
                    k += run + 1;
                } else if (run == 15) {
                    k += 16;
                } else {
                    break;
                }
                if (k > 64) {
                    return false;
                }
            }
        }
    }
    return !reader.overrun();
}

// Codes the band's rows with the standard tables and counts its symbols.
void codeBand(Band& band, const Coding& coding, const Units& units, const Tables& tables)
{
    Compression compression;
    band.file = std::make_unique<Destination>(static_cast<size_t>(coding.width) * band.rows * 3 / 2);
    Destination& destination = *band.file;
    jpeg_compress_struct& jpeg = compression.jpeg;
    std::vector<JSAMPLE> scratch(static_cast<size_t>(coding.width) * 3 * units.unitRows);
    const bool coded = guarded(compression, band.message, [&] {
        jpeg_create_compress(&jpeg);
        jpeg.dest = &destination.manager;
        setUp(jpeg, coding, band.rows);
        jpeg.write_JFIF_header = FALSE;
        jpeg.write_Adobe_marker = FALSE;
        jpeg.optimize_coding = FALSE;
        setInterimTables(jpeg);
        jpeg_start_compress(&jpeg, TRUE);
        JSAMPROW rows[32];
        for (JDIMENSION y = 0; y < band.rows;) {
            const JDIMENSION step = std::min<JDIMENSION>(units.unitRows, band.rows - y);
            for (JDIMENSION r = 0; r < step; ++r) {
                rows[r] = const_cast<JSAMPROW>(coding.rows(band.first + y + r, scratch.data() + r * coding.width * 3));
            }
            JDIMENSION written = 0;
            while (written < step) {
                written += jpeg_write_scanlines(&jpeg, rows + written, step - written);
            }
            y += step;
        }
        jpeg_finish_compress(&jpeg);
    });
    if (!coded) {
        return;
    }
    if (!dataOf(destination.data(), destination.written(), band.dataStart, band.dataLength)) {
        return;
    }
    bool first[3] = {true, true, true};
    const bool leading = band.first == 0;
    band.ok = walk(
        band, units,
        [&](int c, int value) {
            const int difference = value - band.lastDc[c];
            if (!first[c] || leading) {
                ++band.dc[tables.dcTable[c]][bitsOf(difference)];
            } else {
                band.firstDc[c] = value;
            }
            first[c] = false;
            band.lastDc[c] = value;
        },
        [&](int c, int symbol, int size, BitReader& reader) {
            ++band.ac[tables.acTable[c]][symbol];
            reader.take(size);
        });
}

// Codes the band's symbols again with the file's tables, the DC of its
// first blocks against the band before's last.
void recodeBand(Band& band, const Units& units, const Tables& tables, const int (&before)[3],
                const Codes (&dcCodes)[NUM_HUFF_TBLS], const Codes (&acCodes)[NUM_HUFF_TBLS])
{
    // A file's code is at most twice an interim one.
    band.coded = std::make_unique<BitWriter>(2 * band.dataLength);
    BitWriter& writer = *band.coded;
    int predicted[3] = {before[0], before[1], before[2]};
    band.ok = walk(
        band, units,
        [&](int c, int value) {
            const int difference = value - predicted[c];
            predicted[c] = value;
            const int bits = bitsOf(difference);
            const Codes& codes = dcCodes[tables.dcTable[c]];
            const uint32_t extra = static_cast<uint32_t>(difference < 0 ? difference - 1 : difference) & ((1u << bits) - 1);
            writer.put(static_cast<uint32_t>(codes.code[bits]) << bits | extra, codes.length[bits] + bits);
        },
        [&](int c, int symbol, int size, BitReader& reader) {
            const Codes& codes = acCodes[tables.acTable[c]];
            writer.put(static_cast<uint32_t>(codes.code[symbol]) << size | reader.take(size), codes.length[symbol] + size);
        });
    band.ok = band.ok && writer.fits();
    band.file.reset();
}

// Runs work(b) for every band, each on the first thread free: the threads
// given, and those lent between bands while bands are left.
template <typename Work>
void onBands(size_t count, unsigned threads, const Coding& coding, const Work& work)
{
    std::atomic<size_t> next{0};
    const auto worker = [&](const std::shared_ptr<void>&) {
        for (size_t b = next++; b < count; b = next++) {
            work(b);
        }
    };
    std::vector<std::thread> others;
    const auto another = [&](std::shared_ptr<void> token) {
        try {
            others.emplace_back(worker, std::move(token));
        } catch (const std::system_error&) {
            // Fewer threads code the same bands.
        }
    };
    for (unsigned t = 1; t < threads && t < count; ++t) {
        another(nullptr);
    }
    while (true) {
        const size_t b = next++;
        if (b >= count) {
            break;
        }
        if (coding.lend && count - std::min(count, next.load()) > 0 && others.size() + 1 < count) {
            if (std::shared_ptr<void> token = coding.lend()) {
                another(std::move(token));
            }
        }
        work(b);
    }
    for (std::thread& other : others) {
        other.join();
    }
}

} // namespace

void setErrors(jpeg_compress_struct& jpeg, ErrorExit& exit)
{
    jpeg.err = jpeg_std_error(&exit.manager);
    exit.manager.error_exit = leave;
    exit.manager.emit_message = quiet;
}

Outcome write(const Coding& coding, std::FILE* file, std::string& message)
{
    // The file's compression: its settings tell whether this codes it, its
    // standard tables are the bands', and it writes the file's markers and
    // headers with the optimal tables.
    Compression compression;
    Destination destination(1 << 16);
    jpeg_compress_struct& jpeg = compression.jpeg;
    if (!guarded(compression, message, [&] {
            jpeg_create_compress(&jpeg);
            jpeg.dest = &destination.manager;
            setUp(jpeg, coding, coding.height);
        })) {
        return Outcome::Failed;
    }
    if (!codes(jpeg) || coding.width == 0 || coding.height == 0) {
        return Outcome::Declined;
    }
    const Units units = unitsOf(jpeg);
    Tables tables{};
    for (int c = 0; c < 3; ++c) {
        tables.dcTable[c] = jpeg.comp_info[c].dc_tbl_no;
        tables.acTable[c] = jpeg.comp_info[c].ac_tbl_no;
        if (jpeg.dc_huff_tbl_ptrs[tables.dcTable[c]] == nullptr || jpeg.ac_huff_tbl_ptrs[tables.acTable[c]] == nullptr) {
            return Outcome::Declined;
        }
    }

    // Bands of whole coded rows, each of them coded alone.
    const JDIMENSION unitRows = (coding.height + units.unitRows - 1) / units.unitRows;
    // Enough for the threads that may come, each of a few coded rows at least.
    const size_t count = std::max<size_t>(1, std::min<size_t>(maxBands, unitRows / 4));
    std::vector<Band> bands(count);
    for (size_t b = 0; b < count; ++b) {
        bands[b].first = static_cast<JDIMENSION>(unitRows * b / count) * units.unitRows;
        bands[b].rows = std::min(coding.height, static_cast<JDIMENSION>(unitRows * (b + 1) / count) * units.unitRows) -
                        bands[b].first;
    }
    onBands(count, coding.threads, coding, [&](size_t b) { codeBand(bands[b], coding, units, tables); });
    for (const Band& band : bands) {
        if (!band.message.empty()) {
            message = band.message;
            return Outcome::Failed;
        }
        if (!band.ok) {
            return Outcome::Declined;
        }
    }
    if (coding.aborted && coding.aborted()) {
        return Outcome::Aborted;
    }

    // The counts of the whole: each band's, and the DC of its first blocks
    // against the band before's last.
    Counts dc[NUM_HUFF_TBLS] = {};
    Counts ac[NUM_HUFF_TBLS] = {};
    for (size_t b = 0; b < count; ++b) {
        for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
            for (int s = 0; s < 257; ++s) {
                dc[t][s] += bands[b].dc[t][s];
                ac[t][s] += bands[b].ac[t][s];
            }
        }
        if (b > 0) {
            for (int c = 0; c < 3; ++c) {
                ++dc[tables.dcTable[c]][bitsOf(bands[b].firstDc[c] - bands[b - 1].lastDc[c])];
            }
        }
    }
    bool done[2][NUM_HUFF_TBLS] = {};
    Codes dcCodes[NUM_HUFF_TBLS];
    Codes acCodes[NUM_HUFF_TBLS];
    for (int c = 0; c < 3; ++c) {
        for (const bool isDc : {true, false}) {
            const int t = isDc ? tables.dcTable[c] : tables.acTable[c];
            if (done[isDc ? 0 : 1][t]) {
                continue;
            }
            done[isDc ? 0 : 1][t] = true;
            JHUFF_TBL* table = isDc ? jpeg.dc_huff_tbl_ptrs[t] : jpeg.ac_huff_tbl_ptrs[t];
            long* counts = isDc ? dc[t].data() : ac[t].data();
            if (!guarded(compression, message, [&] { jpeg_gen_optimal_table(&jpeg, table, counts); })) {
                return Outcome::Failed;
            }
            (isDc ? dcCodes : acCodes)[t] = codesOf(*table);
        }
    }

    onBands(count, coding.threads, coding, [&](size_t b) {
        const int zero[3] = {0, 0, 0};
        recodeBand(bands[b], units, tables, b == 0 ? zero : bands[b - 1].lastDc, dcCodes, acCodes);
    });
    for (const Band& band : bands) {
        if (!band.ok) {
            return Outcome::Declined;
        }
    }
    if (coding.aborted && coding.aborted()) {
        return Outcome::Aborted;
    }

    // The file's head as the library writes it with these tables: its
    // markers, tables, frame and scan, up to the coded data (which the
    // first row of an image of one row begins).
    std::vector<JSAMPLE> scratch(static_cast<size_t>(coding.width) * 3);
    if (!guarded(compression, message, [&] {
            jpeg.optimize_coding = FALSE;
            jpeg_start_compress(&jpeg, TRUE);
            if (coding.markers) {
                coding.markers(jpeg);
            }
            JSAMPROW row = const_cast<JSAMPROW>(coding.rows(0, scratch.data()));
            jpeg_write_scanlines(&jpeg, &row, 1);
        })) {
        return Outcome::Failed;
    }
    size_t headLength = 2;
    const uint8_t* bytes = destination.data();
    const size_t written = destination.written();
    while (true) {
        if (headLength + 4 > written || bytes[headLength] != 0xFF) {
            return Outcome::Declined;
        }
        const bool scan = bytes[headLength + 1] == 0xDA;
        headLength += 2 + (static_cast<size_t>(bytes[headLength + 2]) << 8 | bytes[headLength + 3]);
        if (scan) {
            break;
        }
    }
    if (headLength > written) {
        return Outcome::Declined;
    }
    jpeg_abort_compress(&jpeg);

    if (std::fwrite(bytes, 1, headLength, file) != headLength) {
        return Outcome::Failed;
    }
    Joined joined(file);
    for (Band& band : bands) {
        const BitWriter& coded = *band.coded;
        joined.bytes(coded.bytes(), coded.written());
        if (coded.pending() > 16) {
            joined.put(coded.pendingBits() >> 16, coded.pending() - 16);
            joined.put(coded.pendingBits() & 0xFFFF, 16);
        } else {
            joined.put(coded.pendingBits(), coded.pending());
        }
        band.coded.reset();
    }
    joined.pad();
    if (!joined.end()) {
        return Outcome::Failed;
    }
    return Outcome::Written;
}

} // namespace stripjpeg
