#pragma once
// The switches that govern reading XML, the entity list (the five predefined entities and those a
// DTD declares), the DTD loader, the routines the tokenizer and the DTD loader share (line breaks,
// character and entity references) and the XML parse-error classes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/hashedstrings.h"
#include "xml/textreader.h"
#include "xml/xmlutils.h"

namespace xml {

class EXMLReaderInvalidCharacter : public EOTextReaderException {
public:
    using EOTextReaderException::EOTextReaderException;
    static int GetErrorCode() { return 5; }
    int ErrorCode() const override { return GetErrorCode(); }
};

class EXMLReaderInvalidStructure : public EOTextReaderException {
public:
    using EOTextReaderException::EOTextReaderException;
    static int GetErrorCode() { return 3; }
    int ErrorCode() const override { return GetErrorCode(); }
};

using TXMLParseErrorInvalidCharacter = TOTextParseErrorOf<EXMLReaderInvalidCharacter>;
using TXMLParseErrorInvalidStructure = TOTextParseErrorOf<EXMLReaderInvalidStructure>;

// The texts of the reading side's parse errors; %s is filled as each raiser says.
namespace msg {
inline constexpr std::u16string_view InvalidCharInText = u"The character \"%s\" cannot occur in text.";
inline constexpr std::u16string_view InvalidCharInAttribute =
    u"The character \"%s\" cannot occur in attribute.";
inline constexpr std::u16string_view InvalidStringInText = u"The string \"%s\" cannot occur in text.";
inline constexpr std::u16string_view InvalidCharInElementHeader =
    u"The character \"%s\" cannot occur in element header.";
inline constexpr std::u16string_view InvalidAttributeStart =
    u"An attribute cannot start with the character \"%s\".";
inline constexpr std::u16string_view EqualSignMustFollow = u"Equal sign must follow the attribute \"%s\".";
inline constexpr std::u16string_view AttributeValueQuotes =
    u"\"%s\" attribute value must be enclosed in quotes.";
inline constexpr std::u16string_view EntityValueQuotes = u"\"%s\" entity value must be enclosed in quotes.";
inline constexpr std::u16string_view InvalidElementName = u"\"%s\" is not a valid element name.";
inline constexpr std::u16string_view InvalidEntity = u"\"%s\" is not a valid entity.";
inline constexpr std::u16string_view TooManyElementsClosed = u"Too many elements closed.";
inline constexpr std::u16string_view WrongElementClosed =
    u"Trying to close wrong element. Close=\"%s\", open element=\"%s\".";
inline constexpr std::u16string_view UnclosedElements = u"There are unclosed elements in the document end.";
// Our own limits and checks.
inline constexpr std::u16string_view EntityTooLarge = u"The entity \"%s\" expands beyond the allowed size.";
inline constexpr std::u16string_view TokenTooLong =
    u"A name, attribute value, text or other markup is longer than %s characters, the most that can "
    u"be read.";
inline constexpr std::u16string_view NestedTooDeep =
    u"Elements are nested more than %s deep, the most that can be read.";
inline constexpr std::u16string_view TooManyAttributes =
    u"An element holds more than %s attributes, the most that can be read.";
inline constexpr std::u16string_view TooManyNodes =
    u"The document holds more than %s nodes (elements, attributes, texts and other markup), the most "
    u"that can be read.";
inline constexpr std::u16string_view EncodingCannotApply =
    u"The encoding \"%s\" declared in the document cannot be applied to its text.";
}  // namespace msg

// An entity's value, and all expansions of one load together, are capped so that a small
// document cannot demand unbounded memory.
inline constexpr std::size_t kMaxEntityValueLength = std::size_t{1} << 20;
inline constexpr std::size_t kMaxTotalEntityExpansion = std::size_t{1} << 24;
// One token (a name, an attribute value, a run of text, a comment ...) is capped likewise, so that
// reading never holds more than a bounded piece of the input at a time: 16 Mi characters take
// 32 MB, far above any value our documents hold.
inline constexpr std::int64_t kDefaultMaxTokenLength = std::int64_t{1} << 24;
// The open elements and the attributes of one element header are bounded too, since each takes a
// record however short the markup: simulation files and workbook parts nest under 20 deep and
// carry a handful of attributes an element.
inline constexpr std::int64_t kDefaultMaxDepth = 4096;
inline constexpr std::int64_t kDefaultMaxAttributes = 65536;
// The nodes one document may hold (a node takes about 120 bytes with its strings' share): the
// largest simulation files hold a few thousand, and 4 Mi nodes keep a load within some hundreds
// of megabytes. The tokenizer does not count nodes; the document's loader does.
inline constexpr std::int64_t kDefaultMaxNodeCount = std::int64_t{1} << 22;

class TXMLReaderEntityList {
public:
    TXMLReaderEntityList() { Clear(); }
    void Clear();
    void AddOrReplace(std::u16string_view name, std::u16string_view text) { fList.Add(name, text); }
    bool Find(std::u16string_view name, std::u16string& text) { return fList.TryGetValue(name, text); }
    int IndexOf(std::u16string_view name) { return fList.IndexOf(name); }
    int Count() const { return fList.Count(); }
    const std::u16string& GetName(int index) const { return fList.GetKey(index); }
    const std::u16string& GetValue(int index) const { return fList.GetValue(index); }
    void SetValue(int index, std::u16string_view text) { fList.SetValue(index, text); }
    std::pair<std::u16string, std::u16string> GetItem(int index) const { return fList.GetPair(index); }
    void AssignTo(TXMLReaderEntityList& dest) const { fList.AssignTo(dest.fList); }

private:
    TOHashedStringDictionary fList;
};

class TXMLReaderSettings {
public:
    TXMLReaderSettings() = default;
    TXMLReaderSettings(const TXMLReaderSettings&) = delete;
    TXMLReaderSettings& operator=(const TXMLReaderSettings&) = delete;
    void AssignTo(TXMLReaderSettings& dest) const;

