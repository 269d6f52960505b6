/*
 * Pulls XML tokens out of a text reader, one per call; strict mode reports malformed input,
 * lenient mode mostly repairs it or passes it on as text. An Init method attaches the input and
 * StartDocument resets the state. ReadNextToken then picks a specialised method by the next
 * character and by whether a header is open. That method gathers text in fMainBuffer and swaps it
 * into fReaderToken. Open elements, and an XML declaration while it is open, stand on
 * fOpenElementTokens, whose spare slot past the end also carries tokens that are not kept.
 */
#include "xml/xmlreader.h"

#include <algorithm>
#include <string>

#include "platform/os/codepages.h"

namespace xml {

namespace {

// Folds a to z and leaves other characters alone: 'd' (100) becomes 'D' (68). ReadSpecialSection
// relies on it to accept "<!doctype" as well as "<!DOCTYPE".
inline char16_t UpperAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

std::u16string BoundText(std::int64_t bound) {
    return os::Utf8ToUtf16(std::to_string(bound));
}

bool IsUtf16(const TEncoding* e) {
    return e != nullptr && (e->CodePage() == os::cpUTF16LE || e->CodePage() == os::cpUTF16BE);
}

}  // namespace

// Compares addresses, not contents, and looks only at the slots in use; a token that is merely
// reserved gives -1.
int TXMLReaderTokenList::IndexOf(PXMLReaderToken token) const {
    for (int i = 0; i < fCount; ++i)
        if (fReaderTokens[static_cast<std::size_t>(i)].get() == token) return i;
    return -1;
}

// Hands out the slot just past the used ones without counting it, so two calls in a row give the
// same token. Slots are reused, which means a reserved token may still hold old text. Growing the
// vector moves the owning pointers but not the tokens, so token pointers held elsewhere stay good.
PXMLReaderToken TXMLReaderTokenList::ReserveToken() {
    if (static_cast<std::size_t>(fCount) == fReaderTokens.size())
        fReaderTokens.push_back(std::make_unique<TXMLReaderToken>());
    return fReaderTokens[static_cast<std::size_t>(fCount)].get();
}

TXMLReader::TXMLReader()
    : fReaderSettings(std::make_unique<TXMLReaderSettings>()),
      fReader(std::make_unique<TOTextReader>(16384)) {
    fReaderToken = fOpenElementTokens.ReserveToken();
    fMainBuffer.reserve(512);
}

TXMLReader::TXMLReader(TStream& stream, const TEncoding* forceEncoding) : TXMLReader() {
    InitStream(stream, forceEncoding);
}

TXMLReader::~TXMLReader() = default;

void TXMLReader::InitFile(const std::string& fileName, const TEncoding* forceEncoding) {
    // UTF-8 is merely the default for the reader; a forced encoding is applied afterwards by
    // StartDocument.
    fReader->InitFile(fileName, &TEncoding::UTF8());
    StartDocument(forceEncoding);
}

void TXMLReader::InitStream(TStream& stream, const TEncoding* forceEncoding) {
    fReader->InitStream(stream, &TEncoding::UTF8());
    StartDocument(forceEncoding);
}

void TXMLReader::InitBuffer(const std::vector<std::uint8_t>& bytes, const TEncoding* forceEncoding) {
    InitBuffer(bytes.data(), bytes.size(), forceEncoding);
}

void TXMLReader::InitBuffer(const void* bytes, std::size_t count, const TEncoding* forceEncoding) {
    fReader->InitBuffer(bytes, count, &TEncoding::UTF8());
    StartDocument(forceEncoding);
}

void TXMLReader::InitXML(const std::u16string& xml) {
    fReader->InitString(xml);
    // The text is already UTF-16, so its encoding is forced; an encoding named in the text's own
    // declaration then has no effect.
    StartDocument(NativeTextEncoding());
}

void TXMLReader::InitXML_UTF8(const std::string& xml) {
    fReader->InitString_UTF8(xml);
    StartDocument(&TEncoding::UTF8());
}

void TXMLReader::SetEncoding(TEncodingPtr encoding) {
    fReader->SetEncoding(std::move(encoding));
    // Makes ReadAttribute ignore the encoding attribute of the XML declaration.
    fForceEncoding = true;
}

void TXMLReader::SetAttributeTokens(TXMLReaderTokenList* list) {
    fAttributeTokens = list;
    // fReaderToken may still point into the previous attribute list, so it is moved back to the
    // spare slot of the open elements.
    fReaderToken = fOpenElementTokens.ReserveToken();
}

void TXMLReader::StartDocument(const TEncoding* forceEncoding) {
    // A byte-order mark outranks the declaration: when one was found, the encoding attribute no
    // longer switches anything.
    fAllowSetEncodingFromFile = !fReader->BOMFound();
    fDocumentElementFound = false;
    fElementsToClose = 0;
    fHeaderAttributes = 0;
    fReadAgain = false;
    fLastTokenType = rtDocumentStart;
    fOpenElementTokens.Clear();
    fReaderToken = fOpenElementTokens.ReserveToken();
    if (fAttributeTokens) fAttributeTokens->Clear();
    fReader->SetErrorHandling(fReaderSettings->ErrorHandling());
    fReader->SetCancelRequest(fReaderSettings->CancelRequest());
    fReader->SetCancelPoll(fReaderSettings->CancelPoll());
    fReaderSettings->ResetExpansion();
    // Kept until the first element or an encoding switch, so that a switch can go back to the
    // start of the stream.
    fReader->BlockFlushTempBuffer();
    if (forceEncoding) {
        SetEncoding(CopyEncoding(forceEncoding));
    } else {
        // An encoding forced for an earlier document does not carry over to this one.
        fForceEncoding = false;
    }
}

bool TXMLReader::TokenTooLong() {
    Error(msg::TokenTooLong, {BoundText(fReaderSettings->MaxTokenLength())});
    return false;
}

void TXMLReader::RefuseAtBound(std::u16string_view pattern, std::int64_t bound) {
    StructureError(pattern, {BoundText(bound)});
}

// Has to be asked before the token is committed. With a maximum depth of 2 and two elements open,
// the third is refused. An open XML declaration takes up a level too, because it stands on the
// same list.
bool TXMLReader::MayOpenElement() {
    if (fOpenElementTokens.Count() < fReaderSettings->MaxDepth()) return true;
    RefuseAtBound(msg::NestedTooDeep, fReaderSettings->MaxDepth());
    return false;
}

bool TXMLReader::MayReadAttribute() {
    // Counts before comparing: with a maximum of 3 the third attribute passes and the fourth is
    // refused. The count starts again at 0 with each element or declaration header.
    if (++fHeaderAttributes <= fReaderSettings->MaxAttributes()) return true;
    RefuseAtBound(msg::TooManyAttributes, fReaderSettings->MaxAttributes());
    return false;
}

void TXMLReader::EndOfInput() {
    fReader->ReleaseDocument();
    // Lenient reading simply ends here, and elements still open get no closing tokens.
    if (Strict() && fOpenElementTokens.Count() > 0) StructureError(msg::UnclosedElements, {});
}

// Closings still owed are served first, without touching the input. Otherwise one character is
// read and, together with the header state, chooses the method; where that method needs the
// character itself, it is pushed back first. The loop goes round again only when a stray character
// was dropped. On False the caller's token is left as it was.
bool TXMLReader::ReadNextToken(PXMLReaderToken& token) {
    for (;;) {
        fReadAgain = false;
        if (fElementsToClose > 0) {
            // Taken before the removal, since afterwards it is no longer the last one on the list.
            // It still carries the element's name, which becomes the name of the closing token.
            PXMLReaderToken last = fOpenElementTokens.GetToken(fOpenElementTokens.Count() - 1);
            last->TokenValue.clear();
            last->TokenType = rtCloseElement;
            RemoveLastOpenElement(false);
            --fElementsToClose;
            fReaderToken = last;
            break;
        }
        // Once an element has been seen and none is open, the document element is complete; what
        // follows it is left unread.
        if (fReaderSettings->BreakReading() == brAfterDocumentElement && fDocumentElementFound &&
            fOpenElementTokens.Count() == 0)
            return false;
        // A kept parse error ends reading for good: as long as it stands, further calls return
        // False at once.
        if (fReader->ParseError()) return false;
        const std::int64_t position = fReader->FilePosition();
        // The bound is capped so that the sum cannot overflow. With position 100 and the largest
        // 64-bit value as the bound, the second term is that value less 100, and fTokenEnd comes
        // out as exactly the largest value.
        fTokenEnd = position + std::min(fReaderSettings->MaxTokenLength(),
                                        std::numeric_limits<std::int64_t>::max() - position);
        // ReadMarkup and ReadProcessingInstruction commit the open list after filling
        // fReaderToken, so it must be that list's spare slot when they start.
        fReaderToken = fOpenElementTokens.ReserveToken();
        char16_t c = 0;
        if (!Read(c)) {
            EndOfInput();
            return false;
        }
        const bool elementHeader = InElementHeader();
        const bool declarationHeader = InDeclarationHeader();
        if (c == u'/') {
            if (elementHeader) {
                ReadHeaderClose();
            } else {
                PushBack();
                ReadText(true);
            }
        } else if (c == u'<') {
            if (elementHeader || declarationHeader) {
                if (Strict()) {
                    Error(msg::InvalidCharInElementHeader, {u"<"});
                } else {
                    // ReadAttribute takes its first character unchecked in lenient mode, so the
                    // '<' becomes the start of an attribute name and reading moves on.
                    PushBack();
                    ReadAttribute();
                }
            } else {
                ReadMarkup();
            }
        } else if (c == u'>') {
            if (elementHeader || declarationHeader) {
                ReadHeaderEnd();
            } else {
                PushBack();
                ReadText(true);
            }
        } else if (c == u'?') {
            if (declarationHeader) {
                ReadHeaderClose();
            } else {
                PushBack();
                ReadText(true);
            }
        } else if (elementHeader || declarationHeader) {
            // After the white space the closing characters have to be tested again, because "<a
            // />" reaches its '/' here and not in the branches above. The character that is left
            // starts an attribute.
            bool more = true;
            while (IsXMLWhiteSpaceChar(c) && (more = Read(c))) {
            }
            if (!more) {
                EndOfInput();
                return false;
            }
            if (elementHeader && c == u'/') {
                ReadHeaderClose();
            } else if (elementHeader && c == u'>') {
                ReadHeaderEnd();
            } else if (declarationHeader && c == u'?') {
                ReadHeaderClose();
            } else {
                PushBack();
                ReadAttribute();
            }
        } else if (c == u'&' && !fReaderSettings->ExpandEntities()) {
            ReadEntityReference();
        } else {
            PushBack();
            ReadText(true);
        }
        if (fReadAgain && !fReader->ParseError()) continue;
        break;
    }
    if (fReader->ParseError()) return false;
    token = fReaderToken;
    fLastTokenType = fReaderToken->TokenType;
    return true;
}

// Reports the open element's own token again under a new type, so the name comes along. The
// element stays on the list until it is closed.
void TXMLReader::ReadHeaderEnd() {
    PXMLReaderToken last = fOpenElementTokens.GetToken(fOpenElementTokens.Count() - 1);
    last->TokenValue.clear();
    last->TokenType = InDeclarationHeader() ? rtFinishXMLDeclarationClose : rtFinishOpenElement;
    fReaderToken = last;
}

// Entered after a '/' or '?' in a header. A '>' right behind it closes the element or declaration
// and takes it off the list, with no name to compare.
void TXMLReader::ReadHeaderClose() {
    const bool declaration = InDeclarationHeader();
    char16_t c = 0;
    if (Read(c) && c == u'>') {
        PXMLReaderToken last = fOpenElementTokens.GetToken(fOpenElementTokens.Count() - 1);
        last->TokenValue.clear();
        last->TokenType = declaration ? rtFinishXMLDeclarationClose : rtFinishOpenElementClose;
        RemoveLastOpenElement(false);
        fReaderToken = last;
        return;
    }
    if (Strict()) {
        Error(msg::InvalidCharInElementHeader, {declaration ? u"?" : u"/"});
    } else {
        // The character after the stray one is looked at afresh: in "<a / b>" the '/' is dropped,
        // the space goes back and b is read as an attribute. At the end of the input there is
        // nothing to push back.
        if (!fReader->Eof()) PushBack();
        fReadAgain = true;  // the stray '/' or '?' is dropped
    }
}

// With clearBuffer false, the text continues what fMainBuffer already holds, such as a "<!" that
// turned out not to be markup.
void TXMLReader::ReadText(bool clearBuffer) {
    if (clearBuffer) fMainBuffer.clear();
    const TXMLReaderSettings& settings = *fReaderSettings;
    int closingBrackets = 0;  // ']' read directly before the current character
    char16_t c = 0;
    while (Read(c)) {
        if (IsInvalidTextChar(c)) {
            if (Strict()) {
                Error(msg::InvalidCharInText, {u"0x" + HexCode(c)});
                return;
            }
            fMainBuffer.push_back(c);
        } else if (c == u'\r' || c == u'\n') {
            ProcessLineBreak(c, settings, *fReader, fMainBuffer);
        } else if (c == u'&') {
            if (!settings.ExpandEntities()) {
                PushBack();
                break;
            }
            ExpandEntity();
            if (fReader->ParseError()) return;
        } else if (c == u'<') {
            PushBack();
            // Strict mode refuses "]]>" in text: in "a]]>b" the count is 2 when '>' arrives, while
            // "a]>b" gets only to 1 and passes.
            break;
        } else if (c == u'>' && Strict() && closingBrackets >= 2) {
            Error(msg::InvalidCharInText, {u">"});
            return;
        } else {
            fMainBuffer.push_back(c);
        }
        // After an entity c still holds the '&', so the count falls back to 0 and a bracket that
        // came out of a reference is not counted.
        closingBrackets = c == u']' ? closingBrackets + 1 : 0;
    }
    // Reached at a '<', at an unexpanded '&' and at the end of the input, so trailing text with no
    // markup after it is reported too.
    EmitBufferAsToken(rtText);
}

void TXMLReader::EmitBufferAsToken(TXMLReaderTokenType type) {
    fReaderToken->TokenType = type;
    fReaderToken->TokenName.clear();
    // Swapping avoids a copy and gives the token's old storage to the buffer, to be filled again
    // by the next token.
    fReaderToken->TokenValue.swap(fMainBuffer);
    fMainBuffer.clear();
}

void TXMLReader::ExpandEntity() {
    if (ParseEntityReference(*fReaderSettings, *fReader, fEntityValue, fEntityName, fEntityRaw)) {
        fMainBuffer += fEntityValue;
    } else if (fReader->ParseError()) {
        return;
    } else if (Strict()) {
        Error(msg::InvalidEntity, {fEntityRaw});
    } else {
        fMainBuffer += fEntityRaw;
    }
}

void TXMLReader::ReadEntityReference() {
    if (ParseEntityReference(*fReaderSettings, *fReader, fEntityValue, fEntityName, fEntityRaw)) {
        fReaderToken->TokenType = rtEntityReference;
        fReaderToken->TokenName = fEntityName;
        fReaderToken->TokenValue = fEntityValue;
    } else if (fReader->ParseError()) {
        return;
    } else if (Strict()) {
        Error(msg::InvalidEntity, {fEntityRaw});
    } else {
        fReaderToken->TokenType = rtText;
        fReaderToken->TokenName.clear();
        fReaderToken->TokenValue = fEntityRaw;
    }
}

// Reads a name, an optional '=' and a value. Strict mode insists on a proper name, the '=' and
// quotes; lenient mode takes unquoted values and bare names. The result goes into the attribute
// list if one is set, otherwise into the spare slot, where the next token overwrites it.
void TXMLReader::ReadAttribute() {
    const bool declaration = InDeclarationHeader();
    if (!MayReadAttribute()) return;
    if (fAttributeTokens) {
        fReaderToken = fAttributeTokens->ReserveToken();
        fAttributeTokens->CommitToken();
    }
    fMainBuffer.clear();
    char16_t c = 0;
    if (!Read(c)) {
        EndOfInput();
        return;
    }
    if (Strict()) {
        if (!IsXMLNameStartChar(c)) {
            Error(msg::InvalidAttributeStart, {std::u16string(1, c)});
            return;
        }
        fMainBuffer.push_back(c);
        while (Read(c) && IsXMLNameChar(c)) fMainBuffer.push_back(c);
    } else {
        fMainBuffer.push_back(c);
        while (Read(c) && !IsNameBreakChar(c)) fMainBuffer.push_back(c);
    }
    // The name leaves the buffer here so that the value can be gathered in it. c still holds the
    // character that ended the name and is examined next.
    fReaderToken->TokenName.swap(fMainBuffer);
    fMainBuffer.clear();
    const std::u16string& name = fReaderToken->TokenName;
    bool more = !fReader->Eof();
    while (more && IsXMLWhiteSpaceChar(c)) more = Read(c);

    if (more && c == u'=') {
        more = Read(c);
        while (more && IsXMLWhiteSpaceChar(c)) more = Read(c);
        if (more && (c == u'"' || c == u'\'')) {
            const char16_t quote = c;
            // Only the quote that opened the value closes it, so the apostrophe in "it's" is kept
            // when double quotes surround it.
            while (Read(c) && c != quote) {
                if (c == u'\r' || c == u'\n') {
                    ProcessLineBreak(c, *fReaderSettings, *fReader, fMainBuffer);
                } else if (c == u'&') {
                    ExpandEntityInValue(*fReaderSettings, *fReader, fMainBuffer);
                    if (fReader->ParseError()) return;
                } else if (c == u'<' || IsInvalidTextChar(c)) {
                    if (Strict()) {
                        Error(msg::InvalidCharInAttribute, {HexCode(c)});
                        return;
                    }
                    fMainBuffer.push_back(c);
                } else {
                    fMainBuffer.push_back(c);
                }
            }
        } else if (Strict()) {
            Error(msg::AttributeValueQuotes, {name});
            return;
        } else if (more) {
            // Unquoted: up to a break character; '/' and '>' belong to the next token.
            do {
                if (IsNameBreakChar(c)) {
                    if (c == u'/' || c == u'>') PushBack();
                    break;
                }
                if (c == u'\r' || c == u'\n') {
                    ProcessLineBreak(c, *fReaderSettings, *fReader, fMainBuffer);
                } else if (c == u'&') {
                    ExpandEntityInValue(*fReaderSettings, *fReader, fMainBuffer);
                    if (fReader->ParseError()) return;
                } else {
                    fMainBuffer.push_back(c);
                }
            } while (Read(c));
        }
    } else if (Strict()) {
        Error(msg::EqualSignMustFollow, {name});
        return;
    } else if (more) {
        // A bare name gets an empty value. In "<a x y>" the character met after x is y, which goes
        // back to start the next attribute.
        PushBack();
    }
    fReaderToken->TokenValue.swap(fMainBuffer);
    fMainBuffer.clear();
    fReaderToken->TokenType = declaration ? rtXMLDeclarationAttribute : rtAttribute;
    // A declared encoding counts only when none was forced, no byte-order mark was found, and
    // neither an element nor an earlier switch has settled the matter.
    if (declaration && name == u"encoding" && !fForceEncoding && fAllowSetEncodingFromFile)
        SwitchEncodingFromDeclaration(fReaderToken->TokenValue);
}

// Changes the encoding in the middle of the declaration: the reader goes back to the start of the
// document and tokens are read again until the same attribute turns up. The outer ReadNextToken
// call then returns that token as if nothing had happened. An unknown alias leaves the current
// encoding in place without an error.
void TXMLReader::SwitchEncodingFromDeclaration(std::u16string_view alias) {
    TEncodingPtr encoding;
    if (!AliasToEncoding(alias, encoding) || encoding.get() == fReader->Encoding()) return;
    // alias looks into the token's value, which reading again overwrites, so the error messages
    // need a copy.
    const std::u16string aliasText(alias);
    // The declaration was just read in an 8-bit encoding (or in one UTF-16 form): read again in
    // another width or byte order it could never be met again.
    if (IsUtf16(encoding.get()) || IsUtf16(fReader->Encoding())) {
        Error(msg::EncodingCannotApply, {aliasText});
        return;
    }
    const std::u16string attributeName = fReaderToken->TokenName;
    fReader->SetEncoding(std::move(encoding));
    // Cleared before reading again; otherwise the same attribute would lead back into this method.
    // It also keeps ReadMarkup from lifting the block a second time.
    fAllowSetEncodingFromFile = false;
    // Has to come after SetEncoding, which needs the kept bytes to get back to the beginning.
    fReader->UnblockFlushTempBuffer();
    fLastTokenType = rtDocumentStart;
    fOpenElementTokens.Clear();
    if (fAttributeTokens) fAttributeTokens->Clear();
    bool inDeclaration = false;
    PXMLReaderToken token = nullptr;
    while (ReadNextToken(token)) {
        if (token->TokenType == rtOpenXMLDeclaration) {
            inDeclaration = true;
        } else if (token->TokenType == rtOpenElement) {
            // An element means that the declaration is over, so attributes from here on do not
            // count as a match.
            inDeclaration = false;
        } else if (inDeclaration && token->TokenType == rtXMLDeclarationAttribute &&
                   token->TokenName == attributeName) {
            fReaderToken = token;
            return;
        }
    }
    // The attribute did not turn up again under the new encoding. If reading again already failed
    // with an error, that one is kept.
    if (!fReader->ParseError()) Error(msg::EncodingCannotApply, {aliasText});
}

// Sorts out what follows a '<': a "<!" section, a closing tag, a processing instruction or an
// element name. For an element only the name is read here; its attributes and the end of its
// header come from later ReadNextToken calls.
void TXMLReader::ReadMarkup() {
    fMainBuffer.clear();
    char16_t c = 0;
    const bool more = Read(c);
    if (more && c == u'!') {
        char16_t d = 0;
        const bool hasNext = Read(d);
        // Only a look ahead: ReadSpecialSection compares its opening from the character right
        // after "<!" and must see this one again.
        if (hasNext) PushBack();
        if (hasNext && d == u'-') {
            ReadSpecialSection(rtComment, u"<!--", false, false, u"-->");
        } else if (hasNext && (d == u'D' || d == u'd')) {
            ReadSpecialSection(rtDocType, u"<!DOCTYPE", true, true, u">");
        } else if (hasNext && d == u'[') {
            ReadSpecialSection(rtCData, u"<![CDATA[", false, false, u"]]>");
        } else if (Strict()) {
            Error(msg::InvalidCharInText, {u"<"});
        } else {
            fMainBuffer = u"<!";
            if (hasNext && d == u'<') {
                EmitBufferAsToken(rtText);
            } else {
                ReadText(false);
            }
        }
        return;
    }
    if (more && c == u'/') {
        ReadCloseElement();
        return;
    }
    if (more && c == u'?') {
        ReadProcessingInstruction();
        return;
    }
    if (Strict()) {
        if (!more || !IsXMLNameStartChar(c)) {
            Error(msg::InvalidCharInText, {u"<"});
            return;
        }
        fMainBuffer.push_back(c);
        bool atEnd = true;
        while (Read(c)) {
            if (IsXMLNameChar(c)) {
                fMainBuffer.push_back(c);
                continue;
            }
            atEnd = false;
            break;
        }
        if (!atEnd) {
            // '/' and '>' go back because the next call needs them to finish the header; white
            // space is simply used up.
            if (c == u'/' || c == u'>') {
                PushBack();
            } else if (!IsXMLWhiteSpaceChar(c)) {
                Error(msg::InvalidElementName, {fMainBuffer + c});
                return;
            }
        }
    } else {
        // Any name character will do here, even one that cannot start a name, so "<1a>" opens an
        // element. In "a < b" the space fails the test, and the input comes out as two text
        // tokens, "a " and "< b".
        if (!more || !IsXMLNameChar(c)) {
            LenientMarkupAsText(u"<", more, c);
            return;
        }
        fMainBuffer.push_back(c);
        while (Read(c)) {
            if (!IsNameBreakChar(c)) {
                fMainBuffer.push_back(c);
                continue;
            }
            if (c == u'/' || c == u'>') PushBack();
            break;
        }
    }
    if (!MayOpenElement()) return;
    // The first element settles the encoding, so the reader need not keep the start of the
    // document any longer. The flag stops later elements from lifting a block that is not theirs.
    if (fAllowSetEncodingFromFile) {
        fAllowSetEncodingFromFile = false;
        fReader->UnblockFlushTempBuffer();
    }
    fDocumentElementFound = true;
    fHeaderAttributes = 0;
    fReaderToken->TokenType = rtOpenElement;
    fReaderToken->TokenName.swap(fMainBuffer);
    fReaderToken->TokenValue.clear();
    fMainBuffer.clear();
    // From here on the token is the innermost open element, the one that ReadHeaderEnd and
    // RemoveLastOpenElement look up. The attributes of the previous element are dropped only now,
    // after the depth check has passed.
    fOpenElementTokens.CommitToken();
    if (fAttributeTokens) fAttributeTokens->Clear();
}

// Lenient reading of a '<' or "</" that no name follows: the characters become text. Another '<'
// right after it ends that text at once, so the next markup is read as markup.
void TXMLReader::LenientMarkupAsText(std::u16string_view opening, bool more, char16_t c) {
    fMainBuffer = opening;
    // At the end of the input there is nothing to push back, and ReadText then emits the opening
    // characters alone.
    if (more) PushBack();
    if (more && c == u'<') {
        EmitBufferAsToken(rtText);
    } else {
        ReadText(false);
    }
}

void TXMLReader::ReadCloseElement() {
    char16_t c = 0;
    bool more = Read(c);
    // Strict mode allows nothing but white space between the name and '>'. Lenient mode skips
    // whatever stands there, so "</b x>" closes b.
    if (Strict()) {
        if (!more || !IsXMLNameStartChar(c)) {
            Error(msg::InvalidStringInText, {u"</" + std::u16string(more ? 1 : 0, c)});
            return;
        }
        fMainBuffer.push_back(c);
        while ((more = Read(c)) && IsXMLNameChar(c)) fMainBuffer.push_back(c);
        while (more && IsXMLWhiteSpaceChar(c)) more = Read(c);
        if (!more || c != u'>') {
            Error(msg::InvalidStringInText, {u"</" + fMainBuffer});
            return;
        }
    } else {
        if (!more || !IsXMLNameChar(c)) {
            LenientMarkupAsText(u"</", more, c);
            return;
        }
        fMainBuffer.push_back(c);
        while ((more = Read(c)) && !IsNameBreakChar(c)) fMainBuffer.push_back(c);
        while (more && c != u'>') more = Read(c);
    }
    fReaderToken->TokenType = rtCloseElement;
    fReaderToken->TokenName.swap(fMainBuffer);
    fReaderToken->TokenValue.clear();
    fMainBuffer.clear();
    RemoveLastOpenElement(true);
}

// Takes the innermost element off the list, comparing names only for a closing tag from the input.
// With nothing open, lenient mode still reports the closing token under the name it was read with.
void TXMLReader::RemoveLastOpenElement(bool checkName) {
    const int count = fOpenElementTokens.Count();
    if (count == 0) {
        if (Strict()) StructureError(msg::TooManyElementsClosed, {});
        return;
    }
    const std::u16string& openName = fOpenElementTokens.GetToken(count - 1)->TokenName;
    if (checkName && !fReaderToken->TokenName.empty() && fReaderToken->TokenName != openName) {
        if (Strict()) {
            StructureError(msg::WrongElementClosed, {fReaderToken->TokenName, openName});
            return;
        }
        // With a, b and c open, "</a>" matches at k = 0 and leaves 3 - 1 - 0 = 2 closings owed.
        // The current token closes c, and the next two calls close b and a without reading. A name
        // that matches no open element closes just the innermost one.
        for (int k = count - 2; k >= 0; --k) {
            if (fOpenElementTokens.GetToken(k)->TokenName == fReaderToken->TokenName) {
                fElementsToClose = count - 1 - k;
                break;
            }
        }
        // The token reports the element that is really being closed, and the name is copied before
        // that element leaves the list.
        fReaderToken->TokenName = openName;
    }
    fOpenElementTokens.DeleteLast();
}

void TXMLReader::ReadProcessingInstruction() {
    char16_t c = 0;
    bool more = Read(c);
    std::u16string& target = fMainBuffer;
    target.clear();
    if (Strict()) {
        if (!more || !IsXMLNameStartChar(c)) {
            Error(msg::InvalidStringInText, {u"<?" + std::u16string(more ? 1 : 0, c)});
            return;
        }
        target.push_back(c);
        while ((more = Read(c)) && IsXMLNameChar(c)) target.push_back(c);
        if (!more || !(IsXMLWhiteSpaceChar(c) || c == u'?')) {
            Error(msg::InvalidStringInText, {u"<?" + target + std::u16string(more ? 1 : 0, c)});
            return;
        }
    } else {
        while (more && !IsNameBreakChar(c)) {
            target.push_back(c);
            more = Read(c);
        }
        if (more && target.empty()) PushBack();
    }
    // The target is compared in lower case, so "<?XML" counts as well. After the first element it
    // is an ordinary processing instruction.
    const bool declaration =
        !fDocumentElementFound && fReaderSettings->RecognizeXMLDeclaration() && TextToLower(target) == u"xml";
    fReaderToken->TokenName.swap(target);
    fMainBuffer.clear();
    if (declaration) {
        // A '?' right after the target belongs to the closing "?>".
        if (more && c == u'?') PushBack();
        // The declaration is opened like an element, so that its attributes and its "?>" pass
        // through the same header code.
        if (!MayOpenElement()) return;
        fHeaderAttributes = 0;
        fReaderToken->TokenType = rtOpenXMLDeclaration;
        fReaderToken->TokenValue.clear();
        fOpenElementTokens.CommitToken();
        return;
    }
    // p is the character before c. It starts with the one that ended the target, so "<?a?>"
    // finishes at the first '>' with an empty value.
    char16_t p = more ? c : 0;
    while (Read(c)) {
        if (p == u'?' && c == u'>') break;
        fMainBuffer.push_back(c);
        p = c;
    }
    // The '?' of the closing "?>" was stored before the '>' showed what it was: for "<?a b?>" the
    // buffer holds "b?" and becomes "b".
    if (!fMainBuffer.empty()) fMainBuffer.pop_back();
    fReaderToken->TokenType = rtProcessingInstruction;
    fReaderToken->TokenValue.swap(fMainBuffer);
    fMainBuffer.clear();
}

// Matches the rest of the opening, then gathers content up to the closing string. If the opening
// does not match, the characters gathered so far become the start of a text in lenient mode and an
// error in strict mode.
void TXMLReader::ReadSpecialSection(TXMLReaderTokenType type, std::u16string_view opening,
                                    bool internalSubset, bool whiteSpaceRequired,
                                    std::u16string_view closing) {
    fMainBuffer = u"<!";
    bool opened = true;
    bool pushedBackLessThan = false;
    char16_t c = 0;
    auto fail = [&](bool read) {
        if (read) {
            PushBack();
            pushedBackLessThan = c == u'<';
        }
        opened = false;
    };
    // Starts at 2 because the caller has already read "<!". The opening must be given in capitals,
    // since the input is folded to them.
    for (std::size_t i = 2; i < opening.size() && opened; ++i) {
        const bool read = Read(c);
        if (!read || UpperAscii(c) != opening[i])
            fail(read);
        else
            fMainBuffer.push_back(c);
    }
    if (opened && whiteSpaceRequired) {
        const bool read = Read(c);
        if (!read || !IsXMLWhiteSpaceChar(c))
            fail(read);
        else
            fMainBuffer.push_back(c);
    }
    if (!opened) {
        if (Strict()) {
            Error(msg::InvalidCharInText, {u"<"});
        } else if (pushedBackLessThan) {
            EmitBufferAsToken(rtText);
        } else {
            ReadText(false);
        }
        return;
    }
    // The opening is dropped before the search, so its own dashes cannot serve as the closing:
    // "<!-->" does not end the comment.
    fMainBuffer.clear();
    std::size_t searchFrom = 0;
    while (Read(c)) {
        if (Strict() && IsInvalidTextChar(c)) {
            Error(msg::InvalidCharInText, {HexCode(c)});
            return;
        }
        fMainBuffer.push_back(c);
        if (internalSubset && c == u'[') {
            ReadInternalDTD();
            if (fReader->ParseError()) return;
            // The subset was added in one piece, and the closing string must lie wholly behind it;
            // a '>' within its declarations does not end the section.
            searchFrom = fMainBuffer.size();
            continue;
        }
        if (fMainBuffer.size() >= searchFrom + closing.size() &&
            std::u16string_view(fMainBuffer).substr(fMainBuffer.size() - closing.size()) == closing)
            break;
    }
    if (fReader->ParseError()) return;
    // Cuts off the closing string: "a-->" has 4 characters, less 3 leaves "a".
    fMainBuffer.resize(fMainBuffer.size() >= closing.size() ? fMainBuffer.size() - closing.size() : 0);
    EmitBufferAsToken(type);
}

// Lets the settings parse the internal subset straight from this reader, while a recording
// collects the characters used up, so that the document type token still holds the full text.
void TXMLReader::ReadInternalDTD() {
    fReader->BlockFlushTempBuffer();
    std::u16string consumed;
    fReader->StartRecording(&consumed);
    try {
        fReaderSettings->LoadDTD(*fReader, true);
    } catch (...) {
        // The reader holds a pointer to the local string, so recording has to stop before the
        // exception leaves this method; the block is lifted here too, to match the one set above.
        fReader->StopRecording();
        fReader->UnblockFlushTempBuffer();
        throw;
    }
    fReader->StopRecording();
    fMainBuffer += consumed;
    fReader->UnblockFlushTempBuffer();
}

void TXMLReader::NodePathAssignTo(std::vector<std::u16string>& list) const {
    list.clear();
    for (int i = 0; i < NodePathCount(); ++i) list.push_back(GetNodePath(i));
}

// Joins the names with '/' and no leading slash, as in "a/b/c"; an empty path gives an empty
// string.
std::u16string TXMLReader::NodePathAsString() const {
    std::u16string path;
    for (int i = 0; i < NodePathCount(); ++i) {
        if (i > 0) path += u'/';
        path += GetNodePath(i);
    }
    return path;
}

bool TXMLReader::NodePathMatch(const std::vector<std::u16string>& path) const {
    // Equal lengths are required first, which also keeps the index within the given path.
    if (static_cast<int>(path.size()) != NodePathCount()) return false;
    for (int i = 0; i < NodePathCount(); ++i)
        if (path[static_cast<std::size_t>(i)] != GetNodePath(i)) return false;
    return true;
}

bool TXMLReader::NodePathMatch(std::u16string_view path) const {
    std::vector<std::u16string> parts;
    SplitText(path, u'/', parts, false);
    return NodePathMatch(parts);
}

// True when the current path is the given one plus exactly one more name: at a/b/c this holds for
// a/b, but not for a.
bool TXMLReader::RefIsChildOfNodePath(const std::vector<std::u16string>& path) const {
    if (static_cast<int>(path.size()) + 1 != NodePathCount()) return false;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (path[i] != GetNodePath(static_cast<int>(i))) return false;
    return true;
}

// The reverse case: at a/b this holds for a/b/c, whose last name is not compared with anything.
bool TXMLReader::RefIsParentOfNodePath(const std::vector<std::u16string>& path) const {
    if (static_cast<int>(path.size()) != NodePathCount() + 1) return false;
    for (int i = 0; i < NodePathCount(); ++i)
        if (path[static_cast<std::size_t>(i)] != GetNodePath(i)) return false;
    return true;
}

}  // namespace xml
