/*
 * Converts between bytes and UTF-16 text for a code page. A TEncoding holds little more than a
 * page number, and NewDecoder and NewEncoder pick the codec for it: hand-written ones for UTF-8
 * and UTF-16, table lookups for single-byte pages, iconv for the rest. Codecs append to the
 * caller's buffer and keep what a block cuts off, so one object serves one stream, its blocks go
 * in order, and the final call passes last = true. The byte tables are shared by the whole process
 * behind a mutex.
 */
#include "platform/os/codepages.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>
#include <mutex>

namespace os {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// ---- UTF-8 -------------------------------------------------------------------------------------

void AppendCodePoint(char32_t cp, std::u16string& out) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Malformed input becomes one U+FFFD per maximal ill-formed part, as Unicode recommends.
class TUtf8Decoder final : public TDecoder {
public:
    void Decode(const std::uint8_t* p, std::size_t n, bool last, std::u16string& out) override {
        out.reserve(out.size() + n);
        std::size_t i = 0;
        while (i < n) {
            // A run of ASCII bytes, as most text is, goes over in one append.
            if (fNeed == 0) {
                std::size_t end = i;
                while (end < n && p[end] < 0x80) ++end;
                out.append(p + i, p + end);
                i = end;
                if (i == n) break;
            }
            Feed(p[i++], out);
        }
        // The text ended inside a character. Clearing fNeed also leaves the decoder ready for
        // another text.
        if (last && fNeed > 0) {
            out.push_back(kReplacement);
            fNeed = 0;
        }
    }

private:
    // Takes one byte through the state machine. For E2 82 AC the lead sets fCode to 2 and fNeed to
    // 2, then 82 makes fCode 0x82 and AC makes it 0x20AC, which is written as fNeed reaches 0.
    void Feed(std::uint8_t b, std::u16string& out) {
        if (fNeed > 0) {
            if (b >= fLow && b <= fHigh) {
                // The narrowed range set by E0, ED, F0 or F4 holds for the second byte alone;
                // later ones may be anything from 80 to BF.
                fLow = 0x80;
                fHigh = 0xBF;
                fCode = (fCode << 6) | (b & 0x3F);
                if (--fNeed == 0) AppendCodePoint(fCode, out);
                return;
            }
            // The byte does not continue the sequence, so the part read so far becomes one U+FFFD
            // and the byte is then judged afresh as a lead: E2 82 41 gives U+FFFD and 'A'.
            out.push_back(kReplacement);
            fNeed = 0;
        }
        // A sequence broken right after E0, ED, F0 or F4 leaves its narrowed range behind, so both
        // limits are set back before this byte picks its own.
        fLow = 0x80;
        fHigh = 0xBF;
        if (b < 0x80) {
            out.push_back(b);
        } else if (b >= 0xC2 && b <= 0xDF) {
            fCode = b & 0x1F;
            fNeed = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            fCode = b & 0x0F;
            fNeed = 2;
            // E0 followed by 80..9F would be a three-byte form of a character below U+0800, which
            // has a shorter one.
            if (b == 0xE0) fLow = 0xA0;
            if (b == 0xED) fHigh = 0x9F;  // no encoded surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            fCode = b & 0x07;
            fNeed = 3;
            // As with E0, this shuts out overlong forms, here of characters below U+10000.
            if (b == 0xF0) fLow = 0x90;
            // F4 8F BF BF is U+10FFFF, the last code point; a second byte of 90 or more would go
            // past it.
            if (b == 0xF4) fHigh = 0x8F;
        } else {
            // Continuation bytes without a lead end up here, as do C0, C1 and F5..FF, which cannot
            // start a valid sequence.
            out.push_back(kReplacement);
        }
    }
    char32_t fCode = 0;
    // Continuation bytes still to come; 0 between characters. fCode and the range mean something
    // only while it is above 0.
    int fNeed = 0;
    std::uint8_t fLow = 0x80, fHigh = 0xBF;
};

// Joins surrogate pairs even when a block boundary falls between the halves, by keeping the high
// one in fHigh until the next unit shows whether it has a partner.
class TUtf8Encoder final : public TEncoder {
public:
    void Encode(const char16_t* p, std::size_t n, bool last, TBytes& out) override {
        // Written in place into room for the longest output (3 bytes a unit, a replacement for a
        // surrogate left from the block before and one at the end), then cut to what was written.
        const std::size_t base = out.size();
        out.resize(base + 3 * n + 6);
        // A raw pointer into the storage of out, so nothing may grow out until the final resize.
        std::uint8_t* o = out.data() + base;
        for (std::size_t i = 0; i < n; ++i) {
            const char16_t c = p[i];
            // With a high surrogate waiting, even an ASCII unit takes the long way, since the
            // replacement for the lone surrogate must be written before it.
            if (c < 0x80 && fHigh == 0) {
                *o++ = static_cast<std::uint8_t>(c);
                continue;
            }
            if (fHigh != 0) {
                const char16_t high = fHigh;
                fHigh = 0;
                if (c >= 0xDC00 && c <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    o = Put(0x10000 + ((char32_t(high) - 0xD800) << 10) + (c - 0xDC00), o);
                    continue;
                }
                // The waiting surrogate had no partner. The current unit is still unhandled and
                // goes on to the tests below, where it may itself become the next one to wait.
                o = Put(kReplacement, o);
            }
            if (c >= 0xD800 && c <= 0xDBFF) {
                fHigh = c;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                o = Put(kReplacement, o);
            } else {
                o = Put(c, o);
            }
        }
        if (last && fHigh != 0) {
            o = Put(kReplacement, o);
            fHigh = 0;
        }
        out.resize(static_cast<std::size_t>(o - out.data()));
    }

private:
    // Writes one code point as one to four bytes and returns the position after them; the caller
    // must have made the room. U+20AC takes the three-byte branch and gives E2 82 AC.
    static std::uint8_t* Put(char32_t cp, std::uint8_t* o) {
        if (cp < 0x80) {
            *o++ = static_cast<std::uint8_t>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<std::uint8_t>(0xC0 | (cp >> 6));
            *o++ = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *o++ = static_cast<std::uint8_t>(0xE0 | (cp >> 12));
            *o++ = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<std::uint8_t>(0xF0 | (cp >> 18));
            *o++ = static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F));
            *o++ = static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<std::uint8_t>(0x80 | (cp & 0x3F));
        }
        return o;
    }
    // A high surrogate waiting for its low half. 0 can stand for none, since it is not a surrogate
    // value.
    char16_t fHigh = 0;
};

