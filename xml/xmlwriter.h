/*
 * Declares a forward-only writer, its settings and a handle for one open element. TXMLWriter owns
 * the text writer, its settings object and the table of supported characters. The settings come in
 * two forms, one that stores every value itself and one that hands WriteBOM to its writer, and
 * AssignTo copies between them. The element handle forwards its calls through a plain pointer, so
 * the writer must outlive it.
 */
#pragma once
// Sequential XML output through the encoding text writer: declaration, elements, attributes,
// escaped text, CDATA, comments, processing instructions, entity references and a DOCTYPE, with
// optional indentation. For a single-byte encoding, characters it cannot carry become numeric
// character references.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xml/encoding.h"
#include "xml/textwriter.h"
#include "xml/xmlutils.h"

namespace xml {

ZELTO_EXCEPTION_CLASS(EXmlWriterException, rtl::Exception);
// Raised for a name or text that StrictXML refuses.
ZELTO_EXCEPTION_CLASS(EXmlWriterInvalidString, EXmlWriterException);

// stOpenOnly leaves the start tag open for attributes, stFinish ends it with '>', and
// stFinishClose ends it with "/>" so that no closing call is due.
enum TXMLWriterElementMode { stOpenOnly, stFinish, stFinishClose };

class TCustomXMLWriterSettings {
public:
    virtual ~TCustomXMLWriterSettings() = default;
    // Copies the indent string, the six switches and WriteBOM.
    void AssignTo(TCustomXMLWriterSettings& dest) const;

    virtual bool GetWriteBOM() const = 0;
    virtual void SetWriteBOM(bool value) = 0;

    std::u16string IndentString = u"  ";
    TXMLIndentType IndentType = itNone;
    // Used by Indent and for breaks inside text. With lbDoNotProcess a LF in text stays raw, a CR
    // becomes a reference and Indent writes CR LF.
    TXMLLineBreak LineBreak = lbLF;
    // Parsers turn raw tabs and breaks in attribute values into spaces, so references are what
    // preserves them.
    bool UseTabCRLFEntitiesInAttributes = true;
    // When off, '>' is still escaped after "]]".
    bool UseGreaterThanEntity = true;
    bool EscapeQuotes = false;
    // When off, names and content are written without being checked.
    bool StrictXML = true;
};

// The settings a document keeps for saving.
class TXMLDocumentWriterSettings : public TCustomXMLWriterSettings {
public:
    bool GetWriteBOM() const override { return fWriteBOM; }
    void SetWriteBOM(bool value) override { fWriteBOM = value; }

private:
    bool fWriteBOM = true;
};

class TXMLWriter;

// The settings of one writer; WriteBOM is the writer's.
class TXMLWriterSettings : public TCustomXMLWriterSettings {
public:
    // Just binds the reference, so it can run while the owner is still being constructed.
    explicit TXMLWriterSettings(TXMLWriter& owner) : fOwner(owner) {}
    bool GetWriteBOM() const override;
    void SetWriteBOM(bool value) override;

private:
    // A reference member rules out copy assignment; AssignTo is the way to copy values.
    TXMLWriter& fOwner;
};

// Which UTF-16 code units an encoding can carry: each is encoded and decoded back once.
class TOCharTable {
public:
    explicit TOCharTable(const TEncoding& encoding);
    bool IsSupported(char16_t c) const { return fSupported[c]; }
    static std::u16string Entity(char16_t c);

private:
    // Indexed by code unit, with an entry for every char16_t value.
    std::vector<bool> fSupported;
};

class TXMLWriter;

// Writes one element at a time; finishes the start tag as soon as content follows.
class TXMLWriterElement {
public:
    void Attribute(std::u16string_view name, std::u16string_view value);
    void OpenElementR(std::u16string_view name, TXMLWriterElement& element,
                      TXMLWriterElementMode mode = stOpenOnly);
    // Indentation is off by default here because it would add white space to the element's text.
    void Text(std::u16string_view text, bool indent = false);
    void CData(std::u16string_view text, bool indent = true);
    void Comment(std::u16string_view text);
    void ProcessingInstruction(std::u16string_view target, std::u16string_view content);
    // Has to be called explicitly: no destructor writes the end tag.
    void CloseElement(bool indent = true);

private:
    friend class TXMLWriter;
    void FinishOpenElement();
    // Not owned; null before opening, after CloseElement and after stFinishClose.
    TXMLWriter* fOwner = nullptr;
    std::u16string fElementName;
    bool fOpenElementFinished = false;
};

class TXMLWriter {
public:
    TXMLWriter();
    explicit TXMLWriter(TStream& stream);
    ~TXMLWriter();
    // A copy's settings would still refer to the original writer.
    TXMLWriter(const TXMLWriter&) = delete;
    TXMLWriter& operator=(const TXMLWriter&) = delete;

    void InitFile(const std::string& fileName);
    void InitStream(TStream& stream);
    void ReleaseDocument() { fWriter.ReleaseDocument(); }

    const TEncoding* Encoding() const { return fWriter.Encoding(); }
    void SetEncoding(const TEncoding* encoding);
    bool OwnsEncoding() const { return fWriter.OwnsEncoding(); }
    bool WriteBOM() const { return fWriter.WriteBOM(); }
    void SetWriteBOM(bool value) { fWriter.SetWriteBOM(value); }
    int DefaultIndentLevel() const { return fDefaultIndentLevel; }
    void SetDefaultIndentLevel(int level);
    TXMLWriterSettings& WriterSettings() { return fWriterSettings; }

    void XMLDeclaration(bool writeEncoding, std::u16string_view version, std::u16string_view standAlone);
    void OpenXMLDeclaration();
    void FinishOpenXMLDeclaration();
    void OpenElement(std::u16string_view name, TXMLWriterElementMode mode = stOpenOnly);
    void OpenElementR(std::u16string_view name, TXMLWriterElement& element,
                      TXMLWriterElementMode mode = stOpenOnly);
    void FinishOpenElement();
    void FinishOpenElementClose();
    void CloseElement(std::u16string_view name, bool indent = true);
    void Attribute(std::u16string_view name, std::u16string_view value);
    void Text(std::u16string_view text, bool indent = false);
    void CData(std::u16string_view text, bool indent = true);
    void Comment(std::u16string_view text);
    void ProcessingInstruction(std::u16string_view target, std::u16string_view content);
    void EntityReference(std::u16string_view name);
    void DocType(std::u16string_view rawText);
    void RawText(std::u16string_view text);
    void RawChar(char16_t c);

private:
    void Indent();
    void WriteEscaped(std::u16string_view text, bool attributeMode);
    void WriteLineBreak(bool attributeMode);
    void WriteSafeChar(char16_t c);
    bool CharSupported(char16_t c);
    void CheckName(std::u16string_view name, std::u16string_view what);

    TOTextWriter fWriter;
    TXMLWriterSettings fWriterSettings;
    int fDefaultIndentLevel = 0;
    // True once anything has been written since the last InitFile or InitStream.
    bool fWritten = false;
    int fIndentLevel = 0;
    bool fUseSafeEntities = false;
    // Null until CharSupported first needs it, and again after SetEncoding.
    std::unique_ptr<TOCharTable> fCharTable;
};

}  // namespace xml
