// Fuzz target of the document appender: the bytes are a .docx package, opened and given a caption
// and a table at its bookmark "Grid" (or after a new last paragraph), saved and opened again, as
// the grid appends to a document. A refusal (EOleException) is expected; crashes, hangs, sanitizer
// reports, any other exception and a saved document that does not open again are the faults
// looked for.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "fuzz/fuzz_input_file.h"
#include "platform/office/word_document.h"

#ifdef ZELTO_LIBFUZZER
#include "fuzz/zip_mutator.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace word = office::word;
    static const auto folder = fuzz::ProcessFolder("docx_append_fuzz");
    static const std::string path = (folder / "in.docx").string(), saved = (folder / "out.docx").string();
    fuzz::WriteInput(path, data, size);
    std::unique_ptr<word::Document> doc;
    try {
        doc = word::Document::Open(path);
    } catch (const office::EOleException&) {
        return 0;
    }
    try {
        doc->TypeText("Grid\tcaption\nsecond line");
        doc->TypeParagraph();
        std::optional<word::Range> where;
        if (doc->BookmarkExists("Grid")) {
            where = doc->Goto(word::wdGoToBookmark, "Grid");
        } else {
            doc->AddParagraph();
            const int end = doc->SelectionGoto(word::wdGoToLine, word::wdGoToLast).End();
            where = doc->GetRange(end, end);
        }
        word::Table table = doc->AddTable(*where, 2, 2);
        table.Cell(2, 2).InsertAfter("a\r\nb");
        table.Cell(2, 2).SetParagraphAlignment(word::wdAlignParagraphRight);
    } catch (const office::EOleException&) {
        // A place the document cannot take a table (inside a table) is refused.
        return 0;
    }
    doc->SaveAs(saved);
    if (word::Document::Open(saved)->BodyOutline().empty()) std::abort();
    return 0;
}
