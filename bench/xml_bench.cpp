// Parse and save throughput and peak memory of the XML library against pugixml, libxml2 (DOM and
// reader) and expat, on generated documents of several shapes, sizes and encodings, in one run.
//
// Names: BM_Parse/<parser>/<shape>/<size>/<encoding>, BM_Save/<library>/<shape>/<size>.
// Counters: bytes_per_second (of the input), peak_MB (allocated bytes above the start, at most).
#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "xml/dom.h"
#include "xml/encoding.h"

// ------------------------------------------------------------------------------------------
// Allocation accounting: operator new (our library, pugixml) and libxml2's and expat's malloc
// hooks all report here.

namespace {
// Both counters are constant-initialised, so they are ready for the operator new calls that run
// while statics are being set up, before main. They hold bytes: gLive what is allocated now, gPeak
// the highest gLive since the last PeakScope began.
std::atomic<long long> gLive{0}, gPeak{0};
void Allocated(void* p) {
    if (p == nullptr) return;
    // The block's real size is counted, not the size asked for, because CountedFree has only the
    // pointer and must subtract exactly what was added here.
    const long long now = gLive += static_cast<long long>(malloc_usable_size(p));
    long long peak = gPeak.load();
    // Raises gPeak without a lock. A failed exchange reloads peak, so the loop ends either when
    // this thread has stored its value or when another has stored one at least as high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
}
void Freeing(void* p) {
    if (p != nullptr) gLive -= static_cast<long long>(malloc_usable_size(p));
}
void* CountedMalloc(std::size_t n) {
    void* p = std::malloc(n);
    Allocated(p);
    return p;
}
void CountedFree(void* p) {
    Freeing(p);
    std::free(p);
}
void* CountedRealloc(void* p, std::size_t n) {
    // The old size has to be taken off before realloc runs, since the block may be gone
    // afterwards. For a moment gLive therefore leaves this block out, and an old and a new copy
    // are not counted together.
    Freeing(p);
    void* q = std::realloc(p, n);
    // When realloc fails to grow a block the old one stays allocated, so its size is added back
    // and the count stays balanced.
    Allocated(q != nullptr ? q : p);
    return q;
}
// Copies through CountedMalloc because the copy is later released through CountedFree, which
// subtracts its size.
char* CountedStrdup(const char* s) {
    const std::size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(CountedMalloc(n));
    std::memcpy(p, s, n);
    return p;
}
// Measures how far allocation rises above its level at construction. With 10 MB live at the start
// and a high point of 34 MB, MB() gives 24. Construction resets the shared gPeak, so scopes must
// not overlap: an inner one would wipe out the outer one's peak.
struct PeakScope {
    long long start;
    PeakScope() : start(gLive.load()) { gPeak = start; }
    double MB() const { return static_cast<double>(gPeak.load() - start) / (1024.0 * 1024.0); }
};
}  // namespace

