#pragma once
// The canonical form of a document tree that tools/xmldump prints and the conformance runs compare:
// the form of the W3C suite's James Clark cases.
//
//  - elements: "<name" and the attributes sorted by name (UTF-16 code-unit order), each as
//    ' name="value"', then ">", the content and "</name>"; empty elements are written the same way;
//  - text, CDATA sections and entity references: their text, with & < > " tab LF CR written as
//    &amp; &lt; &gt; &quot; &#9; &#10; &#13;;
//  - processing instructions: "<?target data?>" (one blank between target and non-empty data);
//  - the XML declaration, the DOCTYPE and comments are left out.
// Nesting is walked without recursion.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "xml/dom.h"

namespace xml {

inline void AppendCanonicalEscaped(std::u16string& out, std::u16string_view s) {
    for (char16_t c : s) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'"': out += u"&quot;"; break;
            case 9: out += u"&#9;"; break;
            case 10: out += u"&#10;"; break;
            case 13: out += u"&#13;"; break;
            default: out += c;
        }
    }
}

inline std::u16string CanonicalForm(TXMLNode* root) {
    std::u16string out;
    auto open = [&](TXMLNode* n) -> bool {
        switch (n->NodeType()) {
            case ntDocument: return n->HasChildNodes();
            case ntElement: {
                out += u"<" + n->NodeName();
                std::vector<std::pair<std::u16string, std::u16string>> attrs;
                for (TXMLNode* a = n->FirstAttribute(); a != nullptr; a = a->NextSibling())
                    attrs.emplace_back(a->NodeName(), a->NodeValue());
                std::sort(attrs.begin(), attrs.end());
                for (const auto& [name, value] : attrs) {
                    out += u" " + name + u"=\"";
                    AppendCanonicalEscaped(out, value);
                    out += u"\"";
                }
                out += u">";
                if (n->HasChildNodes()) return true;
                out += u"</" + n->NodeName() + u">";
                return false;
            }
            case ntText:
            case ntCData:
            case ntEntityReference: AppendCanonicalEscaped(out, n->NodeValue()); return false;
            case ntProcessingInstruction:
                out += u"<?" + n->NodeName();
                if (!n->NodeValue().empty()) out += u' ' + n->NodeValue();
                out += u"?>";
                return false;
            default: return false;
        }
    };
    TXMLNode* cur = root;
    for (;;) {
        if (open(cur)) {
            cur = cur->FirstChild();
            continue;
        }
        for (;;) {
            if (cur == root) return out;
            if (cur->NextSibling() != nullptr) {
                cur = cur->NextSibling();
                break;
            }
            cur = cur->ParentNode();
            if (cur->NodeType() == ntElement) out += u"</" + cur->NodeName() + u">";
        }
    }
}

}  // namespace xml
