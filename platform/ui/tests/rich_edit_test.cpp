// The rich edit: loading and saving, sizes it asks for, drawing a range into a canvas, the keys
// through real Qt events, attributes and the clipboard.
#include "harness.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/printing.h"
#include "platform/ui/rich_edit.h"

#include <gtest/gtest.h>
#include <QFontMetricsF>
#include <cmath>
#include <memory>
#include <vector>

using namespace ui;

namespace {

class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.reset(uitest::NewForm(0, 0, 400, 300));
        edit = new TRichEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(10, 10, 200, 120);
        edit->OnChange = [this](TControl*) { ++changes; };
        edit->OnSelectionChange = [this](TControl*) { ++selChanges; };
        edit->OnResizeRequest = [this](TControl*, const TRect& r) { requests.push_back(r); };
    }
    void Load(const QByteArray& data) {
        rtl::TMemoryStream s(std::vector<std::uint8_t>(data.begin(), data.end()));
        edit->Lines().LoadFromStream(&s);
    }
    QByteArray Save() {
        rtl::TMemoryStream s;
        edit->Lines().SaveToStream(&s);
        return QByteArray(reinterpret_cast<const char*>(s.Memory()), static_cast<qsizetype>(s.Size()));
    }
    TPoint PosFromChar(int i) {
        const LRESULT r = edit->Perform(EM_POSFROMCHAR, static_cast<WPARAM>(i));
        return {XFromLParam(r), YFromLParam(r)};
    }
    // The height of one line of the default text, as Qt's layout stacks lines.
    double LineHeight() { return QFontMetricsF(edit->DefaultFormat().ToQt().font()).height(); }
    LRESULT FormatRange(TCanvas* canvas, TRect px, int from, bool render = true) {
        TFormatRange fr;
        fr.Canvas = fr.TargetCanvas = canvas;
        fr.Rc = {px.Left * 15, px.Top * 15, px.Right * 15, px.Bottom * 15};  // 15 twips a pixel at 96 dpi
        fr.RcPage = fr.Rc;
        fr.Chrg = {from, -1};
        return edit->Perform(EM_FORMATRANGE, render ? 1 : 0, reinterpret_cast<LPARAM>(&fr));
    }
    // The rows of an image inside `r` that hold a pixel of another colour than `background`.
    static std::vector<int> InkRows(const QImage& img, const TRect& r, QRgb background) {
        std::vector<int> rows;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (img.pixel(x, y) != background) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }

    std::unique_ptr<TForm> form;
    TRichEdit* edit = nullptr;
    int changes = 0, selChanges = 0;
    std::vector<TRect> requests;
};

