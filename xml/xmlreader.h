#pragma once
// A pull tokenizer: each ReadNextToken yields the next token of an XML document. It keeps the
// stack of open elements, normalises line breaks, expands references, switches to the encoding
// named in the XML declaration and checks well-formedness strictly or reads leniently.
//
// Token records are reused: names and values are collected in a buffer that is swapped into the
// record, so a consumer (the DOM) can intern them straight from the record without another copy.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/encoding.h"
#include "xml/readersettings.h"
#include "xml/textreader.h"

namespace xml {

enum TXMLReaderTokenType {
    rtDocumentStart,
    rtOpenXMLDeclaration,
    rtXMLDeclarationAttribute,
    rtFinishXMLDeclarationClose,
    rtOpenElement,
    rtAttribute,
    rtFinishOpenElement,
    rtFinishOpenElementClose,
    rtCloseElement,
    rtText,
    rtEntityReference,
    rtCData,
    rtComment,
    rtProcessingInstruction,
    rtDocType
};

struct TXMLReaderToken {
    std::u16string TokenName;
    std::u16string TokenValue;
    TXMLReaderTokenType TokenType = rtDocumentStart;
};
using PXMLReaderToken = TXMLReaderToken*;

// Records past Count are spares that are reused, so reading allocates only while nesting grows.
class TXMLReaderTokenList {
public:
    void Clear() { fCount = 0; }
    void DeleteLast() {
        if (fCount > 0) --fCount;
    }
    PXMLReaderToken GetToken(int index) const {
        return fReaderTokens.at(static_cast<std::size_t>(index)).get();
    }
    int IndexOf(PXMLReaderToken token) const;
    PXMLReaderToken ReserveToken();
    void CommitToken() { ++fCount; }
    int Count() const { return fCount; }

private:
    std::vector<std::unique_ptr<TXMLReaderToken>> fReaderTokens;
    int fCount = 0;
};

class TXMLReader {
public:
    TXMLReader();
    TXMLReader(TStream& stream, const TEncoding* forceEncoding = nullptr);
    ~TXMLReader();
    TXMLReader(const TXMLReader&) = delete;
    TXMLReader& operator=(const TXMLReader&) = delete;

    // Without a force encoding the byte-order mark decides, else UTF-8 until the declaration
    // names another encoding.
    void InitFile(const std::string& fileName, const TEncoding* forceEncoding = nullptr);
    void InitStream(TStream& stream, const TEncoding* forceEncoding = nullptr);
    void InitBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* forceEncoding = nullptr);
    void InitBuffer(const void* bytes, std::size_t count, const TEncoding* forceEncoding = nullptr);
    void InitXML(const std::u16string& xml);
    void InitXML_UTF8(const std::string& xml);

    // The next token, valid until the next call; False at the end of the input, after the
    // document element (by the settings) or on a parse error.
    bool ReadNextToken(PXMLReaderToken& token);
    void ReleaseDocument() { fReader->ReleaseDocument(); }
    // Stops reading with an error of structure whose reason is the pattern filled with the bound
    // (unless an error was met first): for a consumer that keeps a count of its own, such as the
    // document's nodes. With error handling ehRaise the error is raised from here.
    void RefuseAtBound(std::u16string_view pattern, std::int64_t bound);
    void ResetDocumentElement() { fDocumentElementFound = false; }
    void SetAttributeTokens(TXMLReaderTokenList* list);

    TXMLReaderSettings& ReaderSettings() { return *fReaderSettings; }
    const std::u16string& URL() const { return fReader->URL(); }
    void SetURL(std::u16string url) { fReader->SetURL(std::move(url)); }
    const TEncoding* Encoding() const { return fReader->Encoding(); }
    void SetEncoding(TEncodingPtr encoding);
    bool ForceEncoding() const { return fForceEncoding; }
    void SetForceEncoding(bool value) { fForceEncoding = value; }
    std::int64_t ApproxStreamPosition() const { return fReader->ApproxStreamPosition(); }
    std::int64_t StreamSize() const { return fReader->StreamSize(); }
    std::int64_t FilePosition() const { return fReader->FilePosition(); }
    std::int64_t LinePosition() const { return fReader->LinePosition(); }
    std::int64_t Line() const { return fReader->Line(); }
    const IOTextParseError& ParseError() const { return fReader->ParseError(); }

