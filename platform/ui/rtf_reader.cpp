// The RTF reader. One pass over the bytes with an explicit stack of group states (no recursion),
// so no input can exhaust the call stack; groups nested deeper than RtfMaxDepth are stepped over
// by counting braces. Every number is held to a range before it is used, \bin never skips past
// the data, and the end of the data ends the reading wherever it falls.
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/codepages.h"
#include "platform/ui/rtf.h"

namespace ui {

namespace {

// Only dText puts anything into the document; the two table destinations fill FFonts and FColors.
enum TDestination : std::uint8_t { dText, dSkip, dFontTable, dColorTable };

// What a "{" saves and a "}" restores. PushGroup copies the whole struct, so a nested group starts
// with everything its parent had, the destination included.
struct TGroupState {
    TDestination Dest = dText;
    TRichCharFormat Char;
    int Font = -1;      // -1: the document's default font
    int SkipCount = 1;  // \ucN: fallback characters after \uN
    TRichParaFormat Para;
};

struct TFontEntry {
    QString Name;
    int CodePage = 0;  // 0: the document's code page
};

// The code page a font's \fcharset names; 0 for "the document's".
int CodePageOfCharset(int charset) {
    switch (charset) {
        case 0: return 1252;
        case 77: return 10000;
        case 128: return 932;
        case 129: return 949;
        case 134: return 936;
        case 136: return 950;
        case 161: return 1253;
        case 162: return 1254;
        case 163: return 1258;
        case 177: return 1255;
        case 178: return 1256;
        case 186: return 1257;
        case 204: return 1251;
        case 222: return 874;
        case 238: return 1250;
        case 255: return 437;
        default: return 0;
    }
}

// Characters the text keeps: no control characters but the tab, and not the two characters
// the document model keeps for its frames.
bool Admitted(char16_t c) {
    // The test is made on single UTF-16 units, so both halves of a surrogate pair pass and meet
    // again in FRun.
    return (c >= 0x20 || c == u'\t') && c != 0xFDD0 && c != 0xFDD1;
}

// Destinations whose content is never text.
bool IsSkippedDestination(const std::string& w) {
    // The match is exact and case-sensitive. Word sets dSkip on the current group, and nested
    // groups inherit it until that group closes.
    static const char* const names[] = {
        "pict",       "object",       "info",     "stylesheet", "header",
        "headerl",    "headerr",      "headerf",  "footer",     "footerl",
        "footerr",    "footerf",      "footnote", "listtable",  "listoverridetable",
        "revtbl",     "rsidtbl",      "fldinst",  "themedata",  "colorschememapping",
        "datastore",  "latentstyles", "xmlnstbl", "filetbl",    "shp",
        "nonshppict", "annotation",   "atnid",    "atnauthor",  "generator",
        "pgdsctbl",   "xe",           "tc",       "bkmkstart",  "bkmkend"};
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return w == n; });
}

// Content moves through three stages: FBytes holds undecoded bytes, FRun holds decoded text of one
// format, and FCursor writes into the document. Each stage must be emptied before anything later
// in the input is added to the next, or the text would change order.
class TReader {
public:
    TReader(const QByteArray& data, QTextDocument& doc, const TRichCharFormat& defaults)
        : FData(data), FDoc(doc), FCursor(&doc), FDefaults(defaults) {}

    void Run();

private:
    bool AtEnd() const { return FPos >= FData.size(); }
    std::uint8_t Peek() const { return static_cast<std::uint8_t>(FData[FPos]); }
    TGroupState& State() { return FStack.back(); }

    void ControlWord();
    void ControlSymbol(char c);
    void Word(const std::string& w, bool hasParam, int param);
    void PushGroup();
    void PopGroup();
    void SkipDeepGroup();
    void Text(char16_t c);
    void Byte(std::uint8_t b);
    void FlushBytes();
    void FlushRun();
    void EndParagraph();
    TRichCharFormat Resolved();
    const TRichCharFormat& Current();
    int CodePageNow();
    const os::TEncoding& Encoding(int codePage);
    bool ConsumeFallback();

