/*
 * Converts between plain cell text and a small HTML dialect: it resolves colours, reads
 * attributes, escapes and decodes entities, filters markup, highlights search matches and edits
 * form controls embedded in the text. The entity table serves both directions, so text escaped
 * with it can be decoded again. The markup filter rebuilds tags from an allowed list and tests
 * attribute values as script addresses after decoding them the way a browser would. The control
 * functions scan the text for control tags on each call, parse them into records, and write a
 * changed record back over its old span. Nothing is kept between calls except constant lookup data
 * built on first use, so positions found in a text hold until that text is edited.
 */
#include "grid/support/html_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>

#include "grid/support/cell_text.h"

namespace grid {

const std::vector<THTMLColorName>& HTMLColorNames() {
    // Must stay sorted in strcmp order, because HTMLColorByName does a binary search on it; a name
    // put in the wrong place may not be found. The names are lower case and carry no "cl" prefix.
    // The plain colours hold red in the low byte and blue in the high one, as "red" 0x000000FF and
    // "blue" 0x00FF0000 show.
    static const std::vector<THTMLColorName> names = {
        {"3ddkshadow", ui::TColor(0xFF000011)},
        {"3dlight", ui::TColor(0xFF000016)},
        {"activeborder", ui::TColor(0xFF00000A)},
        {"activecaption", ui::TColor(0xFF000002)},
        {"appworkspace", ui::TColor(0xFF00000C)},
        {"aqua", 0x00FFFF00},
        {"background", ui::TColor(0xFF000001)},
        {"black", 0x00000000},
        {"blue", 0x00FF0000},
        {"btnface", ui::TColor(0xFF00000F)},
        {"btnhighlight", ui::TColor(0xFF000014)},
        {"btnshadow", ui::TColor(0xFF000010)},
        {"btntext", ui::TColor(0xFF000012)},
        {"captiontext", ui::TColor(0xFF000009)},
        {"fuchsia", 0x00FF00FF},
        {"gray", 0x00808080},
        {"graytext", ui::TColor(0xFF000011)},
        {"green", 0x00008000},
        {"highlight", ui::TColor(0xFF00000D)},
        {"highlighttext", ui::TColor(0xFF00000E)},
        {"inactiveborder", ui::TColor(0xFF00000B)},
        {"inactivecaption", ui::TColor(0xFF000003)},
        {"inactivecaptiontext", ui::TColor(0xFF000013)},
        {"infobk", ui::TColor(0xFF000018)},
        {"infotext", ui::TColor(0xFF000017)},
        {"lime", 0x0000FF00},
        {"maroon", 0x00000080},
        {"menu", ui::TColor(0xFF000004)},
        {"menutext", ui::TColor(0xFF000007)},
        {"navy", 0x00800000},
        {"olive", 0x00008080},
        {"purple", 0x00800080},
        {"red", 0x000000FF},
        {"silver", 0x00C0C0C0},
        {"teal", 0x00808000},
        {"white", 0x00FFFFFF},
        {"window", ui::TColor(0xFF000005)},
        {"windowframe", ui::TColor(0xFF000006)},
        {"windowtext", ui::TColor(0xFF000008)},
        {"yellow", 0x0000FFFF},
    };
    return names;
}

const std::vector<THTMLEntity>& HTMLEntities() {
    // Searched from front to back, by character when escaping and by name when decoding, so the
    // order does not matter for the result. The names include the "&" and the ";", and their case
    // counts: "&eacute;" and "&Eacute;" are different characters. The four markup characters are
    // left out because the escaping and decoding functions treat them separately.
    static const std::vector<THTMLEntity> entities = {
        {u'é', "&eacute;"}, {u'è', "&egrave;"}, {u'ë', "&euml;"},   {u'ê', "&ecirc;"},  {u'ó', "&oacute;"},
        {u'ò', "&ograve;"}, {u'ö', "&ouml;"},   {u'ô', "&ocirc;"},  {u'í', "&iacute;"}, {u'ì', "&igrave;"},
        {u'ï', "&iuml;"},   {u'î', "&icirc;"},  {u'ú', "&uacute;"}, {u'ù', "&ugrave;"}, {u'ü', "&uuml;"},
        {u'û', "&ucirc;"},  {u'á', "&aacute;"}, {u'à', "&agrave;"}, {u'ä', "&auml;"},   {u'â', "&acirc;"},
        {u'É', "&Eacute;"}, {u'È', "&Egrave;"}, {u'Ë', "&Euml;"},   {u'Ê', "&Ecirc;"},  {u'Ó', "&Oacute;"},
        {u'Ò', "&Ograve;"}, {u'Ö', "&Ouml;"},   {u'Ô', "&Ocirc;"},  {u'Í', "&Iacute;"}, {u'Ì', "&Igrave;"},
        {u'Ï', "&Iuml;"},   {u'Î', "&Icirc;"},  {u'Ú', "&Uacute;"}, {u'Ù', "&Ugrave;"}, {u'Ü', "&Uuml;"},
        {u'Û', "&Ucirc;"},  {u'Á', "&Aacute;"}, {u'À', "&Agrave;"}, {u'Ä', "&Auml;"},   {u'Â', "&Acirc;"},
        {u'ç', "&ccedil;"}, {u'Ç', "&Ccedil;"}, {u'ø', "&oslash;"}, {u'Ø', "&Oslash;"}, {u'å', "&aring;"},
        {u'Å', "&Aring;"},  {u'©', "&copy;"},   {u'®', "&reg;"},    {u'€', "&euro;"},   {u'«', "&laquo;"},
        {u'»', "&raquo;"},
    };
    return entities;
}

// ---- colours ------------------------------------------------------------------------------------

namespace {

// Gives -1 for a character that is no hex digit, so that callers can tell it from the digit 0.
int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    return -1;
}

// The pair at 0-based index i; 0 when a digit is missing or not hexadecimal.
int HexPair(const QString& text, int i) {
    // A short text reads as zero for its missing pairs: "#FF80" gives 0xFF at 1, 0x80 at 3 and 0
    // at 5.
    if (i + 1 >= text.size()) return 0;
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    return hi < 0 || lo < 0 ? 0 : hi * 16 + lo;
}

// Decides where an attribute name ends. Counting "-" and ":" as part of a name keeps a search for
// "ID" from matching inside "DATA-ID" or "X:ID".
bool IsNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char(':');
}

}  // namespace

