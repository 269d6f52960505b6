#pragma once
// Writes zip packages whose parts are made of a head, one chunk repeated and a tail, deflated
// without ever holding or compressing the whole part: the chunk is deflated once as a
// self-contained run of blocks and its compressed bytes are repeated, so a part of gigabytes
// takes a few megabytes on disk and a moment to write. For the readers' tests and fuzz seeds.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace office::testing {

struct TGeneratedPart {
    std::string Name;
    std::string Head;
    std::string Chunk;
    std::uint64_t Repeat = 0;
    std::string Tail;
    std::uint64_t Size() const { return Head.size() + Chunk.size() * Repeat + Tail.size(); }
};

namespace detail {

// Raw deflate blocks for the bytes, ended on a byte boundary and not marked last, so that they
// can follow and precede any other such run; with last, the final (empty) block.
inline std::string DeflateRun(const std::string& bytes, bool last) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

inline void Put(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace detail

// Parts above 4 GiB would need zip64 and are refused.
inline void WriteDeflatedPackage(const std::string& file, const std::vector<TGeneratedPart>& parts) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string central;
    std::uint64_t offset = 0;
    for (const TGeneratedPart& p : parts) {
        if (p.Size() >= 0xFFFFFFFFull) throw std::runtime_error("part too large for a plain zip");
        // Small chunks are joined into one of about 64 KiB, whose deflated bytes are far fewer;
        // the copies that do not fill a joined chunk go before the tail.
        const std::uint64_t join = p.Chunk.empty() ? 1 : std::max<std::uint64_t>(1, 65536 / p.Chunk.size());
        std::string joined, rest = p.Tail;
        for (std::uint64_t i = 0; i < join; ++i) joined += p.Chunk;
        for (std::uint64_t i = 0; i < p.Repeat % join; ++i) rest.insert(0, p.Chunk);
        const std::uint64_t repeat = p.Repeat / join;
        const std::string head = detail::DeflateRun(p.Head, false), chunk = detail::DeflateRun(joined, false),
                          tail = detail::DeflateRun(rest, true);
        const auto crcOf = [](const std::string& bytes) {
            return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        };
        // The repeated chunk's CRC by doubling: one combine per bit of the count.
        uLong crc = crcOf(p.Head), power = crcOf(joined), repeated = 0;
        std::uint64_t powerLength = joined.size(), repeatedLength = 0;
        for (std::uint64_t n = repeat; n > 0; n >>= 1) {
            if (n & 1) {
                repeated = crc32_combine(repeated, power, static_cast<z_off_t>(powerLength));
                repeatedLength += powerLength;
            }
            power = crc32_combine(power, power, static_cast<z_off_t>(powerLength));
            powerLength *= 2;
        }
        crc = crc32_combine(crc, repeated, static_cast<z_off_t>(repeatedLength));
        crc = crc32_combine(crc, crcOf(rest), static_cast<z_off_t>(rest.size()));
        const std::uint64_t packed = head.size() + chunk.size() * repeat + tail.size();
        if (packed >= 0xFFFFFFFFull) throw std::runtime_error("part too large for a plain zip");
        // The fields that the local and the central header share, from the version needed on.
        std::string common;
        detail::Put(common, 20, 2);    // version needed
        detail::Put(common, 0, 2);     // flags
        detail::Put(common, 8, 2);     // deflated
        detail::Put(common, 0, 2);     // time
        detail::Put(common, 0x21, 2);  // date: 1 January 1980
        detail::Put(common, crc, 4);
        detail::Put(common, packed, 4);
        detail::Put(common, p.Size(), 4);
        detail::Put(common, p.Name.size(), 2);
        detail::Put(common, 0, 2);  // extra field
        std::string local;
        detail::Put(local, 0x04034b50, 4);
        local += common + p.Name;
        out << local << head;
        for (std::uint64_t i = 0; i < repeat; ++i)
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        out << tail;
        detail::Put(central, 0x02014b50, 4);
        detail::Put(central, 20, 2);  // made by
        central += common;
        detail::Put(central, 0, 2);  // comment
        detail::Put(central, 0, 2);  // disk
        detail::Put(central, 0, 2);  // internal attributes
        detail::Put(central, 0, 4);  // external attributes
        detail::Put(central, offset, 4);
        central += p.Name;
        offset += local.size() + packed;
    }
    std::string end;
    detail::Put(end, 0x06054b50, 4);
    detail::Put(end, 0, 4);
    detail::Put(end, parts.size(), 2);
    detail::Put(end, parts.size(), 2);
    detail::Put(end, central.size(), 4);
    detail::Put(end, offset, 4);
    detail::Put(end, 0, 2);
    out << central << end;
    if (!out.flush()) throw std::runtime_error("cannot write " + file);
}

// A workbook of one sheet whose sheet part and, when given, shared-string part are the generated
// ones (their names are set here).
inline void WriteGeneratedWorkbook(const std::string& file, TGeneratedPart sheet,
                                   const TGeneratedPart* sharedStrings = nullptr,
                                   const std::string& sheetName = "Climate") {
    std::vector<TGeneratedPart> parts;
    const auto plain = [](const std::string& name, const std::string& text) {
        TGeneratedPart p;
        p.Name = name;
        p.Head = text;
        return p;
    };
    std::string rels =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>";
    if (sharedStrings)
        rels +=
            "<Relationship Id=\"rId2\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>";
    rels += "</Relationships>";
    parts.push_back(plain("xl/workbook.xml",
                          "<?xml version=\"1.0\"?><workbook "
                          "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          "<sheets><sheet name=\"" +
                              sheetName + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
    parts.push_back(plain("xl/_rels/workbook.xml.rels", rels));
    sheet.Name = "xl/worksheets/sheet1.xml";
    parts.push_back(std::move(sheet));
    if (sharedStrings) {
        parts.push_back(*sharedStrings);
        parts.back().Name = "xl/sharedStrings.xml";
    }
    WriteDeflatedPackage(file, parts);
}

}  // namespace office::testing
