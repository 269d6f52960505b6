#pragma once
// Free routines on cell texts that sorting, filtering, painting, editing and the file formats of
// the grid share: classifying a text, pulling a number or a date out of it, stepping dates,
// converting line breaks and quotes, case, positions and counts.
//
// Texts are UTF-16 and positions are 1-based (0 = not found). A routine that takes `QString&`
// updates its argument; the others leave their arguments alone. Locale values (separators, the
// short date format) come from the FormatSettings handed in, never from the process. Case mapping
// is the simple one, unit by unit, so a text never changes its length. Integers in texts follow
// the run-time's integer rule (rtl::StrToInt): leading blanks, a sign, decimal digits or
// hexadecimal after "$", "x" or "0x", nothing after. Failure shows in the result (0, empty, false,
// kind 2; the US and EU short-date parsers answer 0); only IncrementDate's impossible results
// raise, as its callers expect.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/rtl/dates.h"
#include "platform/rtl/format_settings.h"
#include "platform/ui/graphics.h"

namespace grid {

// Left, Top, Right and Bottom as column and row indexes, all inclusive.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// ---- classification and numbers --------------------------------------------------------------

// Cell text kinds of CellTextKind.
enum : int {
    ctkPlain = 0,
    ctkHTML = 1,
    ctkRichText = 2,
    ctkFormula = 3,
    ctkURL = 4,
    ctkWideText = 5,
};
// "=" first: formula; the wide-text mark: wide text (formula when the wide text begins with "=");
// "{\": rich text; with allowHTML, a "<" followed by "/", "B", "C", "I" or "P" in either case:
// HTML; a URL prefix: URL; else plain.
int CellTextKind(const QString& text, bool allowHTML);

// Number kinds of NumericTextKind (3 and 4 are not used).
enum : int { ntkInteger = 0, ntkFloat = 1, ntkNotNumber = 2, ntkScientific = 5 };
// No trimming; the settings' thousands separator T and decimal separator D. Integer: number
// characters and a "-" in first place only. Float: also T and D, each T at least 4 positions after
// the one before. Scientific: number characters, D, "e", "E", "+", "-", one "e"/"E" not first,
// no "e", "E", "+" or "-" last (and two "-" count as one). More than one "-" or D: not a number.
int NumericTextKind(const QString& text, const rtl::FormatSettings& fs);

// A unit of the Unicode number categories (decimal digit, letter number, other number): in ASCII
// only "0".."9"; above it also superscript digits, vulgar fractions and the like.
bool IsNumberChar(QChar c);
bool IsDigitChar(QChar c);

// The number in a text, invariant: '(1,234.50)' gives '-1234.50', '€ -12' gives '-12', '12 kg'
// gives '12'.
QString ExtractNumericText(const QString& text, const rtl::FormatSettings& fs);

// The text holds "://" or "mailto:" (case as written).
bool HasURLPrefix(const QString& text);
// Deletes up to and including the first "://", else the first "mailto:".
void StripURLProtocol(QString& text);
// "R<row>C<column>" in either case, longer than 3 characters, each number by the integer rule:
// point.x() = column, point.y() = row. Any other text gives false and leaves point alone.
bool ParseR1C1Reference(const QString& text, QPoint& point);

// Six upper-case hexadecimal digits: red, green, blue (system colours are not resolved).
QString ColorToHexRGB(ui::TColor colour);
// Each channel of the resolved colour halved (shifted right by one bit).
ui::TColor HalveColorBrightness(ui::TColor colour);
// Each channel c of the resolved colour becomes round(c · percent / 100 + c), kept in 0..255.
ui::TColor ShiftColorBrightness(ui::TColor colour, int percent);

// ---- dates ------------------------------------------------------------------------------------

// Day, month and year in the order of "D", "M" and "Y" in the settings' short date format,
// separated by its date separator, then an optional blank and h:n[:s] with its time separator.
// False for a format lacking one of D, M, Y, for a missing separator, a part that is no integer,
// a day above 31, a month above 12, an hour above 23, minutes above 59, seconds above 60 or an
// impossible date or time (no value stored then). A time part without a time separator stores
// the date and answers false. The year is taken as written.
bool ParseShortDateText(const QString& text, rtl::TDateTime& value, const rtl::FormatSettings& fs);
// month/day/year (US) and day/month/year (EU); the separator is "/" when the text holds one, else
// ".", else "-". A year written with one or two digits is placed by the century rule (25 or less:
// 2000 + year; else 1900 + year); a longer one is taken as written. A text not in the form, or an
// impossible date, gives 0 (the date sort counts it as unparsable).
rtl::TDateTime ParseUSShortDate(const QString& text);
rtl::TDateTime ParseEUShortDate(const QString& text);
// Only days non-zero: date + days. Only years: the same month and day that many years on. Only
// months: the same day that many months on (one wrap of the year at most). Otherwise date +
// increment. An impossible result (31 April, a step past one year's wrap) raises EConvertError.
rtl::TDateTime IncrementDate(int16_t years, int16_t months, int16_t days, rtl::TDateTime date,
                             double increment);

// ---- comparison and limits --------------------------------------------------------------------

// Natural order, negative, zero or positive: runs of ASCII digits compare by their value (leading
// zeros ignored), other units compare without case (simple lower-case mapping, unit by unit), a
// text that ends first comes first, and texts equal by these rules are ordered ordinally, so only
// equal texts give zero. 'file2' comes before 'file10'; 'a' before 'B'.
int NaturalCompareText(const QString& a, const QString& b);

int MaxOfTwo(int a, int b);
int MinOfTwo(int a, int b);
// high when value > high, else low when value < low, else value (the upper bound is tested first).
int LimitToRange(int value, int low, int high);
// value when min = max; else min when min > 0 and value < min, else value; then max when max > 0
// and value > max (compared with the value passed in).
int ApplyMinMaxLimits(int value, int min, int max);
bool CellInGridRect(const TGridRect& rect, int col, int row);

// ---- searching, splitting and counting --------------------------------------------------------
// An empty search text or delimiter is never found.

int FindCharPos(QChar c, const QString& text);
// As FindCharPos; pos is written only when c is found.
int FindCharPosVar(QChar c, const QString& text, int& pos);
// First position of sub, also written to pos.
int FindTextPosVar(const QString& sub, const QString& text, int& pos);
// Position of sub in the text upper-cased by ASCII rules; sub is not converted.
int PosInUpperCase(const QString& sub, const QString& text);
// The text before the first delimiter; that part and the delimiter's first character are deleted
// from text. Without the delimiter: empty, and text unchanged.
QString CutTextBefore(QString& text, const QString& delimiter);
// Appends to list each part before a delimiter (deleting it and the delimiter's first character),
// then the remainder, even when empty. Note the order: delimiter first, then text.
void SplitTextToList(const QString& delimiter, const QString& text, QStringList& list);
QString ConcatStringList(const QStringList& list);
int CountCharInText(QChar c, const QString& text);
int CountCharOccurrences(QChar c, const QString& text);
// The position where the first run of quote characters of odd length ends when another character
// follows it, or the last position when the text ends in a quote character; 0 when none. pos
// receives the result. With '#': 'ab#c' 3, 'a##b#' 5, 'a##b' 0.
int FindClosingQuotePos(QChar quote, const QString& text, int& pos);
// How often FindClosingQuotePos finds a position when the text is cut after each one found.
int CountClosingQuotes(QChar quote, const QString& text);

// ---- case and characters ----------------------------------------------------------------------

// Each unit mapped to upper (lower) case on its own.
QString UpperCaseText(const QString& text);
QString LowerCaseText(const QString& text);
// Only the ASCII letters a-z mapped to upper case; every other unit kept.
QString AsciiUpperCaseText(const QString& text);
// Equal texts when ASCII letters are compared without regard to case.
bool SameTextAscii(const QString& a, const QString& b);
// Blanks and control characters (up to U+0020) removed at both ends.
QString TrimBlanksAndControls(const QString& text);

// Words capitalised after a blank, "'", ",", "-" or "."; also after "Mc" ('mcdonald' gives
// 'McDonald') and for the Roman numerals II and III ending a name ('henry iii' gives 'Henry III').
QString ProperCaseText(const QString& text);
// Canonical decomposition, keeping the units below 256: 'é' becomes 'e'; the accent is dropped.
QString RemoveDiacritics(const QString& text);
// Every character becomes c (password masking).
void FillWithChar(QString& text, QChar c);
// Every double-quote character doubled.
QString DoubleQuoteChars(const QString& text);
// Every pair c c collapsed into one c.
QString UndoubleChar(QChar c, const QString& text);

// ---- line breaks (CR = U+000D, LF = U+000A) ---------------------------------------------------

// Each CR becomes "<br>"; LF kept.
QString CRToBRTags(const QString& text);
// Each two-character "\n" becomes one CR.
QString BackslashNToCR(const QString& text);
// Each CR becomes "\n"; each LF is dropped.
QString CRToBackslashN(const QString& text);
// Each CR LF becomes U+000B, then the text is enclosed in double quotes.
void QuoteMultilineCSVField(QString& text);
// Each CR LF becomes LF.
void CRLFToLFOnly(QString& text);
// Each U+000B becomes CR LF.
void VTToCRLF(QString& text);
// Each CR becomes "~"; each LF is dropped.
void LineBreaksToTilde(QString& text);
// Each "~" becomes CR LF; a text that is exactly "^" becomes empty.
void TildeToLineBreaks(QString& text);
QString RemoveCRChars(const QString& text);
QString CRToLF(const QString& text);
// Only when the text holds a CR: CR becomes U+0009, LF U+0008, U+0000 U+0001.
QString LineBreaksToControlChars(const QString& text);
// Only when the text holds U+0008: U+0009 becomes CR, U+0008 LF, U+0001 U+0000; then the whole
// text when whole is true, else its first line.
QString ControlCharsToLineBreaks(const QString& text, bool whole);
// Code-page hooks on the lines of text files; texts are UTF-16 throughout, so they leave the text
// as it is.
QString ConvertToOEMText(const QString& text);
QString ConvertFromOEMText(const QString& text);

// ---- lines ------------------------------------------------------------------------------------

// The text before the first CR (the whole text when there is none); it, the CR and an LF right
// after it are removed from text, which keeps the rest when keepRest is true and a CR was found,
// else becomes empty.
QString SplitFirstLine(QString& text, bool keepRest);
// 1 when multiLine is false; else 1 plus one for each CR (taken with the unit after it) that more
// text follows. A trailing line break adds no line.
int TextLineCount(const QString& text, bool multiLine);
// The widest line on the canvas in its current font, empty lines included; the first of equally
// wide lines.
QString WidestTextLine(ui::TCanvas& canvas, const QString& text);

}  // namespace grid