// ---- UTF-16 ------------------------------------------------------------------------------------

class TUtf16Decoder final : public TDecoder {
public:
    explicit TUtf16Decoder(bool bigEndian) : fBigEndian(bigEndian) {}
    // Pairs bytes into units and does not check surrogates, which pass through as they are. Blocks
    // may have odd lengths: in little-endian, 41 followed by 00 42 00 gives U+0041 and U+0042.
    void Decode(const std::uint8_t* p, std::size_t n, bool last, std::u16string& out) override {
        std::size_t i = 0;
        // The byte left from the block before is the first half of a unit, so it has to be used up
        // before pairing starts at index 1. An empty block leaves it waiting.
        if (fHasOdd && n > 0) {
            out.push_back(Unit(fOdd, p[0]));
            fHasOdd = false;
            i = 1;
        }
        out.reserve(out.size() + (n - i) / 2);
        for (; i + 1 < n; i += 2) out.push_back(Unit(p[i], p[i + 1]));
        if (i < n) {
            fOdd = p[i];
            fHasOdd = true;
        }
        if (last && fHasOdd) {
            out.push_back(kReplacement);
            fHasOdd = false;
        }
    }

private:
    // Here a is the byte that came first in the stream, whichever order is in force.
    char16_t Unit(std::uint8_t a, std::uint8_t b) const {
        return fBigEndian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
    }
    bool fBigEndian;
    bool fHasOdd = false;
    std::uint8_t fOdd = 0;
};

// In-memory text is UTF-16 already, so pairs need no holding back.
class TUtf16Encoder final : public TEncoder {
public:
    explicit TUtf16Encoder(bool bigEndian) : fBigEndian(bigEndian) {}
    // Nothing is carried between calls, so the last flag has no effect, and unpaired surrogates
    // are written unchanged.
    void Encode(const char16_t* p, std::size_t n, bool, TBytes& out) override {
        out.reserve(out.size() + 2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto hi = static_cast<std::uint8_t>(p[i] >> 8), lo = static_cast<std::uint8_t>(p[i] & 0xFF);
            out.push_back(fBigEndian ? hi : lo);
            out.push_back(fBigEndian ? lo : hi);
        }
    }

private:
    bool fBigEndian;
};