// The text is red, green, blue from left to right while the colour keeps red lowest, so the pairs
// swap places: "#FF8000" becomes 0xFF + 0x80 * 256 + 0 = 0x000080FF. Index 0 is skipped without
// being checked, as it is expected to hold the "#".
ui::TColor HTMLHexColor(const QString& text) {
    return HexPair(text, 1) + HexPair(text, 3) * 256 + HexPair(text, 5) * 65536;
}

// Accepts "#RRGGBB" or a "cl" name, such as "clred". Case matters for both the prefix and the
// name. Anything unknown gives 0, which is the same value as black, so a caller cannot tell the
// two apart from the result.
ui::TColor HTMLColorByName(const QString& text) {
    if (text.startsWith(QLatin1Char('#'))) return HTMLHexColor(text);
    if (!text.startsWith(QLatin1String("cl"))) return 0;
    const QByteArray key = text.mid(2).toUtf8();
    const auto& names = HTMLColorNames();
    // lower_bound gives the first name not less than the key, which may be a different name or the
    // end, hence the equality test that follows.
    const auto it = std::lower_bound(
        names.begin(), names.end(), key,
        [](const THTMLColorName& n, const QByteArray& k) { return std::strcmp(n.Name, k.constData()) < 0; });
    if (it != names.end() && key == it->Name) return it->Color;
    return 0;
}

// ---- attributes ---------------------------------------------------------------------------------

bool FindHTMLAttribute(const QString& tag, const QString& name, QString* value, QString* rawAfterEquals) {
    // The name must be given in upper case, since characters of the tag are upper-cased before the
    // comparison but those of the name are not. True means the name was found, even with no value:
    // for ID=5 without quotes value becomes empty and rawAfterEquals gets "5" and the rest of the
    // tag. Both output pointers may be null, and neither is written when the result is false.
    const int n = static_cast<int>(tag.size()), len = static_cast<int>(name.size());
    if (len == 0) return false;
    bool quoted = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = tag[i];
        // Text between double quotes is skipped, so a name that occurs inside another attribute's
        // value does not match.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            continue;
        }
        if (quoted || i + len > n) continue;
        // The character before and the one after must not belong to a name; otherwise "ID" would
        // match at the start or in the middle of a longer word.
        if (i > 0 && IsNameChar(tag[i - 1])) continue;
        bool match = true;
        for (int k = 0; k < len && match; ++k) match = tag[i + k].toUpper() == name[k];
        if (!match || (i + len < n && IsNameChar(tag[i + len]))) continue;
        // The value: blanks, "=", blanks, then a quoted text.
        int p = i + len;
        while (p < n && tag[p] == QLatin1Char(' ')) ++p;
        QString quotedValue, raw;
        if (p < n && tag[p] == QLatin1Char('=')) {
            ++p;
            while (p < n && tag[p] == QLatin1Char(' ')) ++p;
            // Raw runs to the end of the tag, not to the end of the value. For HREF="x"> the
            // quoted value is x, while raw, once reset past the opening quote, is x">.
            raw = tag.mid(p);
            if (p < n && tag[p] == QLatin1Char('"')) {
                const int close = static_cast<int>(tag.indexOf(QLatin1Char('"'), p + 1));
                // A value whose closing quote is missing takes the rest of the tag.
                quotedValue = close < 0 ? tag.mid(p + 1) : tag.mid(p + 1, close - p - 1);
                raw = tag.mid(p + 1);
            }
        }
        if (value) *value = quotedValue;
        if (rawAfterEquals) *rawAfterEquals = raw;
        return true;
    }
    return false;
}

