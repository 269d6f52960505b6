// Fuzz target of the whole document load path: bytes through the reader into the document
// model, then the walks a program makes over the result (text, lookups, XPath, saving). The
// first byte chooses the settings (small bounds of depth, attributes and nodes among them); the
// rest is the document. Parse errors and the library's own errors are expected; crashes, hangs
// and sanitizer reports are the faults looked for.
#include <cstdint>
#include <cstdlib>

#include "xml/dom.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    ++data;
    --size;

    xml::IXMLDocument doc = xml::NewXMLDocument();
    xml::TXMLReaderSettings& settings = doc->ReaderSettings();
    settings.SetStrictXML((flags & 1) == 0);
    settings.SetExpandEntities((flags & 2) == 0);
    settings.SetBreakReading((flags & 4) ? xml::brNone : xml::brAfterDocumentElement);
    doc->SetWhiteSpaceHandling(static_cast<xml::TXMLWhiteSpaceHandling>((flags >> 3) & 3));
    if (flags & 128) {
        // Bounds small enough for short inputs to reach them.
        settings.SetMaxDepth(8);
        settings.SetMaxAttributes(4);
        settings.SetMaxNodeCount(64);
    }
    static const int kForced[] = {0, 65001, 1200, 1252};
    xml::TEncodingPtr encoding;
    if (const int cp = kForced[(flags >> 5) & 3]; cp != 0) encoding = xml::CodePageToEncoding(cp);

    bool loaded = false;
    try {
        loaded = doc->LoadFromBuffer(data, size, encoding.get());
    } catch (const xml::EOTextReaderException&) {
    } catch (const xml::EXMLDOMException&) {
    }
    if (!loaded) {
        // A failed load leaves no nodes.
        if (doc->DocumentElement() != nullptr || doc->AbsoluteNodeCount() != 0) std::abort();
        return 0;
    }
    if (xml::TXMLNode* root = doc->DocumentElement()) {
        (void)root->Text();
        for (xml::TXMLNode* c = root->FirstChild(); c != nullptr; c = c->NextSibling())
            if (root->ChildNodes()->FindNode(c->NodeName()) == nullptr && !c->NodeName().empty())
                std::abort();
        (void)root->GetAttribute(u"a");
        try {
            (void)root->SelectNodes(u"//*[1]");
            (void)root->SelectNodes(u"*/..|@*");
        } catch (const xml::EXmlXPathException&) {
        }
        root->CloneNode(true)->DeleteSelf();
    }
    try {
        std::vector<std::uint8_t> saved;
        doc->SaveToBuffer(saved);
        (void)doc->XML(xml::itIndent);
    } catch (const xml::EXmlWriterException&) {
    } catch (const xml::EXMLDOMException&) {
    }
    doc->Node()->Normalize();
    doc->Clear();
    if (doc->AbsoluteNodeCount() != 0) std::abort();
    return 0;
}
