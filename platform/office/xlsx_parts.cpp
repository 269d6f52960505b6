// The fixed parts of a workbook package: the theme and the cell styles every workbook we write
// carries (one date format besides the default), as spreadsheet programs expect to find them.
#include "platform/office/xlsx_parts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace office::xlsx {

// Supplies what a workbook package needs beside its cells: constant XML text, the text form of a
// number, and a digest that recognises a package by its parts. NumberText writes a double into the
// caller's buffer, and PartsDigest reduces a list of part names, sizes and CRCs to sixteen hex
// digits. Neither keeps state between calls, so threads may use them at once as long as each has
// its own buffer. The theme and styles texts begin at their root elements, so the declaration has
// to be put in front of them, with nothing before it, as XML demands.
const char* const kXmlDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                    "\n";

// The pieces are adjacent literals joined into one string, and many break off in the middle of an
// element, so a piece dropped or moved leaves XML that does not parse. The East Asian font names
// are written out directly, so this source has to be kept and compiled as UTF-8 to match the
// declared encoding. The font in kStyles has the scheme "minor" and so depends on the minorFont
// entry here, whose Latin typeface is the same Calibri.
const char* const kTheme =
    R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme">)"
    R"(<a:themeElements><a:clrScheme name="Office"><a:dk1><a:sysClr val="windowText" lastClr="000000"/>)"
    R"(</a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="1F497D"/>)"
    R"(</a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2><a:accent1><a:srgbClr val="4F81BD"/></a:accent1>)"
    R"(<a:accent2><a:srgbClr val="C0504D"/></a:accent2><a:accent3><a:srgbClr val="9BBB59"/></a:accent3>)"
    R"(<a:accent4><a:srgbClr val="8064A2"/></a:accent4><a:accent5><a:srgbClr val="4BACC6"/></a:accent5>)"
    R"(<a:accent6><a:srgbClr val="F79646"/></a:accent6><a:hlink><a:srgbClr val="0000FF"/></a:hlink>)"
    R"(<a:folHlink><a:srgbClr val="800080"/></a:folHlink></a:clrScheme><a:fontScheme name="Office">)"
    R"(<a:majorFont><a:latin typeface="Cambria"/><a:ea typeface=""/><a:cs typeface=""/>)"
    R"(<a:font script="Jpan" typeface="ＭＳ Ｐゴシック"/><a:font script="Hang" typeface="맑은 고딕"/>)"
    R"(<a:font script="Hans" typeface="宋体"/><a:font script="Hant" typeface="新細明體"/>)"
    R"(<a:font script="Arab" typeface="Times New Roman"/><a:font script="Hebr" typeface="Times New Roman"/>)"
    R"(<a:font script="Thai" typeface="Tahoma"/><a:font script="Ethi" typeface="Nyala"/>)"
    R"(<a:font script="Beng" typeface="Vrinda"/><a:font script="Gujr" typeface="Shruti"/>)"
    R"(<a:font script="Khmr" typeface="MoolBoran"/><a:font script="Knda" typeface="Tunga"/>)"
    R"(<a:font script="Guru" typeface="Raavi"/><a:font script="Cans" typeface="Euphemia"/>)"
    R"(<a:font script="Cher" typeface="Plantagenet Cherokee"/>)"
    R"(<a:font script="Yiii" typeface="Microsoft Yi Baiti"/>)"
    R"(<a:font script="Tibt" typeface="Microsoft Himalaya"/><a:font script="Thaa" typeface="MV Boli"/>)"
    R"(<a:font script="Deva" typeface="Mangal"/><a:font script="Telu" typeface="Gautami"/>)"
    R"(<a:font script="Taml" typeface="Latha"/><a:font script="Syrc" typeface="Estrangelo Edessa"/>)"
    R"(<a:font script="Orya" typeface="Kalinga"/><a:font script="Mlym" typeface="Kartika"/>)"
    R"(<a:font script="Laoo" typeface="DokChampa"/><a:font script="Sinh" typeface="Iskoola Pota"/>)"
    R"(<a:font script="Mong" typeface="Mongolian Baiti"/><a:font script="Viet" typeface="Times New Roman"/>)"
    R"(<a:font script="Uigh" typeface="Microsoft Uighur"/></a:majorFont><a:minorFont>)"
    R"(<a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/>)"
    R"(<a:font script="Jpan" typeface="ＭＳ Ｐゴシック"/><a:font script="Hang" typeface="맑은 고딕"/>)"
    R"(<a:font script="Hans" typeface="宋体"/><a:font script="Hant" typeface="新細明體"/>)"
    R"(<a:font script="Arab" typeface="Arial"/><a:font script="Hebr" typeface="Arial"/>)"
    R"(<a:font script="Thai" typeface="Tahoma"/><a:font script="Ethi" typeface="Nyala"/>)"
    R"(<a:font script="Beng" typeface="Vrinda"/><a:font script="Gujr" typeface="Shruti"/>)"
    R"(<a:font script="Khmr" typeface="DaunPenh"/><a:font script="Knda" typeface="Tunga"/>)"
    R"(<a:font script="Guru" typeface="Raavi"/><a:font script="Cans" typeface="Euphemia"/>)"
    R"(<a:font script="Cher" typeface="Plantagenet Cherokee"/>)"
    R"(<a:font script="Yiii" typeface="Microsoft Yi Baiti"/>)"
    R"(<a:font script="Tibt" typeface="Microsoft Himalaya"/><a:font script="Thaa" typeface="MV Boli"/>)"
    R"(<a:font script="Deva" typeface="Mangal"/><a:font script="Telu" typeface="Gautami"/>)"
    R"(<a:font script="Taml" typeface="Latha"/><a:font script="Syrc" typeface="Estrangelo Edessa"/>)"
    R"(<a:font script="Orya" typeface="Kalinga"/><a:font script="Mlym" typeface="Kartika"/>)"
    R"(<a:font script="Laoo" typeface="DokChampa"/><a:font script="Sinh" typeface="Iskoola Pota"/>)"
    R"(<a:font script="Mong" typeface="Mongolian Baiti"/><a:font script="Viet" typeface="Arial"/>)"
    R"(<a:font script="Uigh" typeface="Microsoft Uighur"/></a:minorFont></a:fontScheme>)"
    R"(<a:fmtScheme name="Office"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="50000"/>)"
    R"(<a:satMod val="300000"/></a:schemeClr></a:gs><a:gs pos="35000"><a:schemeClr val="phClr">)"
    R"(<a:tint val="37000"/><a:satMod val="300000"/></a:schemeClr></a:gs><a:gs pos="100000">)"
    R"(<a:schemeClr val="phClr"><a:tint val="15000"/><a:satMod val="350000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:lin ang="16200000" scaled="1"/></a:gradFill><a:gradFill rotWithShape="1"><a:gsLst>)"
    R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:shade val="51000"/><a:satMod val="130000"/></a:schemeClr>)"
    R"(</a:gs><a:gs pos="80000"><a:schemeClr val="phClr"><a:shade val="93000"/><a:satMod val="130000"/>)"
    R"(</a:schemeClr></a:gs><a:gs pos="100000"><a:schemeClr val="phClr"><a:shade val="94000"/>)"
    R"(<a:satMod val="135000"/></a:schemeClr></a:gs></a:gsLst><a:lin ang="16200000" scaled="0"/>)"
    R"(</a:gradFill></a:fillStyleLst><a:lnStyleLst><a:ln w="9525" cap="flat" cmpd="sng" algn="ctr">)"
    R"(<a:solidFill><a:schemeClr val="phClr"><a:shade val="95000"/><a:satMod val="105000"/></a:schemeClr>)"
    R"(</a:solidFill><a:prstDash val="solid"/></a:ln><a:ln w="25400" cap="flat" cmpd="sng" algn="ctr">)"
    R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:prstDash val="solid"/></a:ln>)"
    R"(<a:ln w="38100" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/>)"
    R"(</a:solidFill><a:prstDash val="solid"/></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle>)"
    R"(<a:effectLst><a:outerShdw blurRad="40000" dist="20000" dir="5400000" rotWithShape="0">)"
    R"(<a:srgbClr val="000000"><a:alpha val="38000"/></a:srgbClr></a:outerShdw></a:effectLst>)"
    R"(</a:effectStyle><a:effectStyle><a:effectLst>)"
    R"(<a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0"><a:srgbClr val="000000">)"
    R"(<a:alpha val="35000"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle><a:effectStyle>)"
    R"(<a:effectLst><a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0">)"
    R"(<a:srgbClr val="000000"><a:alpha val="35000"/></a:srgbClr></a:outerShdw></a:effectLst><a:scene3d>)"
    R"(<a:camera prst="orthographicFront"><a:rot lat="0" lon="0" rev="0"/></a:camera>)"
    R"(<a:lightRig rig="threePt" dir="t"><a:rot lat="0" lon="0" rev="1200000"/></a:lightRig></a:scene3d>)"
    R"(<a:sp3d><a:bevelT w="63500" h="25400"/></a:sp3d></a:effectStyle></a:effectStyleLst>)"
    R"(<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:gradFill rotWithShape="1">)"
    R"(<a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="40000"/><a:satMod val="350000"/>)"
    R"(</a:schemeClr></a:gs><a:gs pos="40000"><a:schemeClr val="phClr"><a:tint val="45000"/>)"
    R"(<a:shade val="99000"/><a:satMod val="350000"/></a:schemeClr></a:gs><a:gs pos="100000">)"
    R"(<a:schemeClr val="phClr"><a:shade val="20000"/><a:satMod val="255000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="-80000" r="50000" b="180000"/></a:path>)"
    R"(</a:gradFill><a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr">)"
    R"(<a:tint val="80000"/><a:satMod val="300000"/></a:schemeClr></a:gs><a:gs pos="100000">)"
    R"(<a:schemeClr val="phClr"><a:shade val="30000"/><a:satMod val="200000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>)"
    R"(</a:gradFill></a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>)"
    R"(<a:extraClrSchemeLst/></a:theme>)"
    "\n";

