/*
 * Turns calls for single pieces of markup into text for the encoding text writer. The methods
 * check their input when StrictXML is set, write a line break and indent where asked, and send the
 * result through RawText or RawChar, which also set fWritten. That flag holds back the line break
 * before the first output and locks the default indent level. fIndentLevel rises when an element
 * opens and falls when it closes, so those calls must be paired. TXMLWriterElement wraps the
 * writer for one element and finishes its start tag before content goes in.
 */
#include "xml/xmlwriter.h"

#include <string>

namespace xml {

namespace {

std::string Quoted(std::u16string_view text, const char* words) {
    return "\"" + os::Utf16ToUtf8(text) + "\"" + words;
}

bool IsValidName(std::u16string_view name) {
    if (name.empty() || !IsXMLNameStartChar(name[0])) return false;
    for (std::size_t i = 1; i < name.size(); ++i)
        if (!IsXMLNameChar(name[i])) return false;
    return true;
}

// A name of two or more units starting with '#' is judged as a character reference: "#65" and
// "#x1F" pass, "#x" without digits and "#X41" fail. A lone "#" falls through to IsValidName.
bool IsValidEntityName(std::u16string_view name) {
    if (name.size() >= 2 && name[0] == u'#') {
        if (name[1] == u'x') {
            if (name.size() == 2) return false;
            for (std::size_t i = 2; i < name.size(); ++i)
                if (!IsHexDigitChar(name[i])) return false;
            return true;
        }
        for (std::size_t i = 1; i < name.size(); ++i)
            if (!IsDecimalDigitChar(name[i])) return false;
        return true;
    }
    return IsValidName(name);
}

// A null encoding and the listed code pages answer false; every other page counts as single-byte.
// A new multi-byte page has to be added here, or SetEncoding would turn on fUseSafeEntities for
// it.
bool IsSingleByte(const TEncoding* e) {
    if (e == nullptr) return false;
    switch (e->CodePage()) {
        case 1200:
        case 1201:
        case 65000:
        case 65001:
        case 932:
        case 936:
        case 949:
        case 950:
        case 20932:
        case 51932:
        case 51949:
        case 54936:
        case 12000:
        case 12001: return false;
        default: return true;
    }
}

}  // namespace

void TCustomXMLWriterSettings::AssignTo(TCustomXMLWriterSettings& dest) const {
    if (&dest == this) return;
    dest.IndentString = IndentString;
    dest.IndentType = IndentType;
    dest.LineBreak = LineBreak;
    dest.UseTabCRLFEntitiesInAttributes = UseTabCRLFEntitiesInAttributes;
    dest.UseGreaterThanEntity = UseGreaterThanEntity;
    dest.EscapeQuotes = EscapeQuotes;
    dest.StrictXML = StrictXML;
    // The base class has no field for this value, so it travels through the virtual accessors; a
    // TXMLWriterSettings passes it to or from its writer.
    dest.SetWriteBOM(GetWriteBOM());
}

bool TXMLWriterSettings::GetWriteBOM() const {
    return fOwner.WriteBOM();
}
void TXMLWriterSettings::SetWriteBOM(bool value) {
    fOwner.SetWriteBOM(value);
}

TOCharTable::TOCharTable(const TEncoding& encoding) : fSupported(65536, false) {
    // Whole runs are converted at once; a unit the page lacks comes back as a different one.
    std::u16string all(0x10000, u'\0');
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char16_t>(i);
    for (std::size_t c = 0; c < 0x10000; ++c) {
        // Surrogates never survive a round trip alone.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // The view covers one unit, so a full table takes 63,488 round trips: 65,536 units less
        // 2,048 surrogates. CharSupported puts that off until it is needed.
        const std::u16string_view one(&all[c], 1);
        // If an encoding puts '?' in place of a character it lacks, the decoded text differs and
        // the entry stays false, while '?' itself compares equal.
        fSupported[c] = encoding.GetString(encoding.GetBytes(one)) == one;
    }
}

std::u16string TOCharTable::Entity(char16_t c) {
    return u"&#" + os::Utf8ToUtf16(std::to_string(static_cast<unsigned>(c))) + u";";
}

TXMLWriter::TXMLWriter() : fWriter(8192), fWriterSettings(*this) {
    // Goes through SetEncoding, not straight to fWriter, so that fUseSafeEntities is worked out
    // for the starting encoding too.
    SetEncoding(&TEncoding::UTF8());
    fWriter.SetWriteBOM(true);
}

TXMLWriter::TXMLWriter(TStream& stream) : TXMLWriter() {
    InitStream(stream);
}

TXMLWriter::~TXMLWriter() = default;

void TXMLWriter::InitFile(const std::string& fileName) {
    fWriter.InitFile(fileName, nullptr, fWriter.WriteBOM());
    // With the flag cleared, the first Indent of the new document writes no line break; the level
    // drops whatever an unfinished document left behind.
    fWritten = false;
    fIndentLevel = fDefaultIndentLevel;
}

void TXMLWriter::InitStream(TStream& stream) {
    fWriter.InitStream(stream, nullptr, fWriter.WriteBOM());
    fWritten = false;
    fIndentLevel = fDefaultIndentLevel;
}

void TXMLWriter::SetEncoding(const TEncoding* encoding) {
    fWriter.SetEncoding(encoding);
    // The table describes the previous encoding; if it were kept, CharSupported would answer for
    // the wrong page.
    fCharTable.reset();
    fUseSafeEntities = IsSingleByte(fWriter.Encoding());
}

void TXMLWriter::SetDefaultIndentLevel(int level) {
    if (fWritten)
        throw EXmlWriterException(
            "You can't set the IndentLevel after something has been already written to the document.");
    fDefaultIndentLevel = level;
    fIndentLevel = level;
}

void TXMLWriter::RawText(std::u16string_view text) {
    fWriter.WriteString(text);
    fWritten = true;
}

void TXMLWriter::RawChar(char16_t c) {
    fWriter.WriteChar(c);
    fWritten = true;
}

// itFlat writes just the line break, while itIndent adds IndentString once per level, so level 2
// with two spaces gives four. lbDoNotProcess has no text of its own, hence the fixed CR LF.
void TXMLWriter::Indent() {
    const auto& s = fWriterSettings;
    if ((s.IndentType == itFlat || s.IndentType == itIndent) && fWritten) {
        RawText(s.LineBreak == lbDoNotProcess ? std::u16string_view(u"\r\n") : XMLLineBreakText(s.LineBreak));
        if (s.IndentType == itIndent)
            for (int i = 0; i < fIndentLevel; ++i) RawText(s.IndentString);
    }
}

void TXMLWriter::CheckName(std::u16string_view name, std::u16string_view what) {
    if (fWriterSettings.StrictXML && !IsValidName(name))
        throw EXmlWriterInvalidString("\"" + os::Utf16ToUtf8(name) + "\"" + os::Utf16ToUtf8(what));
}

bool TXMLWriter::CharSupported(char16_t c) {
    if (!fUseSafeEntities || c < 0x80) return true;
    if (!fCharTable) fCharTable = std::make_unique<TOCharTable>(*fWriter.Encoding());
    return fCharTable->IsSupported(c);
}

void TXMLWriter::WriteSafeChar(char16_t c) {
    if (CharSupported(c))
        RawChar(c);
    else
        RawText(TOCharTable::Entity(c));
}

// Must not be reached with lbDoNotProcess, which has no break text; WriteEscaped handles that
// setting before it calls.
void TXMLWriter::WriteLineBreak(bool attributeMode) {
    const auto& s = fWriterSettings;
    if (attributeMode && s.UseTabCRLFEntitiesInAttributes)
        RawText(LineBreakAsEntity(s.LineBreak));
    else
        RawText(XMLLineBreakText(s.LineBreak));
}

// Picks the output for each unit in turn. Unless the setting is lbDoNotProcess, CR, LF and CR LF
// all become the configured break: with lbLF, CR LF writes one LF at the CR and skips the LF after
// it, while LF LF writes two.
void TXMLWriter::WriteEscaped(std::u16string_view text, bool attributeMode) {
    const auto& s = fWriterSettings;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsInvalidTextChar(c)) {
            if (s.StrictXML) throw EXmlWriterInvalidString(Quoted(text, " is not a valid text."));
            RawChar(c);
            continue;
        }
        switch (c) {
            case u'\t':
                if (attributeMode && s.UseTabCRLFEntitiesInAttributes)
                    RawText(u"&#9;");
                else
                    RawChar(c);
                break;
            case u'\n':
                if (s.LineBreak == lbDoNotProcess) {
                    if (attributeMode && s.UseTabCRLFEntitiesInAttributes)
                        RawText(u"&#xA;");
                    else
                        RawChar(c);
                } else if (!(i > 0 && text[i - 1] == u'\r')) {
                    WriteLineBreak(attributeMode);
                }
                break;
            case u'\r':
                // A parser turns a raw CR into LF on reading, so with breaks left alone the CR
                // survives only as a reference.
                if (s.LineBreak == lbDoNotProcess)
                    RawText(u"&#xD;");
                else
                    WriteLineBreak(attributeMode);
                break;
            case u'\'':
                if (s.EscapeQuotes)
                    RawText(u"&apos;");
                else
                    RawChar(c);
                break;
            case u'"':
                // Attribute wraps the value in double quotes, so a raw one would end it early,
                // whatever EscapeQuotes says.
                if (attributeMode || s.EscapeQuotes)
                    RawText(u"&quot;");
                else
                    RawChar(c);
                break;
            case u'&': RawText(u"&amp;"); break;
            case u'<': RawText(u"&lt;"); break;
            case u'>':
                // "]]>" may never appear in text, whatever the settings say.
                if (s.UseGreaterThanEntity || (i >= 2 && text[i - 1] == u']' && text[i - 2] == u']'))
                    RawText(u"&gt;");
                else
                    RawChar(c);
                break;
            default: WriteSafeChar(c);
        }
    }
}