// Replaces the global operator for the whole program, so strings, containers and the benchmark
// library's own objects are counted too. It must stay paired with the deletes below, which end in
// std::free.
void* operator new(std::size_t n) {
    void* p = CountedMalloc(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
// The size the compiler passes is ignored, as CountedFree reads the block's own size.
void operator delete(void* p, std::size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    CountedFree(p);
}

namespace {

// ------------------------------------------------------------------------------------------
// Documents

enum class Encoding { UTF8, UTF16, CP1252 };
// Indexed by the value of Encoding, so the order must follow the enum.
const char* const kEncodingName[] = {"utf8", "utf16", "cp1252"};
// The position of a name is the shape number that the switch in Body takes, so a new shape needs
// an entry here, a case there and a higher loop bound in kRegistered.
const char* const kShapes[] = {"repeated", "numeric", "mixed", "attributes", "children", "deep"};
// Target sizes of the body in UTF-8, before it is converted. A UTF-16 document takes about twice
// as many bytes, which input_MB shows.
const std::size_t kSizes[] = {1024, 2u << 20, 20u << 20};
const char* const kSizeName[] = {"1KB", "2MB", "20MB"};

// One shape's body, grown by whole records to the target size (UTF-8, characters all in 1252).
std::string Body(int shape, std::size_t size) {
    std::string s;
    s.reserve(size + 256);
    unsigned n = 0;
    while (s.size() < size) {
        switch (shape) {
            case 0: s += "<item><name>alpha</name><value>beta</value><kind>gamma</kind></item>\n"; break;
            case 1:
                // Gives varied digits that are the same on every run. For n = 200 the id is
                // 1000200 and the text 583797.200, as 200 * 7919 = 1583800 leaves 583797. The
                // product may wrap for large n, which is well defined for unsigned.
                s += "<v id=\"" + std::to_string(1000000 + n) + "\">" + std::to_string(n * 7919u % 1000003u) +
                     "." + std::to_string(n % 997) + "</v>\n";
                break;
            case 2:
                // The literal is broken after \xbc because the b and e of "ber" are hex digits and
                // would otherwise be read as part of the escape.
                s += "<p>Text number " + std::to_string(n) +
                     " with <b>bold</b> words, caf\xc3\xa9, \xc3\xbc"
                     "ber, \xe2\x82\xac 5 &amp; <i>more</i> text.</p>\n";
                break;
            case 3:
                s += "<e";
                for (int a = 0; a < 20; ++a)
                    s += " a" + std::to_string(a) + "=\"v" + std::to_string(n + a) + "\"";
                s += "/>\n";
                break;
            case 4: s += "<c n=\"" + std::to_string(n) + "\"/>"; break;
            case 5: {
                // Nesting 200 levels deep, over and over: deep, yet within every peer's depth limit.
                for (int d = 0; d < 200; ++d) s += "<d>";
                // One record is 600 + 1 + 800 + 1 = 1402 bytes, so the 1KB document of this shape
                // holds a single record and is larger than its target.
                s += "x";
                for (int d = 0; d < 200; ++d) s += "</d>";
                s += "\n";
                break;
            }
        }
        ++n;
    }
    return s;
}

struct Doc {
    std::vector<std::uint8_t> bytes;
    const char* libxmlEncoding = nullptr;  // for libxml2's readers; nullptr: as declared
};

// Builds a document on first use and keeps it until the program ends, so repeated calls of one
// benchmark and all parsers read the same bytes. The reference stays valid because a std::map does
// not move its elements when others are added.
const Doc& GetDoc(int shape, int sizeIndex, Encoding enc) {
    static std::map<std::tuple<int, int, int>, Doc> cache;
    const auto key = std::make_tuple(shape, sizeIndex, static_cast<int>(enc));
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    const char* alias = enc == Encoding::UTF8 ? "utf-8" : enc == Encoding::UTF16 ? "utf-16" : "windows-1252";
    // The declared encoding must match the bytes produced below, as most parsers here are given no
    // other hint. The root element makes the many records of Body one well-formed document.
    const std::string utf8 = std::string("<?xml version=\"1.0\" encoding=\"") + alias + "\"?>\n<root>\n" +
                             Body(shape, kSizes[sizeIndex]) + "</root>\n";
    Doc doc;
    if (enc == Encoding::UTF8) {
        doc.bytes.assign(utf8.begin(), utf8.end());
    } else {
        const std::u16string text = os::Utf8ToUtf16(utf8);
        if (enc == Encoding::UTF16) {
            // A byte order mark, then each unit with its low byte first: the euro sign U+20AC
            // becomes AC 20.
            doc.bytes = {0xFF, 0xFE};
            for (char16_t c : text) {
                doc.bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
                doc.bytes.push_back(static_cast<std::uint8_t>(c >> 8));
            }
        } else {
            doc.bytes = os::TEncoding::Create(1252)->GetBytes(text);
        }
    }
    return cache.emplace(key, std::move(doc)).first->second;
}

// ------------------------------------------------------------------------------------------
// Parsers

int CountTree(xml::TXMLNode* n) {
    int count = 0;
    // Counts the direct children only, without going deeper. The result gives the parse a visible
    // use; n must not be null.
    for (xml::TXMLNode* c = n->FirstChild(); c != nullptr; c = c->NextSibling()) ++count;
    return count;
}

void ParseOurs(const Doc& d, benchmark::State& state, double& peak) {
    // Opened before the document is created, so that everything the document allocates lies above
    // the starting level. The input bytes are already live and do not count.
    PeakScope scope;
    xml::IXMLDocument doc = xml::NewXMLDocument();
    if (!doc->LoadFromBuffer(d.bytes.data(), d.bytes.size())) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(CountTree(doc->DocumentElement()));
    peak = std::max(peak, scope.MB());
}

void ParsePugi(const Doc& d, benchmark::State& state, double& peak) {
    PeakScope scope;
    pugi::xml_document doc;
    // pugixml knows Latin-1, not windows-1252; the generated text differs only in the euro sign.
    const pugi::xml_encoding enc = d.libxmlEncoding != nullptr ? pugi::encoding_latin1 : pugi::encoding_auto;
    if (!doc.load_buffer(d.bytes.data(), d.bytes.size(), pugi::parse_default, enc))
        state.SkipWithError("load failed");
    benchmark::DoNotOptimize(doc.document_element().first_child());
    peak = std::max(peak, scope.MB());
}

void ParseLibxmlDom(const Doc& d, benchmark::State& state, double& peak) {
    PeakScope scope;
    // No encoding is passed, so libxml2 goes by the byte order mark or the declaration.
    // XML_PARSE_HUGE lifts its built-in size limits and XML_PARSE_NONET forbids network access.
    xmlDocPtr doc =
        xmlReadMemory(reinterpret_cast<const char*>(d.bytes.data()), static_cast<int>(d.bytes.size()),
                      nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (doc == nullptr) state.SkipWithError("load failed");
    peak = std::max(peak, scope.MB());
    xmlFreeDoc(doc);
}

void ParseLibxmlReader(const Doc& d, benchmark::State& state, double& peak) {
    PeakScope scope;
    xmlTextReaderPtr r =
        xmlReaderForMemory(reinterpret_cast<const char*>(d.bytes.data()), static_cast<int>(d.bytes.size()),
                           nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    int ret = 0;
    long nodes = 0;
    // The reader returns 1 for each node, 0 at the end and -1 on an error, so ret after the loop
    // tells a complete read from a broken one. Name and value are fetched so that the work of
    // providing them is measured too.
    while ((ret = xmlTextReaderRead(r)) == 1) {
        ++nodes;
        benchmark::DoNotOptimize(xmlTextReaderConstName(r));
        benchmark::DoNotOptimize(xmlTextReaderConstValue(r));
    }
    if (ret != 0) state.SkipWithError("read failed");
    peak = std::max(peak, scope.MB());
    xmlFreeTextReader(r);
    benchmark::DoNotOptimize(nodes);
}

// expat has no windows-1252; the table below maps it.
int UnknownEncoding(void*, const XML_Char* name, XML_Encoding* info) {
    // Expat calls this for an encoding it does not know itself. The spelling must equal the one
    // GetDoc writes into the declaration, or the parse is refused.
    if (std::strcmp(name, "windows-1252") != 0) return XML_STATUS_ERROR;
    static const int high[32] = {0x20AC, -1,     0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, -1,     0x017D, -1,
                                 -1,     0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, -1,     0x017E, 0x0178};
    // Each entry is the code point of one byte, and -1 marks a byte with no character. Only 0x80
    // to 0x9F differ from Latin-1: byte 0x80 gives high[0], the euro sign, while 0xE9 stays
    // U+00E9.
    for (int i = 0; i < 256; ++i) info->map[i] = i >= 0x80 && i < 0xA0 ? high[i - 0x80] : i;
    info->data = nullptr;
    // No converter is needed because each character is a single byte, and no release because
    // nothing was allocated.
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

void ParseExpat(const Doc& d, benchmark::State& state, double& peak) {
    PeakScope scope;
    // Expat does not use operator new, so its memory is counted only through this suite.
    static const XML_Memory_Handling_Suite memory{CountedMalloc, CountedRealloc, CountedFree};
    XML_Parser p = XML_ParserCreate_MM(nullptr, &memory, nullptr);
    XML_SetUnknownEncodingHandler(p, UnknownEncoding, nullptr);
    long events = 0;
    XML_SetUserData(p, &events);
    // Counts start tags and pieces of text. Expat may deliver one text in several calls, so the
    // total is not a number of nodes.
    XML_SetElementHandler(
        p, [](void* u, const XML_Char*, const XML_Char**) { ++*static_cast<long*>(u); },
        [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char*, int) { ++*static_cast<long*>(u); });
    if (XML_Parse(p, reinterpret_cast<const char*>(d.bytes.data()), static_cast<int>(d.bytes.size()), 1) !=
        XML_STATUS_OK)
        state.SkipWithError("parse failed");
    peak = std::max(peak, scope.MB());
    XML_ParserFree(p);
    benchmark::DoNotOptimize(events);
}

using Parser = void (*)(const Doc&, benchmark::State&, double&);

void BM_Parse(benchmark::State& state, Parser parser, int shape, int sizeIndex, Encoding enc) {
    // A copy, so that setting libxmlEncoding leaves the cached document alone. ParsePugi reads
    // that field as the sign of windows-1252 input. The copy is made before any PeakScope and
    // stays out of the peak.
    Doc d = GetDoc(shape, sizeIndex, enc);
    d.libxmlEncoding = enc == Encoding::CP1252 ? "windows-1252" : nullptr;
    double peak = 0;
    for (auto _ : state) parser(d, state, peak);
    // The rate is over encoded bytes, so UTF-16 input counts about double for the same text.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(d.bytes.size()));
    state.counters["peak_MB"] = peak;
    state.counters["input_MB"] = static_cast<double>(d.bytes.size()) / (1024.0 * 1024.0);
}

// ------------------------------------------------------------------------------------------
// Saving, UTF-8

void BM_Save(benchmark::State& state, int library, int shape, int sizeIndex) {
    const Doc& d = GetDoc(shape, sizeIndex, Encoding::UTF8);
    // Size of the last save. The rate is worked out from what each library wrote, since the
    // outputs need not be equally long.
    std::size_t out = 0;
    if (library == 0) {
        xml::IXMLDocument doc = xml::NewXMLDocument();
        // Loading happens once, outside the timed loop, so only saving is measured.
        doc->LoadFromBuffer(d.bytes.data(), d.bytes.size());
        for (auto _ : state) {
            std::vector<std::uint8_t> bytes;
            doc->SaveToBuffer(bytes);
            out = bytes.size();
        }
    } else if (library == 1) {
        pugi::xml_document doc;
        doc.load_buffer(d.bytes.data(), d.bytes.size());
        for (auto _ : state) {
            // Pugixml hands over its output in pieces, which are gathered in a string. A new sink
            // each round makes every save pay for growing its buffer, as the new vector does for
            // our library.
            struct Sink : pugi::xml_writer {
                std::string s;
                void write(const void* data, std::size_t size) override {
                    s.append(static_cast<const char*>(data), size);
                }
            } sink;
            doc.save(sink, "", pugi::format_raw);
            out = sink.s.size();
        }
    } else {
        xmlDocPtr doc =
            xmlReadMemory(reinterpret_cast<const char*>(d.bytes.data()), static_cast<int>(d.bytes.size()),
                          nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
        for (auto _ : state) {
            xmlChar* mem = nullptr;
            int size = 0;
            xmlDocDumpMemory(doc, &mem, &size);
            out = static_cast<std::size_t>(size);
            // The dump allocates the buffer and leaves it to the caller, who must release it with
            // libxml2's own function.
            xmlFree(mem);
        }
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(out));
}

// Runs before main as the initialiser of a constant, which is how the benchmarks are registered by
// the time main looks for them. The value itself carries nothing.
const int kRegistered = [] {
    // The hooks must be in place before libxml2 or pugixml allocates anything; a block obtained
    // earlier would be subtracted without ever having been added.
    xmlMemSetup(CountedFree, CountedMalloc, CountedRealloc, CountedStrdup);
    xmlInitParser();
    pugi::set_memory_management_functions(CountedMalloc, CountedFree);
    const std::pair<const char*, Parser> parsers[] = {{"zelto", ParseOurs},
                                                      {"pugixml", ParsePugi},
                                                      {"libxml2_dom", ParseLibxmlDom},
                                                      {"libxml2_reader", ParseLibxmlReader},
                                                      {"expat", ParseExpat}};
    for (int shape = 0; shape < 6; ++shape)
        for (int size = 0; size < 3; ++size)
            for (int enc = 0; enc < 3; ++enc)
                for (const auto& [name, parser] : parsers) {
                    const std::string id = std::string("BM_Parse/") + name + "/" + kShapes[shape] + "/" +
                                           kSizeName[size] + "/" + kEncodingName[enc];
                    auto* b = benchmark::RegisterBenchmark(id.c_str(), BM_Parse, parser, shape, size,
                                                           static_cast<Encoding>(enc));
                    b->Unit(benchmark::kMillisecond);
                    // The 20MB runs are fixed at three iterations to bound the total time; smaller
                    // sizes let the library choose.
                    if (size == 2) b->Iterations(3);
                }
    const char* const savers[] = {"zelto", "pugixml", "libxml2"};
    for (int shape = 0; shape < 6; ++shape)
        for (int size = 1; size < 3; ++size)
            for (int lib = 0; lib < 3; ++lib) {
                const std::string id =
                    std::string("BM_Save/") + savers[lib] + "/" + kShapes[shape] + "/" + kSizeName[size];
                auto* b = benchmark::RegisterBenchmark(id.c_str(), BM_Save, lib, shape, size);
                b->Unit(benchmark::kMillisecond);
                if (size == 2) b->Iterations(3);
            }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();