// A cell picks its format by position in cellXfs, counting from 0: style 0 is the default and
// style 1 the date format, tied to its numFmt by the id 164, where custom format ids begin. A new
// format belongs at the end of the list, since inserting one earlier would restyle cells that use
// the later positions. Each count attribute has to follow the number of its children. The first
// two fills, none and gray125, are reserved by spreadsheet programs, so a fill of our own would
// come third.
const char* const kStyles =
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1">)"
    R"(<numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts><fonts count="1"><font><sz val="11"/>)"
    R"(<color theme="1"/><name val="Calibri"/><family val="2"/><scheme val="minor"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill>)"
    R"(<patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/>)"
    R"(<bottom/><diagonal/></border></borders><cellStyleXfs count="1">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(<dxfs count="0"/>)"
    R"(<tableStyles count="0" defaultTableStyle="TableStyleMedium9" defaultPivotStyle="PivotStyleLight16"/>)"
    R"(</styleSheet>)";

// Writes the shortest text that reads back as the same double, whatever the locale, and returns
// its length. No terminating zero is written, so the caller must use the returned length. The
// value should be finite: infinities and NaN come out as words, not digits.
std::size_t NumberText(double value, char* out) {
    // The conversion's error code is not looked at, so the buffer must hold the longest result.
    // That is 24 characters, as in -2.2250738585072014E-308; a whole number below 1e16 takes at
    // most 16 digits and a sign.
    char* const end = out + kNumberTextSize;
    // Whole numbers below 1e16 keep their digits (the shortest form of 1e15 is "1e+15"), larger
    // ones take an exponent (the shortest form of 2^60 is its digits): a reader tells an integer
    // from a fraction by the text.
    const double magnitude = std::fabs(value);
    // The size test has to come first: every finite double from 1e16 up is whole, so the second
    // branch would otherwise take it and write all its digits, 301 of them for 1e300. Traced
    // through: 1e15 gives "1000000000000000", 1e16 gives "1e+16", 2^60 gives
    // "1.152921504606847e+18" and 0.1 stays "0.1".
    const auto r = magnitude >= 1e16 ? std::to_chars(out, end, value, std::chars_format::scientific)
                   : value == std::trunc(value) ? std::to_chars(out, end, value, std::chars_format::fixed)
                                                : std::to_chars(out, end, value);
    // The walk ends at r.ptr because nothing marks the end of the text in the buffer. A finite
    // number has at most one 'e', so 1e-7, converted to "1e-07", becomes "1E-07".
    for (char* p = out; p != r.ptr; ++p)
        if (*p == 'e') *p = 'E';  // the exponent as spreadsheet programs write it
    return static_cast<std::size_t>(r.ptr - out);
}