// Reads blanks, one optional sign and then digits, and ignores what follows: " -12px" gives -12.
// Without a digit it returns false and leaves result as it was. The value is clamped to low..high,
// so low must not exceed high.
bool LeadingHTMLInteger(const QString& value, int low, int high, int& result) {
    int i = 0;
    const int n = static_cast<int>(value.size());
    while (i < n && value[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < n && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+')))
        negative = value[i++] == QLatin1Char('-');
    long long v = 0;
    int digits = 0;
    // Holding v at 2^40 keeps the next step, v * 10 + 9, well inside 64 bits however many digits
    // follow. The cap is beyond the int range, so the clamp below still ends at the proper bound.
    for (; i < n && value[i] >= QLatin1Char('0') && value[i] <= QLatin1Char('9'); ++i, ++digits)
        v = std::min<long long>(v * 10 + (value[i].unicode() - u'0'), 1LL << 40);
    if (digits == 0) return false;
    if (negative) v = -v;
    result = static_cast<int>(std::clamp<long long>(v, low, high));
    return true;
}

// ---- entities -----------------------------------------------------------------------------------

QString EscapeHTMLText(const QString& text, bool withTable) {
    QString out;
    out.reserve(text.size() + 16);
    const auto& table = HTMLEntities();
    // The continue statements inside the switch go on with this loop, so a character already
    // written as an entity does not reach the table or the plain append below. Without the table,
    // accented letters pass through unchanged.
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&': out += QLatin1String("&amp;"); continue;
            case u'"': out += QLatin1String("&quot;"); continue;
            case u'<': out += QLatin1String("&lt;"); continue;
            case u'>': out += QLatin1String("&gt;"); continue;
            default: break;
        }
        if (withTable) {
            const auto it = std::find_if(table.begin(), table.end(),
                                         [&](const THTMLEntity& e) { return e.Char == c.unicode(); });
            if (it != table.end()) {
                out += QLatin1String(it->Name);
                continue;
            }
        }
        out += c;
    }
    return out;
}