void TXMLWriter::OpenXMLDeclaration() {
    Indent();
    RawText(u"<?xml");
}

void TXMLWriter::FinishOpenXMLDeclaration() {
    RawText(u"?>");
}

void TXMLWriter::XMLDeclaration(bool writeEncoding, std::u16string_view version,
                                std::u16string_view standAlone) {
    // XML requires this order: version, encoding, standalone. An empty version or standAlone
    // leaves that attribute out.
    OpenXMLDeclaration();
    if (!version.empty()) Attribute(u"version", version);
    if (writeEncoding) Attribute(u"encoding", EncodingToAlias(fWriter.Encoding()));
    if (!standAlone.empty()) Attribute(u"standalone", standAlone);
    FinishOpenXMLDeclaration();
}

// The name is checked before any output, so a refused one leaves nothing half written. After
// stOpenOnly, attributes may follow until FinishOpenElement or FinishOpenElementClose ends the
// tag.
void TXMLWriter::OpenElement(std::u16string_view name, TXMLWriterElementMode mode) {
    CheckName(name, u" is not a valid element name.");
    Indent();
    RawChar(u'<');
    RawText(name);
    switch (mode) {
        // The level rises although '>' is still missing: FinishOpenElement leaves it as it is, and
        // FinishOpenElementClose takes it back.
        case stOpenOnly: ++fIndentLevel; break;
        case stFinish:
            RawChar(u'>');
            ++fIndentLevel;
            break;
        case stFinishClose: RawText(u"/>"); break;
    }
}