// Compared byte for byte with the part names in PartsDigest, so the name a package is written with
// must match this spelling exactly, case included.
const char* const kCustomPropertiesPart = "docProps/custom.xml";

// The zip directory already holds each part's size and CRC-32, so a package is checked without
// inflating its sheets; a program that saves a workbook writes every part anew (styles, the
// document properties, the workbook part), and a sheet or part added or taken away changes the
// list of names. FNV-1a over the parts in name order, each as its name, a zero byte, the size
// and the CRC in little-endian bytes.
std::string PartsDigest(std::vector<PartSum> parts) {
    // The digest is itself saved as a custom property, so counting this part would make the value
    // depend on itself. It also means that a change to the custom properties alone leaves the
    // digest as it was. The list was passed by value, so erasing and sorting leave the caller's
    // copy untouched.
    std::erase_if(parts, [](const PartSum& p) { return p.name == kCustomPropertiesPart; });
    // Makes the result independent of the order in which the parts were listed. Parts of equal
    // name would have no settled order between them, so names are expected to be distinct.
    std::sort(parts.begin(), parts.end(), [](const PartSum& a, const PartSum& b) { return a.name < b.name; });
    // The standard 64-bit FNV offset basis, and the result for an empty list, "cbf29ce484222325".
    // Another start value would make every digest already saved in a file fail to match.
    std::uint64_t h = 14695981039346656037ull;
    // Exclusive-or before multiplication is what makes this the 1a variant, so the two steps
    // cannot be swapped. The product wraps modulo 2^64, which is well defined for unsigned
    // numbers. Since h is captured by reference, one running value passes through all parts.
    const auto add = [&h](unsigned char byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    // A part adds its name length plus 13 bytes: "a.xml" feeds 5 + 1 + 8 + 4 = 18.
    for (const PartSum& p : parts) {
        for (const char c : p.name) add(static_cast<unsigned char>(c));
        // Marks where the name, the one field of varying length, stops; without it the name's last
        // bytes and the first bytes of the size could not be told apart.
        add(0);
        // Shifting the value, instead of reading its memory, gives the same bytes on any machine.
        // A size of 300 (0x12C) feeds 2C, 01 and six zeros.
        for (int i = 0; i < 8; ++i) add(static_cast<unsigned char>(p.size >> (8 * i)));
        // Four bytes cover a CRC-32; 0x12345678 feeds 78, 56, 34, 12.
        for (int i = 0; i < 4; ++i) add(static_cast<unsigned char>(p.crc >> (8 * i)));
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digest(16, '0');
    // Takes the lowest four bits each time and fills from the right, so the highest digit ends up
    // first and leading zeros stay: 0xAB would give "00000000000000ab". Sixteen steps use up all
    // 64 bits. Width and lower case are part of the saved form, so changing either would break
    // comparison with files already written.
    for (int i = 15; i >= 0; --i, h >>= 4) digest[static_cast<std::size_t>(i)] = kHex[h & 15];
    return digest;
}

}  // namespace office::xlsx
