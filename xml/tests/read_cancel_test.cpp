// A read handed a cancel request stops within a block of its input once the request is set,
// wherever it is (between elements, inside one long token, in a DTD), raising EReadCancelled and
// leaving no document behind; a request never set reads as no request does.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support.h"
#include "xml/dom.h"

using namespace xml;
using xmltest::ReadAll;
using xmltest::TGeneratedStream;
using xmltest::Tok;

namespace {

// The generated document, with a hook once reading has taken in `at` bytes: sets the flag then,
// and keeps how many bytes had been taken in at that moment.
class TRequestingStream : public TStream {
public:
    TRequestingStream(std::vector<TGeneratedStream::TRun> runs, std::int64_t at, std::atomic<bool>& flag)
        : source_(std::move(runs)), at_(at), flag_(flag) {}
    std::int64_t Read(void* buffer, std::int64_t count) override {
        const std::int64_t n = source_.Read(buffer, count);
        taken_ += n;
        if (requestedAt_ < 0 && taken_ >= at_) {
            flag_.store(true);
            requestedAt_ = taken_;
        }
        return n;
    }
    std::int64_t Write(const void*, std::int64_t) override { return 0; }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        const std::int64_t p = source_.Seek(offset, origin);
        taken_ = std::max(taken_, p);
        return p;
    }
    std::int64_t GetSize() override { return source_.GetSize(); }
    std::int64_t Taken() const { return taken_; }
    std::int64_t RequestedAt() const { return requestedAt_; }

private:
    TGeneratedStream source_;
    std::int64_t at_;
    std::atomic<bool>& flag_;
    std::int64_t taken_ = 0;
    std::int64_t requestedAt_ = -1;
};

struct Shape {
    const char* what;
    std::vector<TGeneratedStream::TRun> runs;
};

// Each far longer than any read lets pass after a request: a read that went on would take seconds.
std::vector<Shape> Shapes() {
    return {
        {"elements with attributes and text",
         {{"<a>"}, {"<b c=\"1\">text &amp; more</b>\n", 40000000}, {"</a>"}}},
        {"one comment of 15 M characters", {{"<a><!--"}, {"x", 15000000}, {"--></a>"}}},
        {"one text of 15 M characters", {{"<a>"}, {"y", 15000000}, {"</a>"}}},
        {"an internal DTD subset", {{"<!DOCTYPE a ["}, {"<!-- declared later -->\n", 10000000}, {"]><a/>"}}},
        {"UTF-16 text",
         {{"\xFF\xFE<\0a\0>\0"}, {std::string("z\0", 2), 100000000}, {std::string("<\0/\0a\0>\0", 8)}}},
    };
}

constexpr std::int64_t kRequestAt = 1 << 20;
// What may be taken in after the request: the block the request came in, and the next one that
// the buffered window may have asked for already.
constexpr std::int64_t kBlocksAfter = 2 * 16384;

}  // namespace

TEST(ReadCancel, ARequestSetDuringAReadEndsItWithinABlock) {
    for (const Shape& shape : Shapes()) {
        for (const bool document : {false, true}) {
            SCOPED_TRACE(std::string(shape.what) + (document ? ", into a document" : ", token by token"));
            std::atomic<bool> cancel{false};
            TRequestingStream stream(shape.runs, kRequestAt, cancel);
            if (document) {
                IXMLDocument doc = NewXMLDocument();
                doc->ReaderSettings().SetCancelRequest(&cancel);
                EXPECT_THROW(doc->LoadFromStream(stream), EReadCancelled);
                // Nothing of it is left, and it is no parse error.
                EXPECT_EQ(nullptr, doc->Node()->FirstChild());
                EXPECT_EQ(nullptr, doc->ParseError());
            } else {
                TXMLReader reader;
                reader.ReaderSettings().SetCancelRequest(&cancel);
                reader.InitStream(stream);
                EXPECT_THROW(ReadAll(reader), EReadCancelled);
                EXPECT_EQ(nullptr, reader.ParseError());
            }
            ASSERT_GE(stream.RequestedAt(), kRequestAt);
            EXPECT_LE(stream.Taken() - stream.RequestedAt(), kBlocksAfter);
        }
    }
}

// A request already set when the read begins ends it at its first block; the document keeps the
// request, and once it is cleared the same document loads.
TEST(ReadCancel, ARequestSetBeforeTheReadEndsItAtTheFirstBlock) {
    std::atomic<bool> cancel{true};
    IXMLDocument doc = NewXMLDocument();
    doc->ReaderSettings().SetCancelRequest(&cancel);
    EXPECT_THROW(doc->LoadFromXML_UTF8("<a><b>1</b></a>"), EReadCancelled);
    EXPECT_EQ(nullptr, doc->DocumentElement());
    cancel.store(false);
    ASSERT_TRUE(doc->LoadFromXML_UTF8("<a><b>1</b></a>"));
    EXPECT_EQ(u"1", doc->DocumentElement()->FirstChild()->Text());
}

// A request that is never set changes nothing: the same tokens and the same tree, over documents of
// many blocks in both encodings, with a DTD, references, comments, CDATA and instructions, and one
// that is not well-formed keeps its error.
TEST(ReadCancel, ARequestNeverSetReadsAsNoRequest) {
    std::string body;
    for (int i = 0; i < 5000; ++i)
        body += "<r n=\"" + std::to_string(i) + "\">&e; &#x41;<![CDATA[<c>]]><!-- " + std::to_string(i) +
                " --><?pi x?></r>\r\n";
    const std::string wellFormed =
        "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e \"ent\">]><d>" + body + "</d>";
    std::u16string wide;
    for (const char c : wellFormed) wide.push_back(static_cast<char16_t>(c));
    const std::string broken = "<d>" + body + "</e>";
    std::atomic<bool> never{false};
    for (const auto& [what, load] : std::vector<std::pair<const char*, std::function<bool(TXMLDocument&)>>>{
             {"UTF-8", [&](TXMLDocument& d) { return d.LoadFromXML_UTF8(wellFormed); }},
             {"UTF-16", [&](TXMLDocument& d) { return d.LoadFromXML(wide); }},
             {"not well-formed", [&](TXMLDocument& d) { return d.LoadFromXML_UTF8(broken); }}}) {
        SCOPED_TRACE(what);
        IXMLDocument plain = NewXMLDocument(), watched = NewXMLDocument();
        watched->ReaderSettings().SetCancelRequest(&never);
        const bool plainLoaded = load(*plain);
        EXPECT_EQ(plainLoaded, load(*watched));
        EXPECT_EQ(plain->Node()->XML(), watched->Node()->XML());
        EXPECT_EQ(plainLoaded, plain->ParseError() == nullptr);
        if (!plainLoaded) {
            ASSERT_NE(nullptr, watched->ParseError());
            EXPECT_EQ(plain->ParseError()->Reason(), watched->ParseError()->Reason());
            EXPECT_EQ(plain->ParseError()->Line(), watched->ParseError()->Line());
        }
    }
    TXMLReader plain, watched;
    watched.ReaderSettings().SetCancelRequest(&never);
    plain.InitXML_UTF8(wellFormed);
    watched.InitXML_UTF8(wellFormed);
    const auto tokens = ReadAll(plain);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(Tok({rtCloseElement, u"d", u""}), tokens.back());
    EXPECT_EQ(tokens, ReadAll(watched));
}