    TXMLBreakReading BreakReading() const { return fBreakReading; }
    void SetBreakReading(TXMLBreakReading v) { fBreakReading = v; }
    TXMLLineBreak LineBreak() const { return fLineBreak; }
    void SetLineBreak(TXMLLineBreak v) { fLineBreak = v; }
    bool StrictXML() const { return fStrictXML; }
    void SetStrictXML(bool v) { fStrictXML = v; }
    TXMLReaderEntityList& EntityList() { return fEntityList; }
    const TXMLReaderEntityList& EntityList() const { return fEntityList; }
    bool RecognizeXMLDeclaration() const { return fRecognizeXMLDeclaration; }
    void SetRecognizeXMLDeclaration(bool v) { fRecognizeXMLDeclaration = v; }
    bool ExpandEntities() const { return fExpandEntities; }
    void SetExpandEntities(bool v) { fExpandEntities = v; }
    TOTextReaderErrorHandling ErrorHandling() const { return fErrorHandling; }
    void SetErrorHandling(TOTextReaderErrorHandling v) { fErrorHandling = v; }
    // The most characters one token may take (at least 1).
    std::int64_t MaxTokenLength() const { return fMaxTokenLength; }
    void SetMaxTokenLength(std::int64_t v) { fMaxTokenLength = v < 1 ? 1 : v; }
    // The most elements open at once (at least 1).
    std::int64_t MaxDepth() const { return fMaxDepth; }
    void SetMaxDepth(std::int64_t v) { fMaxDepth = v < 1 ? 1 : v; }
    // The most attributes of one element or declaration (at least 1).
    std::int64_t MaxAttributes() const { return fMaxAttributes; }
    void SetMaxAttributes(std::int64_t v) { fMaxAttributes = v < 1 ? 1 : v; }
    // The most nodes a document loaded with these settings may hold (at least 1).
    std::int64_t MaxNodeCount() const { return fMaxNodeCount; }
    void SetMaxNodeCount(std::int64_t v) { fMaxNodeCount = v < 1 ? 1 : v; }
    // A flag that, once set (by another thread or a signal handler), ends a read under these
    // settings with EReadCancelled within a block of its input; nullptr (the default) for none. Taken
    // as reading starts; the flag must outlive the reading.
    const std::atomic<bool>* CancelRequest() const { return fCancelRequest; }
    void SetCancelRequest(const std::atomic<bool>* request) { fCancelRequest = request; }
    // Run before each look at the request (with or without one): see CheckReadCancel. Empty (the
    // default) for none; what it captures must outlive the reading.
    const std::function<void()>& CancelPoll() const { return fCancelPoll; }
    void SetCancelPoll(std::function<void()> poll) { fCancelPoll = std::move(poll); }

    bool LoadDTDFromStream(TStream& stream, const TEncoding* defaultEncoding);
    bool LoadDTDFromFile(const std::string& fileName, const TEncoding* defaultEncoding);
    bool LoadDTDFromString(const std::u16string& text);
    bool LoadDTDFromString_UTF8(const std::string& text);
    bool LoadFromBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* defaultEncoding);
    bool LoadFromBuffer(const void* bytes, std::size_t count, const TEncoding* defaultEncoding);
    // Reads DTD text, declaring its general entities; for an internal subset it stops on the ']'
    // that closes it.
    void LoadDTD(TOTextReader& reader, bool internalSubset);

    // Accounts for an expansion of the given length; False once a load's expansions exceed the cap.
    bool ChargeExpansion(std::size_t length);
    void ResetExpansion() { fExpanded = 0; }

private:
    void ReadEntityDeclaration(TOTextReader& reader, char16_t& c);

    TXMLBreakReading fBreakReading = brAfterDocumentElement;
    TXMLLineBreak fLineBreak = lbCRLF;
    bool fStrictXML = true;
    TXMLReaderEntityList fEntityList;
    bool fRecognizeXMLDeclaration = true;
    bool fExpandEntities = true;
    TOTextReaderErrorHandling fErrorHandling = ehRaiseAndEat;
    std::int64_t fMaxTokenLength = kDefaultMaxTokenLength;
    std::int64_t fMaxDepth = kDefaultMaxDepth;
    std::int64_t fMaxAttributes = kDefaultMaxAttributes;
    std::int64_t fMaxNodeCount = kDefaultMaxNodeCount;
    const std::atomic<bool>* fCancelRequest = nullptr;
    std::function<void()> fCancelPoll;
    std::size_t fExpanded = 0;
};

// Appends the line break for c (CR or LF, just read) to the text; CR LF counts as one break.
void ProcessLineBreak(char16_t c, const TXMLReaderSettings& settings, TOTextReader& reader,
                      std::u16string& buffer);
// Parses a reference just after its '&'. On success the expansion is in value; name is the entity
// name or "#"/"#x" and the digits; raw is the text consumed, '&' included.
bool ParseEntityReference(TXMLReaderSettings& settings, TOTextReader& reader, std::u16string& value,
                          std::u16string& name, std::u16string& raw);
// A reference inside an attribute or entity value: expanded into output, or an error.
void ExpandEntityInValue(TXMLReaderSettings& settings, TOTextReader& reader, std::u16string& output);

}  // namespace xml