namespace {

// Expects the name in upper case, as the list lookup is case-sensitive.
bool IsMiniHTMLTag(const QString& upperName) {
    static const QStringList names{"A",  "B",    "BLINK", "BODY", "BR",  "CONTROL", "E", "FONT",
                                   "HI", "HR",   "I",     "IMG",  "IND", "LI",      "P", "R",
                                   "S",  "SHAD", "SUB",   "SUP",  "U",   "UL",      "Z"};
    return names.contains(upperName);
}

// An attribute a browser would run: an event handler, a style, a script address as its value.
bool RunsScript(const QString& name, const QString& value) {
    const QString n = name.toLower();
    // Matches by prefix, so an attribute is dropped for a name starting with "on" whether or not
    // it is a known event.
    if (n.startsWith(QLatin1String("on")) || n == QLatin1String("style")) return true;
    return IsScriptAddress(value);
}

// The character reference at text[i] ("&") as a browser decodes it inside an attribute; its length
// in len, 0 when there is none it can be sure of.
char32_t CharacterReferenceAt(const QString& text, qsizetype i, qsizetype& len) {
    // A len of 0 is how the caller learns that nothing was decoded. An invalid number still has a
    // length and returns U+FFFD, so it is consumed like a valid one.
    len = 0;
    const qsizetype n = text.size();
    qsizetype k = i + 1;
    if (k < n && text[k] == u'#') {
        ++k;
        const bool hex = k < n && (text[k] == u'x' || text[k] == u'X');
        if (hex) ++k;
        const qsizetype digitsStart = k;
        char32_t v = 0;
        for (; k < n; ++k) {
            const char16_t c = text[k].unicode();
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            if (d < 0) break;
            // The cap just above the last code point stops v from wrapping round to a
            // harmless-looking value on a long run of digits, and stays recognisable as out of
            // range afterwards.
            v = std::min<char32_t>(v * (hex ? 16 : 10) + static_cast<char32_t>(d), 0x110000);
        }
        if (k == digitsStart) return 0;
        // The semicolon is optional for numbers, as in a browser: "&#106;" and "&#106" both give
        // "j", with lengths 6 and 5.
        if (k < n && text[k] == u';') ++k;
        len = k - i;
        if (v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0xFFFD;
        return v;
    }
    // Named references that give ASCII: the ones a scheme could be spelled with.
    static const std::pair<const char*, char16_t> named[] = {
        {"&colon;", u':'}, {"&Tab;", u'\t'}, {"&NewLine;", u'\n'}, {"&amp;", u'&'},
        {"&lt;", u'<'},    {"&gt;", u'>'},   {"&quot;", u'"'},     {"&apos;", u'\''}};
    const QStringView rest = QStringView(text).mid(i);
    for (const auto& [name, ch] : named)
        if (rest.startsWith(QLatin1String(name))) {
            len = static_cast<qsizetype>(std::strlen(name));
            return ch;
        }
    // These names do not occur in a scheme, but decoding them keeps the caller from treating their
    // "&" as one it could not read.
    for (const THTMLEntity& e : HTMLEntities())
        if (rest.startsWith(QLatin1String(e.Name))) {
            len = static_cast<qsizetype>(std::strlen(e.Name));
            return e.Char;
        }
    return 0;
}

// The tag that starts at i ("<"), rebuilt without what runs script; its length in len. Empty when
// it is no mini-HTML tag or never ends.
QString SafeTag(const QString& text, qsizetype i, qsizetype& len) {
    // The tag is written anew from parsed pieces rather than copied, so what the parser did not
    // recognise cannot slip through. The name keeps its own case, and attributes are parted by
    // single blanks. An empty result leaves len at the caller's value.
    const qsizetype n = text.size();
    qsizetype k = i + 1;
    const bool closing = k < n && text[k] == u'/';
    if (closing) ++k;
    const qsizetype nameStart = k;
    while (k < n && text[k].isLetter()) ++k;
    const QString name = text.mid(nameStart, k - nameStart);
    if (name.isEmpty() || !IsMiniHTMLTag(name.toUpper())) return {};
    QString out = QLatin1Char('<') + (closing ? QStringLiteral("/") : QString()) + name;
    while (k < n) {
        while (k < n && text[k].isSpace()) ++k;
        if (k >= n) return {};
        if (text[k] == u'>') {
            len = k + 1 - i;
            return out + QLatin1Char('>');
        }
        // A slash between attributes is dropped, so "<BR/>" comes out as "<BR>".
        if (text[k] == u'/') {
            ++k;
            continue;
        }
        // If no name is read here, the character must be "=", which the value part below consumes.
        // That is why the loop moves forward on malformed input too.
        const qsizetype a = k;
        while (k < n && !text[k].isSpace() && text[k] != u'=' && text[k] != u'>' && text[k] != u'/') ++k;
        const QString attr = text.mid(a, k - a);
        QString raw, value;
        bool oddValue = false;
        // A separate cursor looks past blanks for "=". If there is none, k stays at the end of the
        // name and the attribute is kept without a value.
        qsizetype v = k;
        while (v < n && text[v].isSpace()) ++v;
        if (v < n && text[v] == u'=') {
            ++v;
            while (v < n && text[v].isSpace()) ++v;
            const qsizetype start = v;
            if (v < n && (text[v] == u'"' || text[v] == u'\'')) {
                // The value ends at the same kind of quote that opened it, so a ">" or the other
                // quote inside does not end the tag.
                const QChar q = text[v];
                const qsizetype end = text.indexOf(q, v + 1);
                if (end < 0) return {};
                value = text.mid(v + 1, end - v - 1);
                v = end + 1;
            } else {
                while (v < n && !text[v].isSpace() && text[v] != u'>') ++v;
                value = text.mid(start, v - start);
                // A browser reads quotes, "<", "=" and "`" in an unquoted value its own way.
                for (const QChar c : value)
                    if (c == u'"' || c == u'\'' || c == u'<' || c == u'=' || c == u'`') oddValue = true;
            }
            // Raw includes the quotes and is what gets written back; value is without them and
            // serves for the script test.
            raw = text.mid(start, v - start);
            k = v;
        }
        // Quotes or "<" in a name mean that a browser could split the tag at other places than
        // this parser did, so such an attribute is left out while the rest of the tag stays.
        const bool wellFormed =
            !attr.isEmpty() && !attr.contains(u'<') && !attr.contains(u'"') && !attr.contains(u'\'');
        if (wellFormed && !oddValue && !RunsScript(attr, value))
            out += QLatin1Char(' ') + attr + (raw.isEmpty() ? QString() : QLatin1Char('=') + raw);
    }
    return {};
}

}  // namespace

bool IsScriptAddress(const QString& value) {
    // The attribute as the browser hands it to its URL reader; an "&" it could not decode stays
    // marked.
    QString decoded;
    // Runs parallel to decoded, one flag for each UTF-16 unit, and is true where an "&" was copied
    // undecoded.
    std::vector<bool> undecoded;
    for (qsizetype i = 0; i < value.size();) {
        qsizetype len = 0;
        const char32_t c = value[i] == u'&' ? CharacterReferenceAt(value, i, len) : 0;
        if (len == 0) {
            decoded += value[i];
            undecoded.push_back(value[i] == u'&');
            ++i;
            continue;
        }
        const QString s = QString::fromUcs4(&c, 1);
        decoded += s;
        // A code point above U+FFFF becomes two UTF-16 units, so it needs two flags to keep both
        // sequences aligned.
        undecoded.insert(undecoded.end(), static_cast<std::size_t>(s.size()), false);
        i += len;
    }
    // The URL reader drops tabs and line ends anywhere and trims blanks and controls at both ends.
    QString url;
    std::vector<bool> marks;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i].unicode();
        // The mark is skipped together with the character. Joining what remains turns "java", a
        // tab and "script:" back into the scheme a browser would see.
        if (c == u'\t' || c == u'\n' || c == u'\r') continue;
        url += decoded[i];
        marks.push_back(undecoded[static_cast<std::size_t>(i)]);
    }
    qsizetype from = 0;
    while (from < url.size() && url[from].unicode() <= 0x20) ++from;
    // The scheme is what comes before the first ":" unless a "/", "?" or "#" comes first.
    for (qsizetype i = from; i < url.size(); ++i) {
        const QChar c = url[i];
        if (c == u'/' || c == u'?' || c == u'#') return false;
        // An unread "&" ahead of the colon may stand for part of a scheme, so the doubt counts as
        // script. In "page?a=1&b=2" the "?" comes first and the answer is already false.
        if (marks[static_cast<std::size_t>(i)]) return true;
        if (c == u':') {
            // The comparison is in lower case because schemes ignore case. "&#106;avaScript:x"
            // arrives here as "javascript" and gives true; "mailto:x" gives false.
            const QString scheme = url.mid(from, i - from).toLower();
            return scheme == QLatin1String("javascript") || scheme == QLatin1String("vbscript") ||
                   scheme == QLatin1String("data");
        }
    }
    return false;
}

