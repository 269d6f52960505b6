// Fuzz target of the XML tokenizer and the DTD loader. The first byte chooses the settings (strict
// or lenient, references, line breaks, where to stop, error handling, a forced encoding); the rest
// is the document. Parse errors are expected; crashes, hangs, sanitizer reports and exceptions
// other than parse errors are the faults looked for.
#include <cstdint>
#include <cstdlib>

#include "xml/xmlreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    ++data;
    --size;

    static const int kForced[] = {0, 65001, 1200, 1201, 1252, 932, 65000, 28595};
    xml::TXMLReader reader;
    xml::TXMLReaderSettings& settings = reader.ReaderSettings();
    settings.SetStrictXML((flags & 1) == 0);
    settings.SetExpandEntities((flags & 2) == 0);
    settings.SetLineBreak(static_cast<xml::TXMLLineBreak>((flags >> 2) & 3));
    settings.SetBreakReading((flags & 16) ? xml::brNone : xml::brAfterDocumentElement);
    settings.SetErrorHandling((flags & 32) ? xml::ehRaise : xml::ehRaiseAndEat);
    const int forced = kForced[((flags >> 6) & 3) | ((flags & 8) ? 4 : 0)];
    xml::TEncodingPtr encoding;
    if (forced != 0) encoding = xml::CodePageToEncoding(forced);

    try {
        reader.InitBuffer(data, size, encoding.get());
        xml::PXMLReaderToken token = nullptr;
        std::size_t tokens = 0;
        while (reader.ReadNextToken(token)) {
            if (token == nullptr) std::abort();
            ++tokens;
            // Every call must consume input or close an element; more tokens than characters
            // and owed closes would mean a loop that does not advance.
            if (tokens > 2 * size + 16) std::abort();
        }
    } catch (const xml::EOTextReaderException&) {
    }

    xml::TXMLReaderSettings dtd;
    dtd.SetStrictXML((flags & 1) == 0);
    try {
        dtd.LoadFromBuffer(data, size, &os::TEncoding::UTF8());
    } catch (const xml::EOTextReaderException&) {
    }
    return 0;
}