// ---- iconv -------------------------------------------------------------------------------------

std::string IconvName(int codePage) {
    static const std::map<int, const char*> names = {
        {20127, "ASCII"},       {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
        {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
        {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
        {20866, "KOI8-R"},      {21866, "KOI8-U"},     {65000, "UTF-7"},       {932, "CP932"},
        {936, "CP936"},         {949, "CP949"},        {950, "BIG5"},          {1361, "JOHAB"},
        {54936, "GB18030"},     {20932, "EUC-JP"},     {51932, "EUC-JP"},      {51949, "EUC-KR"},
        {50220, "ISO-2022-JP"}, {12000, "UTF-32LE"},   {12001, "UTF-32BE"},
    };
    const auto it = names.find(codePage);
    if (it != names.end()) return it->second;
    // Pages outside the map are asked for by number, 1252 as "CP1252". Whether iconv knows the
    // name shows only when the converter is opened.
    return "CP" + std::to_string(codePage);
}

// Owns one iconv descriptor and closes it once, which is why it cannot be copied. The constructor
// does not throw on failure; its user has to ask Valid() before converting.
class TIconv {
public:
    TIconv(const std::string& to, const std::string& from) : fCd(iconv_open(to.c_str(), from.c_str())) {}
    ~TIconv() {
        if (Valid()) iconv_close(fCd);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    // iconv_open reports failure with the value -1 and not with a null pointer.
    bool Valid() const { return fCd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return fCd; }
    // Puts the converter back into its initial shift state and writes nothing, so output still due
    // has to be fetched first.
    void Reset() { iconv(fCd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t fCd;
};

// Runs iconv over in[0..n) appending to out; returns how the run ended (0, EILSEQ or EINVAL) and
// how many input bytes it consumed.
int IconvRun(iconv_t cd, const std::uint8_t* in, std::size_t n, std::size_t& consumed, TBytes& out) {
    char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
    std::size_t left = n;
    int result = 0;
    for (;;) {
        char buf[4096];
        char* dst = buf;
        std::size_t room = sizeof buf;
        // A null in makes iconv write out what it still owes, such as the bytes that return to the
        // initial shift state, in place of converting.
        const std::size_t r = iconv(cd, in ? &src : nullptr, in ? &left : nullptr, &dst, &room);
        // Whatever was converted before a stop is good output, so it is kept before the result is
        // looked at.
        out.insert(out.end(), reinterpret_cast<std::uint8_t*>(buf), reinterpret_cast<std::uint8_t*>(dst));
        if (r != static_cast<std::size_t>(-1)) break;
        // Only the buffer was full. src and left have already moved on, so the next round
        // continues where this one stopped.
        if (errno == E2BIG) continue;
        result = errno;
        break;
    }
    // After an error iconv leaves src at the start of the sequence it could not convert, so
    // consumed is also the offset of that sequence.
    consumed = n - left;
    return result;
}

// Puts the units together byte by byte, so the result does not depend on the machine's byte order:
// AC 20 gives U+20AC.
void AppendUtf16LE(const TBytes& bytes, std::u16string& out) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
}

class TIconvDecoder final : public TDecoder {
public:
    explicit TIconvDecoder(int codePage) : fCd("UTF-16LE", IconvName(codePage)) {
        if (!fCd.Valid())
            throw EEncodingError("No converter for code page " + std::to_string(codePage) + ".");
    }
    // New bytes join those left from the block before, and the loop converts up to the end or to
    // an incomplete character. The shift state lives in fCd, the unread bytes in fPending; both
    // carry over to the next call.
    void Decode(const std::uint8_t* p, std::size_t n, bool last, std::u16string& out) override {
        fPending.insert(fPending.end(), p, p + n);
        std::size_t pos = 0;
        TBytes bytes;
        while (pos < fPending.size()) {
            std::size_t used = 0;
            const int r = IconvRun(fCd.Get(), fPending.data() + pos, fPending.size() - pos, used, bytes);
            pos += used;
            if (r == EILSEQ) {
                // The good text before the bad byte goes out first, to keep U+FFFD in its place.
                // Clearing bytes keeps that text from being added again later.
                AppendUtf16LE(bytes, out);
                bytes.clear();
                out.push_back(kReplacement);
                // Skips a single byte and tries again from the next, which may start a valid
                // character.
                ++pos;
            } else {
                break;  // done, or an incomplete character waits for the next block
            }
        }
        fPending.erase(fPending.begin(), fPending.begin() + static_cast<std::ptrdiff_t>(pos));
        AppendUtf16LE(bytes, out);
        if (last) {
            if (!fPending.empty()) {
                fPending.clear();
                out.push_back(kReplacement);
            }
            // These bytes were appended just above; without the clear they would come out twice.
            bytes.clear();
            std::size_t used = 0;
            // Fetches what the converter may still hold back, which has to happen before Reset
            // discards its state.
            IconvRun(fCd.Get(), nullptr, 0, used, bytes);
            fCd.Reset();
            AppendUtf16LE(bytes, out);
        }
    }

private:
    TIconv fCd;
    TBytes fPending;
};

class TIconvEncoder final : public TEncoder {
public:
    explicit TIconvEncoder(int codePage) : fCd(IconvName(codePage), "UTF-16LE") {
        if (!fCd.Valid())
            throw EEncodingError("No converter for code page " + std::to_string(codePage) + ".");
    }
    // Units are stored low byte first to match the "UTF-16LE" the converter was opened with.
    // fPending thus holds whole units, and reading two bytes at a stop is within bounds.
    void Encode(const char16_t* p, std::size_t n, bool last, TBytes& out) override {
        for (std::size_t i = 0; i < n; ++i) {
            fPending.push_back(static_cast<std::uint8_t>(p[i] & 0xFF));
            fPending.push_back(static_cast<std::uint8_t>(p[i] >> 8));
        }
        std::size_t pos = 0;
        while (pos < fPending.size()) {
            std::size_t used = 0;
            const int r = IconvRun(fCd.Get(), fPending.data() + pos, fPending.size() - pos, used, out);
            pos += used;
            if (r == EILSEQ) {
                // A character the page lacks, or a lone surrogate: one '?' for it.
                const char16_t c = static_cast<char16_t>(fPending[pos] | (fPending[pos + 1] << 8));
                // Tells a low surrogate by its high byte, DC..DF. U+1F600 is stored as 3D D8 00
                // DE: c is D83D and DE & FC is DC, so all four bytes are skipped for one '?'.
                const bool pair = c >= 0xD800 && c <= 0xDBFF && pos + 3 < fPending.size() &&
                                  (fPending[pos + 3] & 0xFC) == 0xDC;
                out.push_back('?');
                pos += pair ? 4 : 2;
            } else if (r == EINVAL && last) {
                out.push_back('?');  // a high surrogate with nothing after it
                pos = fPending.size();
            } else {
                // Either everything is converted or a high surrogate at the end of the block stays
                // in fPending for the next call.
                break;
            }
        }
        fPending.erase(fPending.begin(), fPending.begin() + static_cast<std::ptrdiff_t>(pos));
        if (last) {
            std::size_t used = 0;
            IconvRun(fCd.Get(), nullptr, 0, used, out);  // closes a shifted state (UTF-7)
            fCd.Reset();
            fPending.clear();
        }
    }

private:
    TIconv fCd;
    TBytes fPending;
};

// ---- single-byte tables ------------------------------------------------------------------------

struct TByteTable {
    std::array<char16_t, 256> toUnicode{};
    std::vector<std::uint8_t> fromUnicode;  // 65536 entries; 0 with a zero flag means unmapped
    // Tells a real 0 from a missing entry, as U+0000 also has 0 for its byte.
    std::vector<bool> mapped;
};

// Builds the table of a page when every byte on its own is a whole character; nullptr for pages
// with lead bytes (or shift states), which go through iconv directly.
std::shared_ptr<const TByteTable> BuildByteTable(int codePage) {
    TIconv cd("UTF-16LE", IconvName(codePage));
    // Comes before the UTF-7 test, so that a missing converter is reported for that page too.
    if (!cd.Valid()) throw EEncodingError("No converter for code page " + std::to_string(codePage) + ".");
    if (codePage == cpUTF7) return nullptr;
    auto table = std::make_shared<TByteTable>();
    for (int b = 0; b < 256; ++b) {
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        TBytes out;
        std::size_t used = 0;
        // Each byte is offered alone, and how the run ends tells what kind of page this is.
        const int r = IconvRun(cd.Get(), &byte, 1, used, out);
        if (r == EINVAL) return nullptr;  // a lead byte: multi-byte page
        // Collects output the converter held back for this byte; the reset then lets the next byte
        // start from a fresh state.
        IconvRun(cd.Get(), nullptr, 0, used, out);
        cd.Reset();
        if (r == 0 && out.size() == 2) {
            table->toUnicode[b] = static_cast<char16_t>(out[0] | (out[1] << 8));
        } else if (r == EILSEQ && out.empty()) {
            // A page with no character for 81 gives U+0081. The reverse table below is built from
            // the same entries, so such bytes have a way back.
            table->toUnicode[b] = static_cast<char16_t>(b);  // unassigned: the byte's own value
        } else {
            // No output or more than one unit: the byte cannot be held in a table of single units.
            return nullptr;
        }
    }
    // One entry for each char16_t value, so lookups need no bounds check.
    table->fromUnicode.assign(65536, 0);
    table->mapped.assign(65536, false);
    for (int b = 255; b >= 0; --b) {  // lower bytes win where two map to one character
        table->fromUnicode[table->toUnicode[b]] = static_cast<std::uint8_t>(b);
        table->mapped[table->toUnicode[b]] = true;
    }
    return table;
}

// Tables are built once per page for the whole process.
std::shared_ptr<const TByteTable> ByteTable(int codePage, bool& multiByte) {
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<const TByteTable>> tables;
    // Held while a table is built, so two threads asking for the same page do not both build it.
    std::lock_guard lock(mutex);
    auto it = tables.find(codePage);
    // A multi-byte page is stored as nullptr, which spares probing it again. If the build throws,
    // nothing is stored and the next call tries anew.
    if (it == tables.end()) it = tables.emplace(codePage, BuildByteTable(codePage)).first;
    multiByte = it->second == nullptr;
    return it->second;
}

// Each byte is one unit, so no state is kept and block boundaries do not matter.
class TTableDecoder final : public TDecoder {
public:
    explicit TTableDecoder(std::shared_ptr<const TByteTable> t) : fTable(std::move(t)) {}
    void Decode(const std::uint8_t* p, std::size_t n, bool, std::u16string& out) override {
        out.reserve(out.size() + n);
        for (std::size_t i = 0; i < n; ++i) out.push_back(fTable->toUnicode[p[i]]);
    }

private:
    std::shared_ptr<const TByteTable> fTable;
};

// Writes one byte per character. A surrogate pair counts as one character, also when it is split
// between two blocks.
class TTableEncoder final : public TEncoder {
public:
    explicit TTableEncoder(std::shared_ptr<const TByteTable> t) : fTable(std::move(t)) {}
    void Encode(const char16_t* p, std::size_t n, bool last, TBytes& out) override {
        out.reserve(out.size() + n);
        for (std::size_t i = 0; i < n; ++i) {
            const char16_t c = p[i];
            if (fHigh) {  // the low half of a pair: the pair as a whole is one unmapped character
                fHigh = false;
                // The '?' for this pair was written with its high half, so the low half adds
                // nothing.
                if (c >= 0xDC00 && c <= 0xDFFF) continue;
            }
            if (c >= 0xD800 && c <= 0xDBFF) {
                fHigh = true;
                out.push_back('?');
            } else {
                // A low surrogate without a high one before it is looked up like any other unit.
                out.push_back(fTable->mapped[c] ? fTable->fromUnicode[c] : '?');
            }
        }
        if (last) fHigh = false;
    }

private:
    std::shared_ptr<const TByteTable> fTable;
    bool fHigh = false;
};

}  // namespace

// A constant, so the result does not change with the machine's locale.
int AnsiCodePage() {
    return 1252;
}

// GetBytes does not write this mark and GetString does not remove it: a caller that wants it adds
// or skips it on its own.
TBytes TEncoding::GetPreamble() const {
    switch (fCodePage) {
        case cpUTF8: return {0xEF, 0xBB, 0xBF};
        case cpUTF16LE: return {0xFF, 0xFE};
        case cpUTF16BE: return {0xFE, 0xFF};
        default: return {};
    }
}

// Gives a fresh decoder each time, since decoders carry state from block to block. For pages other
// than UTF-8 and UTF-16 it may throw EEncodingError, when no converter can be opened.
std::unique_ptr<TDecoder> TEncoding::NewDecoder() const {
    switch (fCodePage) {
        case cpUTF8: return std::make_unique<TUtf8Decoder>();
        case cpUTF16LE: return std::make_unique<TUtf16Decoder>(false);
        case cpUTF16BE: return std::make_unique<TUtf16Decoder>(true);
        default: break;
    }
    bool multiByte = false;
    auto table = ByteTable(fCodePage, multiByte);
    if (multiByte) return std::make_unique<TIconvDecoder>(fCodePage);
    return std::make_unique<TTableDecoder>(std::move(table));
}

std::unique_ptr<TEncoder> TEncoding::NewEncoder() const {
    switch (fCodePage) {
        case cpUTF8: return std::make_unique<TUtf8Encoder>();
        case cpUTF16LE: return std::make_unique<TUtf16Encoder>(false);
        case cpUTF16BE: return std::make_unique<TUtf16Encoder>(true);
        default: break;
    }
    bool multiByte = false;
    auto table = ByteTable(fCodePage, multiByte);
    if (multiByte) return std::make_unique<TIconvEncoder>(fCodePage);
    return std::make_unique<TTableEncoder>(std::move(table));
}

// Uses a decoder of its own with last set, so a cut-off character at the end becomes U+FFFD and
// nothing carries over to another call.
std::u16string TEncoding::GetString(const std::uint8_t* bytes, std::size_t count) const {
    std::u16string out;
    NewDecoder()->Decode(bytes, count, true, out);
    return out;
}

TBytes TEncoding::GetBytes(std::u16string_view text) const {
    TBytes out;
    NewEncoder()->Encode(text.data(), text.size(), true, out);
    return out;
}

// Does not check the page again. The copy is not standard even when made from a shared instance,
// so its owner frees it.
std::unique_ptr<TEncoding> TEncoding::Clone() const {
    return std::unique_ptr<TEncoding>(new TEncoding(fCodePage, false));
}

std::unique_ptr<TEncoding> TEncoding::Create(int codePage) {
    switch (codePage) {
        case cpUTF8:
        case cpUTF16LE:
        case cpUTF16BE: break;
        default: {
            bool multiByte = false;
            ByteTable(codePage, multiByte);  // fails here for a page the machine lacks
        }
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<TEncoding>(new TEncoding(codePage, false));
}

// Unlike Create, does not look for a converter; if the machine has none, the error comes from the
// first NewDecoder or NewEncoder.
TEncoding* TEncoding::NewShared(int codePage) {
    return new TEncoding(codePage, true);
}

// The shared instances live for the whole process.
const TEncoding& TEncoding::ANSI() {
    // Made on the first call, which C++ guards against concurrent callers, and never deleted, so
    // the reference stays valid.
    static const TEncoding* e = NewShared(AnsiCodePage());
    return *e;
}
const TEncoding& TEncoding::ASCII() {
    static const TEncoding* e = NewShared(cpASCII);
    return *e;
}
const TEncoding& TEncoding::UTF7() {
    static const TEncoding* e = NewShared(cpUTF7);
    return *e;
}
const TEncoding& TEncoding::UTF8() {
    static const TEncoding* e = NewShared(cpUTF8);
    return *e;
}
const TEncoding& TEncoding::Unicode() {
    static const TEncoding* e = NewShared(cpUTF16LE);
    return *e;
}
const TEncoding& TEncoding::BigEndianUnicode() {
    static const TEncoding* e = NewShared(cpUTF16BE);
    return *e;
}

// Goes straight to the codec, so no table or iconv is involved. Lone surrogates come out as
// U+FFFD, the bytes EF BF BD.
std::string Utf16ToUtf8(std::u16string_view text) {
    TBytes bytes;
    TUtf8Encoder().Encode(text.data(), text.size(), true, bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    TUtf8Decoder().Decode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), true, out);
    return out;
}

}  // namespace os