// Copies the text in one pass and decides at each "&" and "<" whether it is markup: "AT&T <B>x</B>
// < 3" becomes "AT&amp;T <B>x</B> &lt; 3".
QString SafeHTMLMarkup(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    static const QRegularExpression entity(
        QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == u'&') {
            // An entity stays; an ampersand of the text is escaped.
            out += entity.match(text, i, QRegularExpression::NormalMatch,
                                QRegularExpression::AnchorAtOffsetMatchOption)
                           .hasMatch()
                       ? QStringLiteral("&")
                       : QStringLiteral("&amp;");
            // Only the "&" is consumed; the rest of an entity contains neither "&" nor "<" and is
            // copied as ordinary text.
            ++i;
            continue;
        }
        if (text[i] != u'<') {
            out += text[i++];
            continue;
        }
        qsizetype len = 0;
        const QString tag = SafeTag(text, i, len);
        if (tag.isEmpty()) {
            out += QLatin1String("&lt;");
            // Moves on by one character, so the inside of a rejected tag is still scanned for
            // entities and further tags.
            ++i;
        } else {
            out += tag;
            i += len;
        }
    }
    return out;
}

namespace {

// The entity at position i (which holds "&") as UnescapeHTMLText reads it: its length and
// character, or 0 when none is known there.
int KnownEntityAt(const QString& text, int i, bool withTable, QChar& decoded) {
    static const std::pair<const char*, char16_t> basic[] = {
        {"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}};
    // The names are compared with their semicolon and in exact case, unlike the looser numeric
    // references of CharacterReferenceAt. When nothing matches, decoded keeps what the caller put
    // there.
    const QStringView rest = QStringView(text).mid(i);
    for (const auto& [name, ch] : basic)
        if (rest.startsWith(QLatin1String(name))) {
            decoded = QChar(ch);
            return static_cast<int>(std::strlen(name));
        }
    if (withTable)
        for (const THTMLEntity& e : HTMLEntities())
            if (rest.startsWith(QLatin1String(e.Name))) {
                decoded = QChar(e.Char);
                return static_cast<int>(std::strlen(e.Name));
            }
    return 0;
}

}  // namespace

QString UnescapeHTMLText(const QString& text, bool withTable) {
    if (!text.contains(QLatin1Char('&'))) return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        QChar decoded;
        if (text[i] == QLatin1Char('&')) {
            if (const int len = KnownEntityAt(text, i, withTable, decoded)) {
                out += decoded;
                // The loop adds the last step itself. Because the scan resumes after the entity,
                // its result is not decoded again: "&amp;lt;" becomes "&lt;" and not "<".
                i += len - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString SpacesToNbsp(const QString& text) {
    // Blanks of the text only: inside a tag a blank ends its name or an attribute, and made
    // "&nbsp;" it would join them into one name that a browser splits again elsewhere (at a tab
    // inside a quoted value, say), reading what follows as attributes of its own.
    QString out;
    out.reserve(text.size());
    bool inTag = false;
    // Null while outside quotes. It remembers which quote opened the value, so that a ">" or the
    // other quote inside does not end the tag.
    QChar quote;
    for (const QChar c : text) {
        if (inTag) {
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                inTag = false;
            }
            out += c;
        } else if (c == u'<') {
            inTag = true;
            out += c;
        } else if (c == u' ') {
            out += QLatin1String("&nbsp;");
        } else {
            out += c;
        }
    }
    return out;
}

// The carriage return carries the break and the line feed is dropped, so "a\r\nb" gives one "<BR>"
// instead of two.
QString LineBreaksToBRTags(const QString& text, bool multiLine) {
    QString out = text;
    out.replace(QLatin1Char('\r'), multiLine ? QStringLiteral("<BR>") : QStringLiteral(" "));
    out.remove(QLatin1Char('\n'));
    return out;
}

// Turns "<#name>" into "#name". The "<" goes first, which shifts the text left by one, so the ">"
// is looked up from i in the shortened text. A placeholder without ">" loses its "<" alone.
QString UnwrapHashPlaceholders(const QString& text) {
    QString out = text;
    qsizetype from = 0;
    for (qsizetype i; (i = out.indexOf(QLatin1String("<#"), from)) >= 0;) {
        out.remove(i, 1);
        const qsizetype close = out.indexOf(QLatin1Char('>'), i);
        if (close >= 0) out.remove(close, 1);
        from = i;
    }
    return out;
}

QString MaskedPasswordText(const QString& text) {
    // One star for each UTF-16 unit, so the length equals that of the text.
    return QString(text.size(), QLatin1Char('*'));
}

bool ReplaceFirstIgnoreCase(const QString& find, const QString& replaceWith, QString& text) {
    // An empty search text would be found at position 0 and turn the replacement into an
    // insertion.
    if (find.isEmpty()) return false;
    const qsizetype i = text.indexOf(find, 0, Qt::CaseInsensitive);
    if (i < 0) return false;
    text.replace(i, find.size(), replaceWith);
    return true;
}

// ---- plain text ---------------------------------------------------------------------------------

QString HTMLToPlainText(const QString& text) {
    QString t = text;
    // Breaks must be replaced before the loop removes tags, or the lines would run together.
    // Entities are left encoded.
    t.replace(QLatin1String("<BR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    t.replace(QLatin1String("<HR>"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    QString out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == QLatin1Char('<')) {
            const qsizetype close = t.indexOf(QLatin1Char('>'), i);
            if (close < 0) {
                // A "<" with no ">" after it is no tag, so the rest is kept as text.
                out += QStringView(t).mid(i);
                break;
            }
            i = close;
            continue;
        }
        out += t[i];
    }
    return out;
}

// Unlike HTMLToPlainText it writes no line break for "<BR>". It stops at the first position where
// the next ">" is missing or comes before the next "<", and copies the rest unchanged.
QString StripHTMLTags(const QString& text) {
    QString out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), pos), gt = text.indexOf(QLatin1Char('>'), pos);
        if (lt < 0 || gt < 0 || gt < lt) {
            out += QStringView(text).mid(pos);
            return out;
        }
        out += QStringView(text).mid(pos, lt - pos);
        pos = gt + 1;
    }
}

// ---- highlighting -------------------------------------------------------------------------------

namespace {

QString RemoveTagPair(const QString& text, const QString& tagName) {
    // Matches the bare form, "<B>" and "</B>" in either case; an opening tag with attributes is
    // not touched.
    QString out = text;
    out.remove(QLatin1Char('<') + tagName + QLatin1Char('>'), Qt::CaseInsensitive);
    out.remove(QLatin1String("</") + tagName + QLatin1Char('>'), Qt::CaseInsensitive);
    return out;
}

// Non-overlapping occurrences of search in copy, left to right, as (start, length).
std::vector<std::pair<int, int>> Occurrences(const QString& copy, const QString& search) {
    // The search text must not be empty, because the step is its length and the loop would stand
    // still; WrapMatchesInHTMLTag returns before calling in that case. "AA" in "AAAA" gives (0,2)
    // and (2,2).
    std::vector<std::pair<int, int>> found;
    for (qsizetype i = 0; (i = copy.indexOf(search, i)) >= 0; i += search.size())
        found.emplace_back(static_cast<int>(i), static_cast<int>(search.size()));
    return found;
}

}  // namespace

QString WrapMatchesInHTMLTag(const QString& text, const QString& search, const QString& tagName,
                             bool wholeText, bool matchCase) {
    const QString upperTag = UpperCaseText(tagName);
    const QString open = QLatin1Char('<') + upperTag + QLatin1Char('>');
    const QString close = QLatin1String("</") + upperTag + QLatin1Char('>');
    // Earlier highlights of the same tag are removed first, so repeated calls do not nest them,
    // and an empty search simply clears them.
    const QString plain = RemoveTagPair(text, tagName);
    if (search.isEmpty()) return plain;
    const QString needle = matchCase ? search : UpperCaseText(search);
    // A closing tag is the sign that the text is already markup. Otherwise it is plain text and
    // must be escaped once highlight tags are added, since the result will then be read as markup.
    const bool markup = plain.contains(QLatin1String("</"));

    if (!markup) {
        // Positions found in the upper-cased copy are used on the original, which relies on
        // UpperCaseText keeping one character for each one. The same holds for the decoded copy
        // below.
        const QString copy = matchCase ? plain : UpperCaseText(plain);
        if (wholeText) return copy == needle ? open + EscapeHTMLText(plain, true) + close : plain;
        QString out;
        int pos = 0;
        for (const auto& [start, length] : Occurrences(copy, needle)) {
            // For "a<b" with search "b" and tag "HI" this gives "a&lt;<HI>b</HI>".
            // RemoveHTMLTagPair takes the tags out and decodes "&lt;" again.
            out += EscapeHTMLText(plain.mid(pos, start - pos), false) + open +
                   EscapeHTMLText(plain.mid(start, length), false) + close;
            pos = start + length;
        }
        return out + EscapeHTMLText(plain.mid(pos), false);
    }

    // The decoded text, with where each of its characters lies in the markup: a tag counts as no
    // character, a known entity as one.
    QString decoded;
    // For "x<B>&amp;y</B>" decoded is "x&y", from is 0, 4, 9 and to is 1, 9, 10. A search for "x&"
    // then covers 0 to 9 of the markup, with the "<B>" inside it.
    std::vector<int> from, to;
    for (int i = 0; i < plain.size();) {
        if (plain[i] == QLatin1Char('<')) {
            const qsizetype gt = plain.indexOf(QLatin1Char('>'), i);
            if (gt >= 0) {
                i = static_cast<int>(gt) + 1;
                continue;
            }
        }
        QChar c = plain[i];
        int len = 1;
        // Keeps c as "&" and a length of 1 when no entity is known here, so the loop still
        // advances.
        if (c == QLatin1Char('&')) len = std::max(1, KnownEntityAt(plain, i, true, c));
        decoded += c;
        from.push_back(i);
        to.push_back(i + len);
        i += len;
    }
    const QString copy = matchCase ? decoded : UpperCaseText(decoded);
    // The comparison ignores tags and entities, while the wrapped result keeps them, unescaped
    // because it is markup already.
    if (wholeText) return copy == needle ? open + plain + close : plain;

    QString out;
    int pos = 0;
    for (const auto& [start, length] : Occurrences(copy, needle)) {
        const int a = from[static_cast<std::size_t>(start)],
                  b = to[static_cast<std::size_t>(start + length - 1)];
        out += QStringView(plain).mid(pos, a - pos);
        out += open;
        for (int i = a; i < b;) {
            const int gt =
                plain[i] == QLatin1Char('<') ? static_cast<int>(plain.indexOf(QLatin1Char('>'), i)) : -1;
            if (gt >= 0) {
                const QStringView tag = QStringView(plain).mid(i, gt - i + 1);
                out += tag;
                // A font tag closing inside a match splits the highlight in two:
                // "<FONT>ab</FONT>c" with search "bc" and tag "HI" gives
                // "<FONT>a<HI>b</FONT></HI><HI>c</HI>".
                if (tag.startsWith(QLatin1String("</FONT"), Qt::CaseInsensitive)) out += close + open;
                i = gt + 1;
                continue;
            }
            out += plain[i++];
        }
        out += close;
        pos = b;
    }
    out += QStringView(plain).mid(pos);
    return out;
}

QString RemoveHTMLTagPair(const QString& text, const QString& tagName) {
    const bool hadClosing = text.contains(QLatin1String("</"));
    QString out = RemoveTagPair(text, tagName);
    // Decodes only if the removed pair held the last closing tags, meaning the text is plain
    // again. With other tags left it is still markup and its entities must stay.
    if (hadClosing && !out.contains(QLatin1String("</"))) out = UnescapeHTMLText(out, false);
    return out;
}

// ---- form controls ------------------------------------------------------------------------------

namespace {

struct ControlSpan {
    int Start = 0, End = 0;  // the tag, End exclusive
    THTMLControlTag Tag;
};

std::vector<ControlSpan> ControlTags(const QString& text) {
    std::vector<ControlSpan> spans;
    const QString upper = UpperCaseText(text);
    // The blank after the name keeps longer tag names out. The search runs on the upper-cased
    // copy, but the tag is cut from the original so that values keep their case.
    for (qsizetype i = 0; (i = upper.indexOf(QLatin1String("<CONTROL "), i)) >= 0;) {
        const qsizetype gt = text.indexOf(QLatin1Char('>'), i);
        // A tag that never ends takes in the rest of the text, and the next search then starts at
        // the end and stops the loop.
        const int end = gt < 0 ? static_cast<int>(text.size()) : static_cast<int>(gt) + 1;
        spans.push_back({static_cast<int>(i), end, ParseHTMLControlTag(text.mid(i, end - i))});
        i = end;
    }
    return spans;
}

QString Attribute(const QString& tag, const char* name) {
    // A missing attribute and an empty one both give an empty text.
    QString value;
    FindHTMLAttribute(tag, QLatin1String(name), &value);
    return value;
}

QString ControlTagText(const THTMLControlTag& c, const QString& value) {
    // Escaping turns ">" and quotes in the value into entities; otherwise ControlTags would end
    // the tag at the first ">" of the value. The arguments go into one arg call, so a "%1" within
    // a value is not taken for a placeholder. Attributes that THTMLControlTag does not hold are
    // lost when a tag is rewritten.
    QString tag = QStringLiteral("<CONTROL ID=\"%1\" VALUE=\"%2\" WIDTH=\"%3\" TYPE=\"%4\"")
                      .arg(c.ID, EscapeHTMLText(value, true), c.Width, c.Type);
    if (!c.Height.isEmpty()) tag += QStringLiteral(" HEIGHT=\"%1\"").arg(c.Height);
    if (!c.Prop.isEmpty()) tag += QStringLiteral(" PROP=\"%1\"").arg(EscapeHTMLText(c.Prop, true));
    if (!c.MaxLen.isEmpty()) tag += QStringLiteral(" MAXLEN=\"%1\"").arg(c.MaxLen);
    return tag + QLatin1Char('>');
}

}  // namespace

THTMLControlTag ParseHTMLControlTag(const QString& tag) {
    THTMLControlTag c;
    // The type is upper-cased because later comparisons use names such as "RADIO". Value and Prop
    // are decoded here and escaped again in ControlTagText, so records hold readable text.
    c.Type = UpperCaseText(Attribute(tag, "TYPE"));
    c.ID = Attribute(tag, "ID");
    c.Value = UnescapeHTMLText(Attribute(tag, "VALUE"), true);
    c.Width = Attribute(tag, "WIDTH");
    c.Height = Attribute(tag, "HEIGHT");
    c.Prop = UnescapeHTMLText(Attribute(tag, "PROP"), true);
    c.MaxLen = Attribute(tag, "MAXLEN");
    return c;
}

void ParseHTMLControlTag(const QString& tag, QString& type, QString& id, QString& value, QString& width,
                         QString& height, QString& prop, QString& maxLen) {
    const THTMLControlTag c = ParseHTMLControlTag(tag);
    type = c.Type;
    id = c.ID;
    value = c.Value;
    width = c.Width;
    height = c.Height;
    prop = c.Prop;
    maxLen = c.MaxLen;
}

bool HasHTMLControl(const QString& text) {
    return text.contains(QLatin1String("<CONTROL"), Qt::CaseInsensitive);
}

QString NextHTMLEditControlID(const QString& text, const QString& currentID) {
    // An empty current ID starts at the first control. Otherwise the search begins after the first
    // control with that ID; if it is unknown or no edit control follows, the result is empty, with
    // no return to the start.
    bool passed = currentID.isEmpty();
    for (const ControlSpan& s : ControlTags(text)) {
        if (!passed) {
            passed = s.Tag.ID == currentID;
            continue;
        }
        const QString& t = s.Tag.Type;
        // Whatever is not one of these three types counts as editable, including a control with no
        // type.
        if (t != QLatin1String("BUTTON") && t != QLatin1String("CHECK") && t != QLatin1String("RADIO"))
            return s.Tag.ID;
    }
    return {};
}

bool GetHTMLControlValue(const QString& text, const QString& id, QString& value) {
    // With duplicate IDs the first control in the text wins, here and in the other lookups by ID.
    // Value is left unchanged when none matches.
    for (const ControlSpan& s : ControlTags(text))
        if (s.Tag.ID == id) {
            value = s.Tag.Value;
            return true;
        }
    return false;
}

QString GetHTMLControlProp(const QString& text, const QString& id) {
    for (const ControlSpan& s : ControlTags(text))
        if (s.Tag.ID == id) return s.Tag.Prop;
    return {};
}

int GetHTMLControlMaxLen(const QString& text, const QString& id) {
    for (const ControlSpan& s : ControlTags(text))
        if (s.Tag.ID == id) {
            int n = 0;
            // Text after the number is ignored, so "20px" gives 20. A result of 0 stands for a
            // missing control, an absent limit or a limit of 0 alike.
            return LeadingHTMLInteger(s.Tag.MaxLen, INT32_MIN, INT32_MAX, n) ? n : 0;
        }
    return 0;
}

bool SetHTMLControlValue(QString& text, const QString& id, const QString& newValue) {
    for (const ControlSpan& s : ControlTags(text))
        if (s.Tag.ID == id) {
            // The new value is passed unescaped, as ControlTagText escapes it. The replacement may
            // change the length and make the later spans wrong, so the function returns at once.
            text.replace(s.Start, s.End - s.Start, ControlTagText(s.Tag, newValue));
            return true;
        }
    return false;
}

void ClearHTMLRadioControls(QString& text) {
    // Clears the radio buttons of the whole text, whatever their IDs. Other controls are left
    // exactly as written.
    const std::vector<ControlSpan> spans = ControlTags(text);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)  // from the end: earlier spans stay valid
        if (it->Tag.Type == QLatin1String("RADIO"))
            text.replace(it->Start, it->End - it->Start, ControlTagText(it->Tag, QStringLiteral("FALSE")));
}

}  // namespace grid