    // Held by reference: the bytes must outlive the reader, as they do within ReadRtf.
    const QByteArray& FData;
    qsizetype FPos = 0;
    QTextDocument& FDoc;
    QTextCursor FCursor;
    TRichCharFormat FDefaults;
    std::vector<TGroupState> FStack;
    // Set when the document's own group closes; it stops the loop in Run even if bytes remain.
    bool FEnded = false;
    int FDocCodePage = 1252;
    int FDefaultFont = 0;
    std::map<int, TFontEntry> FFonts;
    std::vector<TColor> FColors;
    // The font-table entry being read.
    int FFontIndex = -1, FFontCharset = -1;
    std::string FFontName;
    // The colour-table entry being read.
    int FRed = 0, FGreen = 0, FBlue = 0;
    bool FColorSet = false;
    // \uN fallback characters still to drop.
    int FFallback = 0;
    // Bytes of \'hh (and raw bytes above 127) waiting to be decoded together, and their page.
    std::string FBytes;
    int FBytesPage = 0;
    QString FRun;
    TRichCharFormat FRunFormat;
    // The format of text at this point, worked out again only after a control word or a group.
    TRichCharFormat FCurrent;
    bool FCurrentStale = true;
};

// Limits on table sizes read from outside data.
constexpr int MaxTableEntries = 4096;
constexpr int MaxIndentTwips = 31680;  // 22 inches

void TReader::Run() {
    FDoc.clear();
    FCursor = QTextCursor(&FDoc);
    TGroupState root;
    root.Char = FDefaults;
    // 24 half points, or 12 points, is the size until \fs says otherwise, whatever size the
    // defaults carry; \plain goes back to the same value.
    root.Char.HalfPoints = 24;
    FStack.push_back(root);
    // Resolved reads the top of FStack, so the root state has to be pushed first.
    FRunFormat = Resolved();
    bool started = false;
    while (!AtEnd() && !FEnded) {
        const char c = FData[FPos];
        if (c == '{') {
            ++FPos;
            // The first "{" pushes nothing. The stack therefore holds one state inside the
            // document's group, and PopGroup recognises the closing brace by that size.
            if (!started) {
                started = true;  // the document's own group is the root state
                continue;
            }
            PushGroup();
        } else if (c == '}') {
            ++FPos;
            PopGroup();
        } else if (c == '\\') {
            ++FPos;
            if (AtEnd()) break;
            const char n = FData[FPos];
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z')) {
                ControlWord();
            } else {
                ++FPos;
                ControlSymbol(n);
            }
        } else if (c == '\r' || c == '\n' || c == 0) {
            // Raw line breaks only wrap the source and are no text; paragraphs come from \par.
            ++FPos;
        } else {
            ++FPos;
            if (State().Dest == dFontTable) {
                if (c == ';') {
                    // A name counts only after \f has given its index. A repeated index overwrites
                    // the earlier entry until the table is full.
                    if (FFontIndex >= 0 && FFonts.size() < MaxTableEntries) {
                        TFontEntry e;
                        e.Name = QString::fromLatin1(FFontName).trimmed();
                        e.CodePage = FFontCharset < 0 ? 0 : CodePageOfCharset(FFontCharset);
                        FFonts[FFontIndex] = e;
                    }
                    FFontName.clear();
                    FFontCharset = -1;
                } else if (FFontName.size() < 256) {
                    FFontName += c;
                }
            } else if (State().Dest == dColorTable) {
                // Each ";" closes one entry, so positions in FColors are the numbers \cf uses. In
                // "{\colortbl ;\red255;}" entry 0 has no components and becomes clNone, and entry
                // 1 becomes RGB(255, 0, 0).
                if (c == ';' && FColors.size() < MaxTableEntries) {
                    FColors.push_back(FColorSet ? RGB(FRed, FGreen, FBlue) : clNone);
                    FRed = FGreen = FBlue = 0;
                    FColorSet = false;
                }
            } else if (static_cast<std::uint8_t>(c) >= 0x80) {
                Byte(static_cast<std::uint8_t>(c));
            } else if (c == '\t') {
                Text(u'\t');
            } else {
                Text(static_cast<char16_t>(c));
            }
        }
    }
    // Bytes decode into the run, so they go first. The last paragraph has no \par to give it its
    // format, so that is done here; if the data broke off inside a group, that group's state is
    // used.
    FlushBytes();
    FlushRun();
    QTextBlockFormat bf = FCursor.blockFormat();
    State().Para.ApplyTo(bf);
    FCursor.setBlockFormat(bf);
}

