// LibreOffice as an independent RTF producer and reader: its RTF reads with its text and its bold
// and italic runs (where its word processor is installed), and our RTF converted by it to text
// gives our plain text.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QByteArray>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ui/rtf.h"

namespace fs = std::filesystem;
using namespace ui;

namespace {

// Passes files to and from a soffice process through a folder of the test's own. SetUp readies Qt
// and the folder, then each test writes its input, runs Convert and reads the result back. One
// test goes from HTML through LibreOffice's RTF into ReadRtf, the other from WriteRtf through
// LibreOffice to CSV text. The application object is made once per process and before the
// documents, whose fonts and layout need it.
void StartQt() {
    // Static because QGuiApplication keeps a reference to argc and uses argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "ui_tests_slow";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        // Has to come before the constructor, which loads the platform plugin; "offscreen" needs
        // no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

QByteArray ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    // A missing or empty file gives an empty array, so a failed conversion shows up in the
    // caller's checks.
    s << in.rdbuf();
    return QByteArray::fromStdString(s.str());
}

void WriteFile(const fs::path& p, const QByteArray& data) {
    std::ofstream out(p, std::ios::binary);
    out.write(data.constData(), data.size());
}

class LibreOfficeRtf : public ::testing::Test {
protected:
    void SetUp() override {
        StartQt();
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("zelto-lo-rtf-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Converts a file of the folder headless (`options`: the input filter and the target).
    void Convert(const std::string& file, const std::string& options) {
        // The cd makes the output land in the folder, where the tests look for it. The profile
        // inside the folder keeps this run apart from the user's own LibreOffice, and TearDown
        // removes it with the rest.
        const std::string cmd = "cd " + dir.string() + " && soffice -env:UserInstallation=file://" +
                                dir.string() + "/profile --headless " + options + " " + file +
                                " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    fs::path dir;
};

TEST_F(LibreOfficeRtf, ItsRtfReadsWithTextAndRuns) {
    WriteFile(
        dir / "doc.html",
        "<html><head><meta charset=\"utf-8\"></head><body><p>plain <b>bold</b> <i>italic</i> caf\xc3\xa9 "
        "\xe2\x82\xac</p><p>second</p></body></html>");
    Convert("doc.html", "--convert-to 'rtf:Rich Text Format'");
    // Writing RTF takes LibreOffice's word processor; a machine with its spreadsheet alone has
    // no RTF writer.
    if (!fs::exists(dir / "doc.rtf")) GTEST_SKIP() << "LibreOffice Writer is not installed";
    const QByteArray rtf = ReadFile(dir / "doc.rtf");
    ASSERT_TRUE(IsRtf(rtf));
    QTextDocument doc;
    ReadRtf(rtf, doc, TRichCharFormat());
    const QString text = doc.toPlainText();
    // Looks for a part of the text, so extra paragraphs around it do not matter, but the break
    // before "second" does.
    EXPECT_TRUE(text.contains(QStringLiteral("plain bold italic café €\nsecond"))) << text.toStdString();
    bool sawBold = false, sawItalic = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const TRichCharFormat f = TRichCharFormat::FromQt(it.fragment().charFormat(), TRichCharFormat());
            const QString t = it.fragment().text();
            // The run must be the word alone, give or take spaces, so bold that spread to its
            // neighbours fails. The flags start as false, so a word that is not found fails too.
            if (t.contains(QStringLiteral("bold")))
                sawBold = (f.Style & fsBold) && !(f.Style & fsItalic) && t.trimmed() == "bold";
            if (t.contains(QStringLiteral("italic")))
                sawItalic = (f.Style & fsItalic) && !(f.Style & fsBold) && t.trimmed() == "italic";
            if (t.contains(QStringLiteral("plain")) || t.contains(QStringLiteral("second"))) {
                EXPECT_EQ(f.Style & (fsBold | fsItalic), 0) << t.toStdString();
            }
        }
    }
    EXPECT_TRUE(sawBold);
    EXPECT_TRUE(sawItalic);
}

TEST_F(LibreOfficeRtf, OurRtfConvertsToOurPlainText) {
    QTextDocument doc;
    QTextCursor c(&doc);
    TRichCharFormat bold, red;
    bold.Style = fsBold;
    red.Color = RGB(255, 0, 0);
    // The text is raised as well as red, so a control word that slipped into the text would show
    // in the comparison.
    red.OffsetTwips = 40;
    c.insertText(QStringLiteral("bold café € "), bold.ToQt());
    // Braces and the backslash are RTF syntax and have to be escaped to come back as text.
    c.insertText(QStringLiteral("red {brace} \\ x\u00B2"), red.ToQt());
    c.insertBlock();
    c.insertText(QStringLiteral("second Ωmega"), TRichCharFormat().ToQt());
    WriteFile(dir / "ours.rtf", WriteRtf(doc, TRichCharFormat()));
    // The spreadsheet's RTF import reads each paragraph as a row; written as UTF-8 text.
    Convert("ours.rtf",
            "--infilter='Rich Text Format (StarCalc)' --convert-to "
            "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,false,false,false,-1'");
    // The export names its file after the sheet as well as the document.
    QByteArray txt = ReadFile(dir / "ours-Sheet1.csv");
    // Drops the three bytes of the UTF-8 byte order mark, which would otherwise be the first
    // character of the text.
    if (txt.startsWith("\xEF\xBB\xBF")) txt.remove(0, 3);
    QString got = QString::fromUtf8(txt);
    // toPlainText puts a single "\n" between paragraphs and none at the end, so line ends and
    // trailing breaks are brought to that form.
    got.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (got.endsWith('\n')) got.chop(1);
    EXPECT_EQ(got, doc.toPlainText());
}

}  // namespace
