// xmldump: loads an XML file with the library and prints the canonical form of its tree (see
// xml/canonical.h), or the parse error with its code, line and column.
//
//   xmldump [options] file
//     --lenient            read leniently (StrictXML off)
//     --no-expand          keep entity references as nodes instead of expanding them
//     --linebreak=MODE     lf, cr, crlf (the default) or keep: how line breaks are normalised
//     --read-all           read on after the document element (default: stop after it)
//     --whitespace=MODE    text (default: drop white-space-only text), all, trim or autotag
//     --encoding=ALIAS     read with this encoding instead of detecting it
//     --xml                print the tree saved as XML (UTF-8) instead of the canonical form
//
// Exit status: 0 loaded, 1 parse error (printed as "error CODE line L column C: REASON"),
// 2 usage or file error.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "xml/canonical.h"
#include "xml/dom.h"
#include "xml/encoding.h"

namespace {

int Usage() {
    std::cerr << "usage: xmldump [--lenient] [--no-expand] [--linebreak=lf|cr|crlf|keep] [--read-all]\n"
                 "               [--whitespace=text|all|trim|autotag] [--encoding=ALIAS] [--xml] file\n";
    return 2;
}

bool Option(const char* arg, const char* name, std::string& value) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    value = arg + n + 1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace xml;
    IXMLDocument doc = NewXMLDocument();
    TXMLReaderSettings& settings = doc->ReaderSettings();
    bool asXML = false;
    std::string file, value;
    TEncodingPtr forced;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--lenient") == 0) {
            settings.SetStrictXML(false);
        } else if (std::strcmp(a, "--no-expand") == 0) {
            settings.SetExpandEntities(false);
        } else if (std::strcmp(a, "--read-all") == 0) {
            settings.SetBreakReading(brNone);
        } else if (std::strcmp(a, "--xml") == 0) {
            asXML = true;
        } else if (Option(a, "--linebreak", value)) {
            if (value == "lf")
                settings.SetLineBreak(lbLF);
            else if (value == "cr")
                settings.SetLineBreak(lbCR);
            else if (value == "crlf")
                settings.SetLineBreak(lbCRLF);
            else if (value == "keep")
                settings.SetLineBreak(lbDoNotProcess);
            else
                return Usage();
        } else if (Option(a, "--whitespace", value)) {
            if (value == "text")
                doc->SetWhiteSpaceHandling(wsPreserveInTextOnly);
            else if (value == "all")
                doc->SetWhiteSpaceHandling(wsPreserveAll);
            else if (value == "trim")
                doc->SetWhiteSpaceHandling(wsTrim);
            else if (value == "autotag")
                doc->SetWhiteSpaceHandling(wsAutoTag);
            else
                return Usage();
        } else if (Option(a, "--encoding", value)) {
            if (!AliasToEncoding(os::Utf8ToUtf16(value), forced)) {
                std::cerr << "xmldump: unknown encoding " << value << "\n";
                return 2;
            }
        } else if (a[0] == '-' || !file.empty()) {
            return Usage();
        } else {
            file = a;
        }
    }
    if (file.empty()) return Usage();
    try {
        if (!doc->LoadFromFile(file, forced.get())) {
            const auto& e = *doc->ParseError();
            std::cout << "error " << e.GetErrorCode() << " line " << e.Line() << " column " << e.LinePos()
                      << ": " << os::Utf16ToUtf8(e.Reason()) << "\n";
            return 1;
        }
        if (asXML)
            std::cout << doc->XML_UTF8();
        else
            std::cout << os::Utf16ToUtf8(xml::CanonicalForm(doc->Node()));
        std::cout << "\n";
    } catch (const std::exception& e) {
        std::cerr << "xmldump: " << e.what() << "\n";
        return 2;
    }
    return 0;
}