    int NodePathCount() const { return fOpenElementTokens.Count(); }
    const std::u16string& GetNodePath(int index) const {
        return fOpenElementTokens.GetToken(index)->TokenName;
    }
    void NodePathAssignTo(std::vector<std::u16string>& list) const;
    std::u16string NodePathAsString() const;
    bool NodePathMatch(const std::vector<std::u16string>& path) const;
    bool NodePathMatch(std::u16string_view path) const;
    bool RefIsChildOfNodePath(const std::vector<std::u16string>& path) const;
    bool RefIsParentOfNodePath(const std::vector<std::u16string>& path) const;

private:
    bool InElementHeader() const { return fLastTokenType == rtOpenElement || fLastTokenType == rtAttribute; }
    bool InDeclarationHeader() const {
        return fLastTokenType == rtOpenXMLDeclaration || fLastTokenType == rtXMLDeclarationAttribute;
    }
    bool Strict() const { return fReaderSettings->StrictXML(); }
    // A token may take at most the settings' maximum of characters: past it reading stops as at
    // the end of the input, with the error stored. The character that ends a token of exactly the
    // maximum is read too, since it belongs to the next token.
    bool Read(char16_t& c) {
        if (fReader->FilePosition() > fTokenEnd) return TokenTooLong();
        return fReader->ReadNextChar(c);
    }
    bool TokenTooLong();
    // False, with the error stored, when one more element may not open or one more attribute may
    // not be read in the current header.
    bool MayOpenElement();
    bool MayReadAttribute();
    void PushBack() { fReader->UndoRead(); }
    // The first error of a document is the one reported: a token cut at the size bound must not
    // be reported again as, say, an unclosed element.
    void Error(std::u16string_view pattern, std::initializer_list<std::u16string_view> args) {
        if (!fReader->ParseError()) fReader->RaiseExceptionFmt<TXMLParseErrorInvalidCharacter>(pattern, args);
    }
    void StructureError(std::u16string_view pattern, std::initializer_list<std::u16string_view> args) {
        if (!fReader->ParseError()) fReader->RaiseExceptionFmt<TXMLParseErrorInvalidStructure>(pattern, args);
    }
    void StartDocument(const TEncoding* forceEncoding);
    void EndOfInput();
    void ReadHeaderEnd();
    void ReadHeaderClose();
    void ReadText(bool clearBuffer);
    // The buffer becomes the current token's value, under the type and without a name; the buffer
    // is left empty.
    void EmitBufferAsToken(TXMLReaderTokenType type);
    void ExpandEntity();
    void ReadEntityReference();
    void ReadAttribute();
    void SwitchEncodingFromDeclaration(std::u16string_view alias);
    void ReadMarkup();
    void ReadCloseElement();
    void LenientMarkupAsText(std::u16string_view opening, bool more, char16_t c);
    void RemoveLastOpenElement(bool checkName);
    void ReadProcessingInstruction();
    void ReadSpecialSection(TXMLReaderTokenType type, std::u16string_view opening, bool internalSubset,
                            bool whiteSpaceRequired, std::u16string_view closing);
    void ReadInternalDTD();

    std::unique_ptr<TXMLReaderSettings> fReaderSettings;
    TXMLReaderTokenList* fAttributeTokens = nullptr;
    TXMLReaderTokenList fOpenElementTokens;
    std::unique_ptr<TOTextReader> fReader;
    bool fAllowSetEncodingFromFile = false;
    TXMLReaderTokenType fLastTokenType = rtDocumentStart;
    bool fDocumentElementFound = false;
    bool fForceEncoding = false;
    int fElementsToClose = 0;
    std::int64_t fHeaderAttributes = 0;  // attributes read in the current element or declaration header
    bool fReadAgain = false;
    std::int64_t fTokenEnd =
        std::numeric_limits<std::int64_t>::max();  // the character position the current token may not reach
    PXMLReaderToken fReaderToken = nullptr;
    std::u16string fMainBuffer;
    std::u16string fEntityName, fEntityValue, fEntityRaw;
};

}  // namespace xml
