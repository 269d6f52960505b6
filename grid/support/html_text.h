#pragma once
// The mini-HTML of cell texts as plain strings: the colour-name and entity tables the renderer and
// these routines share, colour values, escaping and unescaping, turning markup into plain text,
// wrapping search matches in a highlight tag, and reading and rewriting the CONTROL tags that put
// form controls into cells. Nothing here keeps state; malformed markup never raises.
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/ui/graphics.h"

namespace grid {

// ---- tables -----------------------------------------------------------------------------------

struct THTMLColorName {
    const char* Name;  // lower case, without the "cl" prefix
    ui::TColor Color;
};
// 40 names sorted for binary search ("3ddkshadow" and "graytext" share one value).
const std::vector<THTMLColorName>& HTMLColorNames();

struct THTMLEntity {
    char16_t Char;
    const char* Name;  // "&eacute;", with its case
};
// 51 accented letters and signs, in the order the decoders replace them.
const std::vector<THTMLEntity>& HTMLEntities();

// ---- colours ----------------------------------------------------------------------------------

// "#RRGGBB": two hexadecimal digits each for red, green and blue; a pair with a digit missing or
// not hexadecimal counts 0. Otherwise the text must begin "cl" and the rest is looked up (case as
// written) in the name table; anything else gives black. Callers lower-case names first.
ui::TColor HTMLColorByName(const QString& text);
// An attribute value beginning "#", read like the "#" form above (upper or lower case digits).
ui::TColor HTMLHexColor(const QString& text);

// ---- attributes -------------------------------------------------------------------------------

// Finds the attribute `name` (upper case) in a tag: only where a name can start (after a blank,
// "<", "/" or a quote's end, never inside a quoted value) and ending where a name ends. `value`
// receives the quoted value after "=" (empty when the value is not quoted); `rawAfterEquals`, when
// given, the unquoted rest after "=" (for SIZE="3" and SIZE=3 alike).
bool FindHTMLAttribute(const QString& tag, const QString& name, QString* value,
                       QString* rawAfterEquals = nullptr);
// A leading integer (blanks, sign, digits) of a value, held to [low, high]; false when there are
// no digits.
bool LeadingHTMLInteger(const QString& value, int low, int high, int& result);

// ---- entities and small text forms ------------------------------------------------------------

// One pass: "&" "&amp;", '"' "&quot;", "<" "&lt;", ">" "&gt;"; with the table its characters
// become their entity names.
QString EscapeHTMLText(const QString& text, bool withTable);
// Mini-HTML made safe to put into a web page: its own tags (A, B, BLINK, BODY, BR, CONTROL, E, FONT,
// HI, HR, I, IMG, IND, LI, P, R, S, SHAD, SUB, SUP, U, UL, Z) stay with their attributes, but for
// event handlers ("on..."), "style" and values that are script addresses ("javascript:",
// "vbscript:", "data:"); every other "<" (script, a table cell's end tag, a frame, a comment, a tag
// left open) is escaped and shows as text, and so is an "&" that starts no entity.
QString SafeHTMLMarkup(const QString& text);
// Whether a link or picture address would run script in a browser: the value is read as a browser
// reads an attribute and then a URL (character references decoded, decimal and hexadecimal with or
// without ";", and the named ones that give ASCII; tabs and line ends dropped wherever they stand;
// blanks and control characters trimmed at both ends; case folded) and judged by its scheme:
// "javascript:", "vbscript:" and "data:" run. A reference left undecoded before the scheme's end
// counts as script too, since a browser may know a name this table does not.
bool IsScriptAddress(const QString& value);
// One pass, the inverse of EscapeHTMLText: "&lt;", "&gt;", "&amp;", "&quot;" and, with the table,
// its names (case as spelled). A text already unescaped once is never unescaped again, so
// "&amp;quot;" gives "&quot;".
QString UnescapeHTMLText(const QString& text, bool withTable);
// Each blank of the text becomes "&nbsp;"; the blanks inside tags (markup kept as mini-HTML) stay.
QString SpacesToNbsp(const QString& text);
// Each CR becomes "<BR>" (a space when multiLine is false); each LF is dropped.
QString LineBreaksToBRTags(const QString& text, bool multiLine);
// Each "<#" loses its "<" and the first ">" after it: "<#name>" becomes "#name".
QString UnwrapHashPlaceholders(const QString& text);
QString MaskedPasswordText(const QString& text);
// Replaces the first occurrence of find (ASCII letters without case); false when there is none or
// find is empty.
bool ReplaceFirstIgnoreCase(const QString& find, const QString& replaceWith, QString& text);

// ---- plain text -------------------------------------------------------------------------------

// "<BR>" and "<HR>" become CR LF, every other tag ("<" to the next ">") is removed; a "<" without
// a later ">" and what follows it stay.
QString HTMLToPlainText(const QString& text);
// While the next "<" comes before the next ">", the text before it is kept and the tag removed;
// then the rest is kept as it is. Line-break tags are not converted.
QString StripHTMLTags(const QString& text);

// ---- highlighting -----------------------------------------------------------------------------

// The text with every occurrence of search wrapped in <TAGNAME>...</TAGNAME> (tag name upper
// case), earlier such tags removed. A text without "</" is matched as written and escaped around
// the matches; in markup, matches are found in the decoded text (tags count nothing, a known
// entity one character) and mapped back, closing and reopening the highlight around "</FONT".
// wholeText wraps the whole text only when all of it matches. Case folding is unit by unit, so a
// match never shifts. An empty search wraps nothing.
QString WrapMatchesInHTMLTag(const QString& text, const QString& search, const QString& tagName,
                             bool wholeText, bool matchCase);
// Removes every <tagName> and </tagName> (without case); a text that held "</" and holds none
// after it is unescaped (without the table).
QString RemoveHTMLTagPair(const QString& text, const QString& tagName);

// ---- form controls ----------------------------------------------------------------------------

struct THTMLControlTag {
    QString Type;  // upper case
    QString ID, Value, Width, Height, Prop, MaxLen;
};
// The attributes of one CONTROL tag; Value and Prop unescaped with the table.
void ParseHTMLControlTag(const QString& tag, QString& type, QString& id, QString& value, QString& width,
                         QString& height, QString& prop, QString& maxLen);
THTMLControlTag ParseHTMLControlTag(const QString& tag);
bool HasHTMLControl(const QString& text);
// The ID of the first control after the one with currentID (the first of all when currentID is
// empty) that is not a BUTTON, CHECK or RADIO; empty when none.
QString NextHTMLEditControlID(const QString& text, const QString& currentID);
// VALUE of the first control with that ID; false (value unchanged) when none.
bool GetHTMLControlValue(const QString& text, const QString& id, QString& value);
QString GetHTMLControlProp(const QString& text, const QString& id);
int GetHTMLControlMaxLen(const QString& text, const QString& id);
// Rewrites the first control with that ID as <CONTROL ID VALUE WIDTH TYPE [HEIGHT] [PROP] [MAXLEN]>
// with the new value; false and the text unchanged when no control has the ID.
bool SetHTMLControlValue(QString& text, const QString& id, const QString& newValue);
// VALUE="FALSE" on every RADIO control.
void ClearHTMLRadioControls(QString& text);

}  // namespace grid
