#pragma once
// What the workbook writer puts into a package besides the cells: the fixed parts, and the text
// of a number as a cell holds it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace office::xlsx {

extern const char* const kXmlDeclaration;  // first line of every part
extern const char* const kTheme;           // xl/theme/theme1.xml after the declaration
extern const char* const kStyles;          // xl/styles.xml after it: style 1 is the date format

// Room NumberText needs.
constexpr std::size_t kNumberTextSize = 32;
// Writes a finite number as a cell's value text and returns its length: the shortest text that
// reads back as the same double; a whole number below 1e16 as plain digits, so that readers
// that tell integers from fractions by the text ("1" against "1.5" or "1E+16") see it as before.
std::size_t NumberText(double value, char* out);

// The part that holds the custom document properties, which the digest leaves out: a property
// of it carries the digest.
extern const char* const kCustomPropertiesPart;

// One part of a package as its zip directory describes it: name, uncompressed size and CRC-32.
struct PartSum {
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};
// The digest of a package's parts other than kCustomPropertiesPart, in any order: 16 hex digits.
std::string PartsDigest(std::vector<PartSum> parts);

}  // namespace office::xlsx