TEST_F(RichEditTest, LoadsRtfOrPlainTextAndSavesThem) {
    Load(R"({\rtf1\ansi\ansicpg1252 caf\'e9})");
    EXPECT_EQ(edit->Text(), QStringLiteral("café"));
    Load(R"({\rtf1\ansi \u8364?})");
    EXPECT_EQ(edit->Text(), QStringLiteral("€"));

    // Plain text keeps its CR LF lines; saved as plain text it gives the same bytes back.
    Load("one\r\ntwo\r\n\r\nfour \x80\r\n");
    EXPECT_EQ(edit->Text(), QStringLiteral("one\r\ntwo\r\n\r\nfour €"));
    EXPECT_EQ(edit->Lines().Count(), 4);
    EXPECT_EQ(edit->Lines().Strings(3), QStringLiteral("four €"));
    EXPECT_EQ(edit->TextLength(), 15) << "a paragraph break counts one character";
    edit->SetPlainText(true);
    EXPECT_EQ(Save(), QByteArray("one\r\ntwo\r\n\r\nfour \x80\r\n"));
    // With PlainText, RTF is read as the text it is.
    Load(R"({\rtf1 x})");
    EXPECT_EQ(edit->Text(), QStringLiteral(R"({\rtf1 x})"));
    edit->SetPlainText(false);

    // RTF saved and loaded again keeps text and formats.
    Load(R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs20 plain \b bold\b0  caf\'e9\par\pard\qc centred})");
    const QByteArray rtf = Save();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    edit->Clear();
    EXPECT_EQ(edit->Text(), QString());
    Load(rtf);
    EXPECT_EQ(edit->Text(), QStringLiteral("plain bold café\r\ncentred"));
    edit->SetSel(6, 10);
    EXPECT_EQ(edit->SelText(), QStringLiteral("bold"));
    EXPECT_EQ(edit->SelAttributes().Style(), fsBold);
    EXPECT_EQ(edit->SelAttributes().Name(), QStringLiteral("Arial"));
    EXPECT_EQ(edit->SelAttributes().Size(), 10);
    edit->SetSel(18, 18);
    EXPECT_EQ(edit->Paragraph().Alignment(), taCenter);
    EXPECT_FALSE(edit->CanUndo());
    EXPECT_FALSE(edit->Modified());
}

// A rich edit is a component like any other: the end of its loading bracket clears csLoading and
// leaves the document, its caret and its undo alone.
TEST_F(RichEditTest, TheLoadingBracketEndsAsForEveryComponent) {
    edit->SetText(QStringLiteral("kept"));
    edit->SetSel(2, 2);
    edit->BeginLoading();
    static_cast<TComponent*>(edit)->Loaded();
    EXPECT_FALSE(edit->ComponentState() & csLoading);
    EXPECT_EQ(edit->Text(), QStringLiteral("kept"));
    EXPECT_EQ(edit->SelStart(), 2);
}

TEST_F(RichEditTest, AttributesThroughTheCharFormatMessages) {
    edit->SetText(QStringLiteral("normal raised"));
    edit->SetSel(7, 13);
    edit->SelAttributes().SetOffset(40);
    edit->SelAttributes().SetColor(clRed);
    edit->SelAttributes().SetStyle(fsItalic);
    EXPECT_EQ(edit->SelAttributes().Offset(), 40);
    EXPECT_EQ(edit->SelAttributes().Color(), clRed);
    edit->SetSel(7, 10);
    edit->SelAttributes().SetOffset(-40);

    // Over a selection with mixed values the differing fields leave the mask.
    edit->SetSel(0, 13);
    TCharFormat f;
    const LRESULT mask = edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
    EXPECT_EQ(static_cast<std::uint32_t>(mask), f.Mask);
    EXPECT_FALSE(f.Mask & CFM_OFFSET);
    EXPECT_FALSE(f.Mask & CFM_ITALIC);
    EXPECT_FALSE(f.Mask & CFM_COLOR);
    EXPECT_TRUE(f.Mask & CFM_BOLD);
    EXPECT_TRUE(f.Mask & CFM_SIZE);
    edit->SetSel(7, 10);
    EXPECT_EQ(edit->SelAttributes().Offset(), -40);
    edit->SetSel(10, 13);
    EXPECT_EQ(edit->SelAttributes().Offset(), 40);

    // The default attributes format what an empty control types.
    edit->Clear();
    edit->DefAttributes().SetSize(14);
    edit->DefAttributes().SetStyle(fsBold);
    edit->SetFocus();
    uitest::PressKey(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    edit->SetSel(0, 1);
    EXPECT_EQ(edit->SelAttributes().Size(), 14);
    EXPECT_EQ(edit->SelAttributes().Style(), fsBold);

    // A format set at the caret applies to what is typed there.
    edit->SetSel(1, 1);
    edit->SelAttributes().SetOffset(-40);
    uitest::PressKey(Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    edit->SetSel(1, 2);
    EXPECT_EQ(edit->SelAttributes().Offset(), -40);
    edit->SetSel(0, 1);
    EXPECT_EQ(edit->SelAttributes().Offset(), 0);
}

TEST_F(RichEditTest, RequestResizeAsksForTheContentsSize) {
    // The default formatting rectangle leaves one pixel left and right and none above or below,
    // so the request is the text's size plus 2 pixels of width.
    edit->SetWordWrap(false);
    edit->SetText(QStringLiteral("one line"));
    ASSERT_FALSE(requests.empty());
    const TRect one = requests.back();
    EXPECT_EQ(one.Height(), static_cast<int>(std::ceil(LineHeight())));
    EXPECT_EQ(one.Width(), PosFromChar(8).X + 1);  // the end of the text, plus the right margin

    requests.clear();
    edit->SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.back().Height(), static_cast<int>(std::ceil(3 * LineHeight())));
    EXPECT_EQ(requests.back().Height(), edit->RequiredRect().Height());

    // Every change asks again: typing a fourth line.
    edit->SetFocus();
    edit->SetSel(13, 13);
    requests.clear();
    uitest::PressKey(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.back().Height(), static_cast<int>(std::ceil(4 * LineHeight())));

    // Word-wrapped at 100 pixels a long line asks for its wrapped height: down to the last
    // line's top plus one line.
    edit->SetWidth(100);
    edit->SetWordWrap(true);
    requests.clear();
    const QString text = QStringLiteral("a long line of words that wraps several times at this width");
    edit->SetText(text);
    ASSERT_EQ(requests.size(), 1u);
    const TPoint last = PosFromChar(static_cast<int>(text.size()) - 1);
    EXPECT_GT(last.Y, static_cast<int>(2 * LineHeight()));
    EXPECT_EQ(requests.back().Height(), static_cast<int>(std::ceil(last.Y + LineHeight())));
    EXPECT_EQ(requests.back().Width(), 100);
}

// A rectangle lower than the first line still gets that line, whole, and the answer moves past
// it (a cell inset below a line's height shows its text; a page always moves on).
TEST_F(RichEditTest, FormatRangeTakesTheFirstLineEvenWhenItIsTallerThanTheRectangle) {
    edit->SetWordWrap(false);
    edit->SetTransparent(true);
    edit->SetText(QStringLiteral("first\r\nsecond"));
    const int line = static_cast<int>(std::ceil(LineHeight()));
    TRecordingCanvas canvas(200, 200);
    const QRgb white = canvas.Image().pixel(0, 0);
    const TRect low{10, 40, 160, 40 + line / 2};
    EXPECT_EQ(FormatRange(&canvas, low, 0), 6) << "the first character of \"second\"";
    const std::vector<int> rows = InkRows(canvas.Image(), {0, 0, 200, 200}, white);
    ASSERT_FALSE(rows.empty()) << "the first line is drawn";
    EXPECT_GE(rows.front(), low.Top);
    EXPECT_GE(rows.back(), low.Bottom) << "the whole line, below the rectangle's bottom";
    EXPECT_LT(rows.back(), low.Top + line) << "and nothing of the second";
}

TEST_F(RichEditTest, FormatRangeDrawsWholeLinesAndAnswersTheNextCharacter) {
    edit->SetWordWrap(false);
    edit->SetText(QStringLiteral("first\r\nsecond\r\nthird"));
    const int h = edit->RequiredRect().Height();
    const int line = static_cast<int>(std::ceil(LineHeight()));
    TRecordingCanvas canvas(200, 200);
    const QRgb white = canvas.Image().pixel(0, 0);

    // A rectangle exactly as high as the request holds everything.
    EXPECT_EQ(FormatRange(&canvas, {0, 0, 150, h}, 0, false), edit->TextLength());
    // Two lines' height: the third line is left for the next page.
    edit->SetTransparent(true);
    const TRect two{20, 30, 170, 30 + h - 1};
    const LRESULT next = FormatRange(&canvas, two, 0);
    EXPECT_EQ(next, 13) << "the first character of \"third\"";
    EXPECT_TRUE(edit->FormatCacheHeld());
    const std::vector<int> rows = InkRows(canvas.Image(), {0, 0, 200, 200}, white);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), two.Top);
    EXPECT_LT(rows.back(), two.Top + 2 * line) << "nothing below the second line";
    EXPECT_FALSE(canvas.Calls().join('\n').contains("FillRect")) << "transparent: no background";

    // The next page starts at the answered character, at the rectangle's top.
    TRecordingCanvas page(200, 200);
    EXPECT_EQ(FormatRange(&page, {0, 0, 150, line}, static_cast<int>(next)), edit->TextLength());
    const std::vector<int> rows2 = InkRows(page.Image(), {0, 0, 200, 200}, white);
    ASSERT_FALSE(rows2.empty());
    EXPECT_LT(rows2.back(), line);

    // Not transparent: the rectangle is filled with the control's colour first.
    edit->SetTransparent(false);
    edit->SetColor(clYellow);
    TRecordingCanvas filled(200, 200);
    FormatRange(&filled, {0, 0, 150, line}, 0);
    EXPECT_EQ(filled.Image().pixel(149, 0) & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(filled.Image().pixel(150, 0), white);

    // No range: the cache goes.
    EXPECT_EQ(edit->Perform(EM_FORMATRANGE, 0, 0), 0);
    EXPECT_FALSE(edit->FormatCacheHeld());
}

// A canvas on a painter device with its own resolution has no surface to bridge to: the range is
// read in twips at its resolution and drawn through its painter, as large on paper as on the
// screen.
TEST_F(RichEditTest, FormatRangeOnAPainterCanvasFollowsItsResolution) {
    edit->SetWordWrap(false);
    edit->SetTransparent(true);
    edit->SetText(QStringLiteral("HHHH"));
    auto inkBox = [](const QImage& img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
        return box;
    };
    struct TCase {
        int Dpi;
    };
    QRect at96;
    for (const TCase& c : {TCase{96}, TCase{600}}) {
        SCOPED_TRACE(c.Dpi);
        const double s = c.Dpi / 96.0;
        QImage image(static_cast<int>(200 * s), static_cast<int>(60 * s), QImage::Format_RGB32);
        image.setDotsPerMeterX(std::lround(c.Dpi / 0.0254));
        image.setDotsPerMeterY(std::lround(c.Dpi / 0.0254));
        image.fill(Qt::white);
        QRect ink;
        {
            TPainterCanvas canvas(&image);
            ASSERT_EQ(canvas.PixelsPerInch(), c.Dpi);
            // One inch is 1440 twips: 20 screen pixels from the left and top.
            TFormatRange fr;
            fr.Canvas = fr.TargetCanvas = &canvas;
            fr.Rc = {300, 300, 300 + 150 * 15, 300 + 40 * 15};
            fr.RcPage = fr.Rc;
            fr.Chrg = {0, -1};
            EXPECT_EQ(edit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr)), edit->TextLength());
            edit->Perform(EM_FORMATRANGE, 0, 0);
        }
        ink = inkBox(image);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), std::lround(20 * s));
        EXPECT_GE(ink.top(), std::lround(20 * s));
        if (c.Dpi == 96) {
            at96 = ink;
        } else {
            // The same text, 6.25 times the device pixels.
            EXPECT_NEAR(ink.width(), at96.width() * s, 2 * s);
            EXPECT_NEAR(ink.height(), at96.height() * s, 2 * s);
        }
    }
}

