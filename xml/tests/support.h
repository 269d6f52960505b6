#pragma once
// Helpers shared by the XML library's tests.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "xml/xmlreader.h"

namespace xmltest {

struct Tok {
    xml::TXMLReaderTokenType type;
    std::u16string name;
    std::u16string value;
    bool operator==(const Tok&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "{" << t.type << ", " << testing::PrintToString(t.name) << ", "
              << testing::PrintToString(t.value) << "}";
}

// Every token up to the end, the break after the document element or the first error.
inline std::vector<Tok> ReadAll(xml::TXMLReader& reader) {
    std::vector<Tok> tokens;
    xml::PXMLReaderToken t = nullptr;
    while (reader.ReadNextToken(t)) tokens.push_back({t->TokenType, t->TokenName, t->TokenValue});
    return tokens;
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// A document made up as it is read: runs of one piece of text repeated, one after the other.
// Nothing of it is held, so a document of gigabytes costs nothing to offer.
class TGeneratedStream : public xml::TStream {
public:
    struct TRun {
        std::string Text;
        std::int64_t Repeat = 1;
    };
    explicit TGeneratedStream(std::vector<TRun> runs) : runs_(std::move(runs)) {
        for (const TRun& r : runs_) size_ += static_cast<std::int64_t>(r.Text.size()) * r.Repeat;
    }
    std::int64_t Read(void* buffer, std::int64_t count) override {
        auto* out = static_cast<char*>(buffer);
        std::int64_t done = 0, start = 0;
        for (const TRun& run : runs_) {
            const auto width = static_cast<std::int64_t>(run.Text.size());
            const std::int64_t end = start + width * run.Repeat;
            while (done < count && position_ >= start && position_ < end) {
                const std::int64_t at = (position_ - start) % width;
                const std::int64_t n =
                    std::min({count - done, end - position_, width == 1 ? count : width - at});
                if (width == 1)
                    std::memset(out + done, run.Text.front(), static_cast<std::size_t>(n));
                else
                    std::memcpy(out + done, run.Text.data() + at, static_cast<std::size_t>(n));
                done += n;
                position_ += n;
            }
            start = end;
        }
        return done;
    }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, xml::TSeekOrigin origin) override {
        if (origin == xml::TSeekOrigin::soCurrent) offset += position_;
        if (origin == xml::TSeekOrigin::soEnd) offset += size_;
        position_ = std::clamp<std::int64_t>(offset, 0, size_);
        return position_;
    }

private:
    std::vector<TRun> runs_;
    std::int64_t size_ = 0;
    std::int64_t position_ = 0;
};

}  // namespace xmltest