void TXMLWriter::OpenElementR(std::u16string_view name, TXMLWriterElement& element,
                              TXMLWriterElementMode mode) {
    OpenElement(name, mode);
    // After stFinishClose the element is complete, and the null owner turns later calls on it into
    // no-ops.
    element.fOwner = mode == stFinishClose ? nullptr : this;
    element.fElementName = name;
    element.fOpenElementFinished = mode == stFinish;
}

void TXMLWriter::FinishOpenElement() {
    RawChar(u'>');
}

void TXMLWriter::FinishOpenElementClose() {
    --fIndentLevel;
    RawText(u"/>");
}

void TXMLWriter::CloseElement(std::u16string_view name, bool indent) {
    // Lowered before Indent, so the end tag lines up with its start tag: opening at level 1 raises
    // the level to 2, closing returns to 1.
    --fIndentLevel;
    if (indent) Indent();
    RawText(u"</");
    RawText(name);
    RawChar(u'>');
}

void TXMLWriter::Attribute(std::u16string_view name, std::u16string_view value) {
    CheckName(name, u" is not a valid attribute name.");
    RawChar(u' ');
    RawText(name);
    RawText(u"=\"");
    WriteEscaped(value, true);
    RawChar(u'"');
}

void TXMLWriter::Text(std::u16string_view text, bool indent) {
    if (indent) Indent();
    WriteEscaped(text, false);
}