void TReader::PushGroup() {
    // Waiting bytes belong to the format before the brace. The flush comes before the flag is
    // raised, because decoding calls Current(), which clears the flag.
    FlushBytes();
    FCurrentStale = true;
    // The group is not pushed, and SkipDeepGroup consumes its "}" too, so later braces still match
    // the stack.
    if (static_cast<int>(FStack.size()) >= RtfMaxDepth) {
        SkipDeepGroup();
        return;
    }
    FStack.push_back(FStack.back());
    // A group opened with \* is a destination the reader may not know: skipped unless known.
    if (FPos + 1 < FData.size() && FData[FPos] == '\\' && FData[FPos + 1] == '*') {
        FPos += 2;
        State().Dest = dSkip;
    }
}

void TReader::PopGroup() {
    FlushBytes();
    FCurrentStale = true;
    // A fallback count does not reach past the group in which it was started.
    FFallback = 0;
    if (FStack.size() <= 1) {
        FEnded = true;  // the document's group is closed: what follows is not RTF
        return;
    }
    const TDestination was = State().Dest;
    if (was == dFontTable && !FFontName.empty()) {
        // An entry closed by its group without the ";".
        if (FFontIndex >= 0 && FFonts.size() < MaxTableEntries)
            FFonts[FFontIndex] = TFontEntry{QString::fromLatin1(FFontName).trimmed(),
                                            FFontCharset < 0 ? 0 : CodePageOfCharset(FFontCharset)};
        FFontName.clear();
        FFontCharset = -1;
    }
    // In "{\qc Title}\par" the \par comes after the group, yet the paragraph must be centred, so
    // Para is handed to the parent. Character formatting falls back to the parent's. Groups that
    // are not text on both sides hand over nothing.
    const TRichParaFormat para = State().Para;
    FStack.pop_back();
    if (was == dText && State().Dest == dText) State().Para = para;  // paragraph formatting outlives groups
}

// Steps over a group below the depth limit: braces are counted, escaped ones are not.
void TReader::SkipDeepGroup() {
    // Starts at 1 because the caller has already consumed the opening brace.
    int depth = 1;
    while (!AtEnd() && depth > 0) {
        const char c = FData[FPos++];
        if (c == '\\') {
            if (!AtEnd()) ++FPos;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            --depth;
        }
    }
}