// The keys of the edit engine's table, through real Qt events, with the events they fire.
TEST_F(RichEditTest, KeysEditAndFireTheEvents) {
    edit->SetFocus();
    changes = selChanges = 0;
    struct TStep {
        int Key;
        Qt::KeyboardModifiers Mods;
        QString Typed;
        QString Text;
        int SelStart, SelLength;
        int Changes, SelChanges;  // counted since the step before
    } steps[] = {
        {Qt::Key_A, Qt::NoModifier, "a", "a", 1, 0, 1, 1},
        {Qt::Key_B, Qt::NoModifier, "b", "ab", 2, 0, 1, 1},
        {Qt::Key_C, Qt::NoModifier, "c", "abc", 3, 0, 1, 1},
        {Qt::Key_Left, Qt::ShiftModifier, "", "abc", 2, 1, 0, 1},
        {Qt::Key_Left, Qt::ShiftModifier, "", "abc", 1, 2, 0, 1},
        {Qt::Key_X, Qt::NoModifier, "x", "ax", 2, 0, 1, 1},  // typing over the selection
        {Qt::Key_Backspace, Qt::NoModifier, "", "a", 1, 0, 1, 1},
        // One level of undo: the deleted character comes back selected.
        {Qt::Key_Z, Qt::ControlModifier, "", "ax", 1, 1, 1, 1},
        {Qt::Key_Z, Qt::ControlModifier, "", "a", 1, 0, 1, 1},  // undoing again redoes
        {Qt::Key_Home, Qt::NoModifier, "", "a", 0, 0, 0, 1},
        {Qt::Key_End, Qt::ShiftModifier, "", "a", 0, 1, 0, 1},
        {Qt::Key_Delete, Qt::NoModifier, "", "", 0, 0, 1, 1},
        {Qt::Key_Return, Qt::NoModifier, "\r", "\r\n", 1, 0, 1, 1},
        {Qt::Key_Up, Qt::NoModifier, "", "\r\n", 0, 0, 0, 1},
        {Qt::Key_Right, Qt::NoModifier, "", "\r\n", 1, 0, 0, 1},
    };
    for (const TStep& s : steps) {
        const int c0 = changes, s0 = selChanges;
        uitest::PressKey(s.Key, s.Mods, s.Typed);
        const std::string where = QKeySequence(s.Key | s.Mods).toString().toStdString();
        EXPECT_EQ(edit->Text(), s.Text) << where;
        EXPECT_EQ(edit->SelStart(), s.SelStart) << where;
        EXPECT_EQ(edit->SelLength(), s.SelLength) << where;
        EXPECT_EQ(changes - c0, s.Changes) << where;
        EXPECT_EQ(selChanges - s0, s.SelChanges) << where;
    }
    EXPECT_TRUE(edit->Modified());

    // ReadOnly keeps moving and refuses changes.
    edit->SetReadOnly(true);
    const int c0 = changes;
    uitest::PressKey(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    uitest::PressKey(Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("\r\n"));
    EXPECT_EQ(changes, c0);
}

TEST_F(RichEditTest, ClipboardKeysCopyRtfAndPlainText) {
    Load(R"({\rtf1 plain \b bold\b0  text})");
    edit->SetFocus();
    edit->SetSel(6, 10);
    uitest::PressKey(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("bold"));
    const QByteArray rtf = Clipboard().AsRtf();
    EXPECT_TRUE(IsRtf(rtf));
    EXPECT_TRUE(rtf.contains("\\b "));

    // Pasted into another rich edit, the bold survives.
    auto* other = new TRichEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(10, 150, 200, 60);
    other->SetText(QStringLiteral("[]"));
    other->SetFocus();
    other->SetSel(1, 1);
    uitest::PressKey(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other->Text(), QStringLiteral("[bold]"));
    other->SetSel(1, 5);
    EXPECT_EQ(other->SelAttributes().Style(), fsBold);

    // Cut removes what it copies; plain text on the clipboard pastes as text.
    edit->SetFocus();
    edit->SetSel(0, 6);
    uitest::PressKey(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("bold text"));
    EXPECT_EQ(Clipboard().AsText(), QStringLiteral("plain "));
    Clipboard().SetAsText(QStringLiteral("a\r\nb"));
    EXPECT_TRUE(Clipboard().AsRtf().isEmpty());
    edit->SetSel(0, 0);
    uitest::PressKey(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("a\r\nbbold text"));
}

TEST_F(RichEditTest, SelectionMessagesAndPainting) {
    edit->SetText(QStringLiteral("hello world"));
    edit->Perform(EM_SETSEL, 6, -1);
    std::uint32_t s = 0, e = 0;
    edit->Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    EXPECT_EQ(s, 6u);
    EXPECT_EQ(e, 11u);
    EXPECT_EQ(edit->SelText(), QStringLiteral("world"));

    // EM_CHARFROMPOS and EM_POSFROMCHAR agree.
    const TPoint p = PosFromChar(6);
    EXPECT_EQ(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(p.X, p.Y + 2)), 6);
    TRect rect{5, 4, 150, 100};
    edit->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(PosFromChar(0).X, 5);
    EXPECT_EQ(PosFromChar(0).Y, 4);
    EXPECT_EQ(edit->Perform(EM_CHARFROMPOS, 0, MakeLParam(p.X + 4, 4 + 2)), 6);

    // A click places the caret; the selection is drawn in the highlight colour while focused,
    // and not drawn without the focus while HideSelection is on.
    uitest::MouseDown(edit, PosFromChar(3).X + 1, 8);
    uitest::MouseUp(edit, PosFromChar(3).X + 1, 8);
    EXPECT_EQ(edit->SelStart(), 3);
    edit->SetSel(0, 5);
    edit->Update();
    const int x = PosFromChar(2).X, y = 4 + 3;
    EXPECT_EQ(edit->SurfacePixel(x, y), ColorToRGB(clHighlight) & 0xFFFFFF);
    form->SetFocus();
    edit->Update();
    EXPECT_NE(edit->SurfacePixel(x, y), ColorToRGB(clHighlight) & 0xFFFFFF);
    edit->SetHideSelection(false);
    edit->Update();
    EXPECT_EQ(edit->SurfacePixel(x, y), ColorToRGB(clHighlight) & 0xFFFFFF);
}

}  // namespace