void TXMLWriter::CData(std::u16string_view text, bool indent) {
    if (fWriterSettings.StrictXML && text.find(u"]]>") != std::u16string_view::npos)
        throw EXmlWriterInvalidString(Quoted(text, " is not a valid CData text."));
    if (indent) Indent();
    RawText(u"<![CDATA[");
    if (!fUseSafeEntities) {
        RawText(text);
    } else {
        // References are not recognised inside a CDATA section, so the section is closed, the
        // reference written outside it and a new section opened. On a page without the euro sign,
        // "a€b" becomes a section with a, then "&#8364;", then a section with b.
        for (char16_t c : text) {
            if (CharSupported(c)) {
                RawChar(c);
            } else {
                RawText(u"]]>");
                RawText(TOCharTable::Entity(c));
                RawText(u"<![CDATA[");
            }
        }
    }
    RawText(u"]]>");
}

void TXMLWriter::Comment(std::u16string_view text) {
    // XML forbids "--" inside a comment, and a final '-' would run into the closing mark and form
    // the same pair.
    if (fWriterSettings.StrictXML && !text.empty() &&
        (text.find(u"--") != std::u16string_view::npos || text.back() == u'-'))
        throw EXmlWriterInvalidString(Quoted(text, " is not a valid comment text."));
    Indent();
    RawText(u"<!--");
    RawText(text);
    RawText(u"-->");
}

void TXMLWriter::ProcessingInstruction(std::u16string_view target, std::u16string_view content) {
    CheckName(target, u" is not a valid processing instruction target.");
    if (fWriterSettings.StrictXML && content.find(u"?>") != std::u16string_view::npos)
        throw EXmlWriterInvalidString(Quoted(content, " is not a valid processing instruction content."));
    Indent();
    RawText(u"<?");
    RawText(target);
    // The space only separates target from content. An empty target gets this far only without
    // StrictXML, since IsValidName rejects it.
    if (!target.empty() && !content.empty()) RawChar(u' ');
    RawText(content);
    RawText(u"?>");
}

void TXMLWriter::EntityReference(std::u16string_view name) {
    if (fWriterSettings.StrictXML && !IsValidEntityName(name))
        throw EXmlWriterInvalidString(Quoted(name, " is not a valid entity."));
    RawChar(u'&');
    RawText(name);
    RawChar(u';');
}

void TXMLWriter::DocType(std::u16string_view rawText) {
    Indent();
    RawText(u"<!DOCTYPE ");
    RawText(rawText);
    RawChar(u'>');
}

void TXMLWriterElement::FinishOpenElement() {
    // Each content method calls this first; the flag makes sure '>' is written once.
    if (fOwner != nullptr && !fOpenElementFinished) {
        fOwner->FinishOpenElement();
        fOpenElementFinished = true;
    }
}

void TXMLWriterElement::Attribute(std::u16string_view name, std::u16string_view value) {
    if (fOpenElementFinished)
        throw EXMLDOMException("You can't add an attribute " + os::Utf16ToUtf8(name) + "=\"" +
                               os::Utf16ToUtf8(value) + "\" when the element header (\"" +
                               os::Utf16ToUtf8(fElementName) + "\") has been finished.");
    if (fOwner != nullptr) fOwner->Attribute(name, value);
}

void TXMLWriterElement::OpenElementR(std::u16string_view name, TXMLWriterElement& element,
                                     TXMLWriterElementMode mode) {
    // The parent's start tag must end before the child's begins.
    FinishOpenElement();
    if (fOwner != nullptr) fOwner->OpenElementR(name, element, mode);
}

void TXMLWriterElement::Text(std::u16string_view text, bool indent) {
    FinishOpenElement();
    if (fOwner != nullptr) fOwner->Text(text, indent);
}

void TXMLWriterElement::CData(std::u16string_view text, bool indent) {
    FinishOpenElement();
    if (fOwner != nullptr) fOwner->CData(text, indent);
}

void TXMLWriterElement::Comment(std::u16string_view text) {
    FinishOpenElement();
    if (fOwner != nullptr) fOwner->Comment(text);
}

void TXMLWriterElement::ProcessingInstruction(std::u16string_view target, std::u16string_view content) {
    FinishOpenElement();
    if (fOwner != nullptr) fOwner->ProcessingInstruction(target, content);
}

void TXMLWriterElement::CloseElement(bool indent) {
    if (fOwner != nullptr) {
        // An element that got no content is still unfinished and ends with "/>", where indent
        // plays no part; otherwise a separate end tag follows.
        if (fOpenElementFinished)
            fOwner->CloseElement(fElementName, indent);
        else
            fOwner->FinishOpenElementClose();
    }
    // Without an owner a second CloseElement does nothing, so the level is lowered once per
    // element.
    fOwner = nullptr;
    fElementName.clear();
}

}  // namespace xml