// Reads letters, an optional sign and digits, then hands them to Word: "\fs24 " becomes "fs" with
// 24. FPos stands on the first letter at entry.
void TReader::ControlWord() {
    std::string w;
    while (!AtEnd()) {
        const char n = FData[FPos];
        if (!((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z'))) break;
        // Letters past the 32nd are consumed but dropped, so a long word does not spill into the
        // text.
        if (w.size() < 32) w += n;
        ++FPos;
    }
    bool hasParam = false, negative = false;
    std::int64_t value = 0;
    if (!AtEnd() && FData[FPos] == '-') {
        negative = true;
        ++FPos;
    }
    while (!AtEnd() && FData[FPos] >= '0' && FData[FPos] <= '9') {
        hasParam = true;
        // Digits stop counting once the value reaches 10^11, so it cannot overflow 64 bits; the
        // clamp below then brings it into the range of int.
        if (value < 100000000000LL) value = value * 10 + (FData[FPos] - '0');
        ++FPos;
    }
    if (negative) value = -value;
    value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
    // One space ends the word and belongs to it; a second one is text.
    if (!AtEnd() && FData[FPos] == ' ') ++FPos;
    Word(w, hasParam, static_cast<int>(value));
}

bool TReader::ConsumeFallback() {
    if (FFallback <= 0) return false;
    --FFallback;
    return true;
}

void TReader::ControlSymbol(char c) {
    if (c == '\'') {
        // Up to two hex digits are taken: \'e9 gives 14 * 16 + 9 = 233. A single digit is
        // accepted, and with none the symbol is ignored.
        int v = 0, digits = 0;
        while (digits < 2 && !AtEnd()) {
            const char h = FData[FPos];
            const int d = (h >= '0' && h <= '9')   ? h - '0'
                          : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                          : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                   : -1;
            if (d < 0) break;
            v = v * 16 + d;
            ++digits;
            ++FPos;
        }
        if (digits == 0) return;
        // Names are kept as bytes and read as Latin-1 when the entry closes, whatever its charset.
        if (State().Dest == dFontTable) {
            if (FFontName.size() < 256) FFontName += static_cast<char>(v);
            return;
        }
        Byte(static_cast<std::uint8_t>(v));
        return;
    }
    if (c == '*') return;  // only meaningful right after "{", handled there
    if (State().Dest == dFontTable && (c == '\\' || c == '{' || c == '}')) {
        FFontName += c;
        return;
    }
    switch (c) {
        case '\\': Text(u'\\'); break;
        case '{': Text(u'{'); break;
        case '}': Text(u'}'); break;
        case '~': Text(u'\u00A0'); break;
        case '-': Text(u'\u00AD'); break;
        case '_': Text(u'\u2011'); break;
        case '\r':
        case '\n': EndParagraph(); break;  // a backslash before a line break is \par
        default: break;
    }
}

void TReader::Word(const std::string& w, bool hasParam, int param) {
    FCurrentStale = true;
    TGroupState& s = State();
    // Tested before the skip check: binary data inside a skipped picture may hold braces and
    // backslashes, which would otherwise be read as groups and words.
    if (w == "bin") {
        // Binary data: never text, and never longer than what is left.
        FlushBytes();
        // A missing or negative length skips nothing, and \bin5000 with 100 bytes left skips 100.
        const qsizetype n = std::clamp<qsizetype>(hasParam ? param : 0, 0, FData.size() - FPos);
        FPos += n;
        return;
    }
    if (s.Dest == dSkip) return;  // nothing inside a skipped destination counts
    if (w == "fonttbl") {
        s.Dest = dFontTable;
        return;
    }
    if (w == "colortbl") {
        s.Dest = dColorTable;
        return;
    }
    if (IsSkippedDestination(w)) {
        s.Dest = dSkip;
        return;
    }
    // \f opens a new entry and drops a name left unfinished. Other words inside the table are
    // consumed here, so they cannot alter the text's formatting.
    if (s.Dest == dFontTable) {
        if (w == "f") {
            FFontIndex = param;
            FFontName.clear();
            FFontCharset = -1;
        } else if (w == "fcharset") {
            FFontCharset = param;
        }
        return;
    }
    if (s.Dest == dColorTable) {
        // Channels are held to 0..255. FColorSet tells an explicit black, \red0\green0\blue0, from
        // an entry without components.
        const int v = std::clamp(param, 0, 255);
        if (w == "red") FRed = v, FColorSet = true;
        if (w == "green") FGreen = v, FColorSet = true;
        if (w == "blue") FBlue = v, FColorSet = true;
        return;
    }
    if (w == "u") {
        FlushBytes();
        // The parameter is a signed 16-bit number: -10179 becomes 55357, or 0xD83D, the first half
        // of a surrogate pair. Values outside 16 bits become U+FFFD.
        int code = param < 0 ? param + 65536 : param;
        if (code < 0 || code > 0xFFFF) code = 0xFFFD;
        Text(static_cast<char16_t>(code));
        // Set after Text, which would otherwise count the character itself as its own fallback.
        FFallback = s.SkipCount;
        return;
    }
    // Bytes still waiting were written before this word, so they are decoded before it changes the
    // state.
    FlushBytes();
    TRichCharFormat& ch = s.Char;
    // A switch without a number turns its attribute on, as \b does; \b0 turns it off.
    const bool on = !hasParam || param != 0;
    auto style = [&](TFontStyle bit, bool set) {
        ch.Style = static_cast<TFontStyles>(set ? ch.Style | bit : ch.Style & ~bit);
    };
    if (w == "ansicpg") {
        if (param > 0 && param < 65536) FDocCodePage = param;
    } else if (w == "deff") {
        FDefaultFont = param;
    } else if (w == "uc") {
        s.SkipCount = std::clamp(param, 0, 16);
    } else if (w == "f") {
        // Only the number is stored; Resolved looks up the name when text needs it.
        s.Font = param;
    } else if (w == "fs") {
        // A missing, zero or negative size means 24 half points, and larger ones stop at
        // RtfMaxHalfPoints.
        ch.HalfPoints = hasParam && param > 0 ? std::min(param, RtfMaxHalfPoints) : 24;
    } else if (w == "b") {
        style(fsBold, on);
    } else if (w == "i") {
        style(fsItalic, on);
    } else if (w == "ul") {
        style(fsUnderline, on);
    } else if (w == "ulnone") {
        style(fsUnderline, false);
    } else if (w == "strike") {
        style(fsStrikeOut, on);
    } else if (w == "cf" || w == "cb" || w == "highlight") {
        // Colours, unlike fonts, are looked up at once, so the colour table must come before the
        // text that uses it. A number outside the table gives clNone.
        const TColor c = param >= 0 && param < static_cast<int>(FColors.size())
                             ? FColors[static_cast<std::size_t>(param)]
                             : clNone;
        (w == "cf" ? ch.Color : ch.BackColor) = c;
    } else if (w == "up" || w == "dn") {
        const int halfPoints = std::clamp(hasParam ? param : 6, -RtfMaxHalfPoints, RtfMaxHalfPoints);
        ch.OffsetTwips = (w == "up" ? 10 : -10) * halfPoints;
    } else if (w == "super") {
        ch.Script = skSuperscript;
    } else if (w == "sub") {
        ch.Script = skSubscript;
    } else if (w == "nosupersub") {
        ch.Script = skNormal;
    } else if (w == "plain") {
        // Back to the caller's defaults, but at 24 half points and with the \deff font; paragraph
        // settings are untouched.
        const TRichCharFormat keep = FDefaults;
        ch = keep;
        ch.HalfPoints = 24;
        s.Font = -1;
    } else if (w == "pard") {
        s.Para = TRichParaFormat();
    } else if (w == "par") {
        EndParagraph();
    } else if (w == "line") {
        Text(u'\u2028');
    } else if (w == "tab") {
        Text(u'\t');
    } else if (w == "ql") {
        s.Para.Align = Qt::AlignLeft;
    } else if (w == "qc") {
        s.Para.Align = Qt::AlignHCenter;
    } else if (w == "qr") {
        s.Para.Align = Qt::AlignRight;
    } else if (w == "qj") {
        s.Para.Align = Qt::AlignJustify;
    } else if (w == "li") {
        // An indent word without a number arrives as 0 and so clears the indent.
        s.Para.LeftTwips = std::clamp(param, -MaxIndentTwips, MaxIndentTwips);
    } else if (w == "ri") {
        s.Para.RightTwips = std::clamp(param, -MaxIndentTwips, MaxIndentTwips);
    } else if (w == "fi") {
        s.Para.FirstTwips = std::clamp(param, -MaxIndentTwips, MaxIndentTwips);
    }
}

// Text asks for the format at each character, while Resolved searches the font table and copies a
// name, so the result is kept until FCurrentStale is raised.
const TRichCharFormat& TReader::Current() {
    if (FCurrentStale) {
        FCurrent = Resolved();
        FCurrentStale = false;
    }
    return FCurrent;
}

// The group's format with the font number turned into a name. A font that is missing or unnamed
// leaves the name from the defaults.
TRichCharFormat TReader::Resolved() {
    TRichCharFormat r = State().Char;
    const int font = State().Font < 0 ? FDefaultFont : State().Font;
    const auto it = FFonts.find(font);
    if (it != FFonts.end() && !it->second.Name.isEmpty()) r.Name = it->second.Name;
    return r;
}

// The charset of the current font decides before \ansicpg, since each font may bring its own page.
int TReader::CodePageNow() {
    const int font = State().Font < 0 ? FDefaultFont : State().Font;
    const auto it = FFonts.find(font);
    return it != FFonts.end() && it->second.CodePage ? it->second.CodePage : FDocCodePage;
}

// The reference stays valid: entries are never erased, and a std::map does not move its elements
// when it grows.
const os::TEncoding& TReader::Encoding(int codePage) {
    // Built once per code page for the process (the reader runs on the GUI thread only).
    static std::map<int, std::unique_ptr<os::TEncoding>> encodings;
    auto it = encodings.find(codePage);
    if (it == encodings.end()) {
        std::unique_ptr<os::TEncoding> e;
        try {
            e = os::TEncoding::Create(codePage);
        } catch (const std::exception&) {
            e = os::TEncoding::Create(1252);  // a page this machine lacks reads as the ANSI page
        }
        // A replacement is stored under the page that was asked for, so a failed creation is not
        // tried again.
        it = encodings.emplace(codePage, std::move(e)).first;
    }
    return *it->second;
}

// Bytes are gathered because one character may need several: \'82\'a0 in page 932 is the single
// character U+3042. A change of page ends the batch, as a batch is decoded with one page.
void TReader::Byte(std::uint8_t b) {
    if (State().Dest != dText) return;
    if (ConsumeFallback()) return;
    const int page = CodePageNow();
    if (!FBytes.empty() && page != FBytesPage) FlushBytes();
    FBytesPage = page;
    FBytes += static_cast<char>(b);
}

void TReader::FlushBytes() {
    if (FBytes.empty()) return;
    const std::u16string s =
        Encoding(FBytesPage).GetString(reinterpret_cast<const std::uint8_t*>(FBytes.data()), FBytes.size());
    // Cleared before the loop, because EndParagraph calls FlushBytes again and must find nothing
    // left.
    FBytes.clear();
    const TRichCharFormat& f = Current();
    // A new run starts only where the format really differs, so neighbouring text of equal format
    // goes in as one insertion.
    if (f != FRunFormat) {
        FlushRun();
        FRunFormat = f;
    }
    for (char16_t c : s) {
        if (c == u'\u2029') {
            EndParagraph();
        } else if (Admitted(c)) {
            FRun += QChar(c);
        }
    }
}

void TReader::Text(char16_t c) {
    if (State().Dest != dText) return;
    if (ConsumeFallback()) return;
    // Earlier bytes must reach FRun before this character does.
    FlushBytes();
    if (c == u'\u2029') {
        EndParagraph();
        return;
    }
    if (!Admitted(c)) return;
    const TRichCharFormat& f = Current();
    if (f != FRunFormat) {
        FlushRun();
        FRunFormat = f;
    }
    FRun += QChar(c);
}

void TReader::FlushRun() {
    if (FRun.isEmpty()) return;
    FCursor.insertText(FRun, FRunFormat.ToQt());
    FRun.clear();
}

// The paragraph takes the Para in force when it ends, not when it began. Its text is inserted
// first, then the block is formatted, and the new block starts with the same block format, so
// settings carry on until \pard.
void TReader::EndParagraph() {
    if (State().Dest != dText) return;
    FlushBytes();
    FlushRun();
    QTextBlockFormat bf = FCursor.blockFormat();
    State().Para.ApplyTo(bf);
    FCursor.setBlockFormat(bf);
    FCursor.insertBlock(bf, Resolved().ToQt());
}

}  // namespace

// Whatever doc held before is replaced. The defaults supply the font and colours that the data
// leaves open.
void ReadRtf(const QByteArray& data, QTextDocument& doc, const TRichCharFormat& defaults) {
    TReader reader(data, doc, defaults);
    reader.Run();
}

}  // namespace ui
