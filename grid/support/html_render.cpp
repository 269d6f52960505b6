/*
 * Lays out text with a small set of HTML-like tags on a canvas and draws it, measures its height
 * or finds what lies under a point. Run takes one line at a time: a layout pass finds where the
 * line ends and how large it is, then, unless just the height is wanted, a second pass repeats
 * that line at its final place to draw or hit-test it. Both passes use the same tag handlers,
 * which look at the pass flags. Fonts, links and list depth carry over between lines, and the
 * parameter structure brings the requests and takes the results.
 */
#include "grid/support/html_render.h"

#include <algorithm>
#include <cmath>

#include <QHash>

#include "grid/support/cell_drawing.h"
#include "grid/support/cell_text.h"
#include "grid/support/html_text.h"
#include "grid/support/picture_container.h"
#include "grid/support/theme_binding.h"
#include "platform/ui/controls.h"
#include "platform/ui/image_list.h"
#include "platform/ui/painter_bridge.h"
#include "platform/ui/platform_facts.h"
#include "platform/ui/printing.h"

namespace grid {

using ui::TColor;
using ui::TRect;

namespace {

// Shared by the whole program rather than held per call, so a change shows in later renderings
// everywhere.
struct TModuleSettings {
    TColor HighlightBackground = ui::clHighlight;
    TColor HighlightText = ui::clHighlightText;
    bool KeepLineBreak = true;
};

TModuleSettings& Settings() {
    static TModuleSettings settings;
    return settings;
}

// Themed drawing exists from system version 5.1 on; read once, when the renderer is first used.
bool ThemedDrawingAvailable() {
    static const bool available = [] {
        const ui::TPlatformFacts& f = ui::PlatformFacts();
        return f.WindowsMajor > 5 || (f.WindowsMajor == 5 && f.WindowsMinor >= 1);
    }();
    return available;
}

int LogicalPixelsPerInch(const ui::TCanvas& canvas) {
    const auto* page = dynamic_cast<const ui::TPainterCanvas*>(&canvas);
    // Pages in another mapping mode count as 96, which makes Scaled leave sizes as they are: 16 *
    // 96 / 96 = 16.
    if (page && page->MapMode() != ui::MM_TEXT) return 96;
    return std::max(1, canvas.PixelsPerInch());
}

// TColor holds red in its lowest byte, the reverse of the usual RRGGBB notation.
constexpr TColor kRed = 0x000000FF;
constexpr int kListIndent = 12;

// The run decoder: the three fixed names, then the entity table in its order.
QString DecodeRun(const QString& run) {
    // Works on a run already cut out between tags, so an escaped tag becomes visible text and is
    // not obeyed. Word breaks are found before decoding too: two words joined by a no-break entity
    // stay one run.
    if (!run.contains(QLatin1Char('&'))) return run;
    QString s = run;
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    for (const THTMLEntity& e : HTMLEntities()) {
        if (!s.contains(QLatin1Char('&'))) break;
        // Searched first: a replacement that finds nothing still builds its texts.
        if (s.contains(QLatin1String(e.Name))) s.replace(QLatin1String(e.Name), QString(QChar(e.Char)));
    }
    return s;
}

// Preparation of the text: the fixed entities (letters without case, until nothing changes), the
// "<#" placeholders and the line breaks.
QString PrepareText(const QString& text) {
    QString s = text;
    if (s.contains(QLatin1Char('&'))) {
        // The ampersand entity becomes a doubled ampersand because the text drawing takes a single
        // one as the mark of an underlined letter.
        static const std::pair<const char*, const char16_t*> fixed[] = {
            {"&amp;", u"&&"}, {"&quot;", u"\""}, {"&sect;", u"§"},  {"&permil;", u"‰"}, {"&reg;", u"®"},
            {"&copy;", u"©"}, {"&para;", u"¶"},  {"&trade;", u"™"}, {"&euro;", u"€"},
        };
        // Most texts with an ampersand hold none of these names: one look at each ampersand
        // spares the rounds of replacements that would find nothing.
        auto anyFixed = [&s] {
            for (qsizetype i = s.indexOf(QLatin1Char('&')); i >= 0; i = s.indexOf(QLatin1Char('&'), i + 1))
                for (const auto& [name, ch] : fixed)
                    if (QStringView(s).mid(i).startsWith(QLatin1String(name), Qt::CaseInsensitive))
                        return true;
            return false;
        };
        // Repeats because a replacement can form a new name: "&amp;amp;" becomes "&&amp;" in the
        // first round and "&&&" in the second. Each replacement is shorter than its name, so a
        // change shows in the size and the loop must end.
        for (bool changed = anyFixed(); changed;) {
            changed = false;
            for (const auto& [name, ch] : fixed) {
                const qsizetype before = s.size();
                s.replace(QLatin1String(name), QString::fromUtf16(ch), Qt::CaseInsensitive);
                changed = changed || s.size() != before;
            }
        }
    }
    s = UnwrapHashPlaceholders(s);
    // Pass gives line-break characters no meaning of their own, so this must happen before the
    // text is split into lines.
    return LineBreaksToBRTags(s, Settings().KeepLineBreak);
}

// The result is empty both for a missing attribute and for one given without a value; found tells
// the two apart.
QString Attr(const QString& tag, const char* name, bool* found = nullptr) {
    QString v;
    const bool f = FindHTMLAttribute(tag, QLatin1String(name), &v);
    if (found) *found = f;
    return v;
}

// A colour value as FONT COLOR reads it: "#RRGGBB", or a name ("clRed") lower-cased first.
TColor ValueColor(const QString& value) {
    if (value.startsWith(QLatin1Char('#'))) return HTMLHexColor(value);
    return HTMLColorByName(LowerCaseText(value));
}

// The picture of an IMG or BODY source: a name without ":" in the container (names without
// case), an address with "://" in the cache by its exact ID, added to the cache and loaded
// synchronously on first use. Any other source, or a store not given, finds nothing.
THTMLPicture* FindSourcePicture(THTMLPictureCache* cache, TPictureContainer* container,
                                const QString& source) {
    if (source.isEmpty()) return nullptr;
    if (!source.contains(QLatin1Char(':'))) return container ? container->FindPicture(source) : nullptr;
    if (!source.contains(QLatin1String("://")) || !cache) return nullptr;
    if (THTMLPicture* found = cache->FindPicture(source)) return found;
    // The entry gets its ID before loading, so an address that yields nothing is found again later
    // and not loaded once more. Asynch must be off before LoadFromURL, since the caller measures
    // the picture at once.
    THTMLPicture* picture = cache->AddPicture();
    picture->Asynch = false;
    picture->ID = source;
    picture->LoadFromURL(source);
    return picture;
}

// A picture with something to show: not empty and of positive size.
bool Showable(const THTMLPicture* picture) {
    // The positive sizes also guard the divisions by width and height in Image and Body.
    return picture && !picture->GetEmpty() && picture->GetWidth() > 0 && picture->GetHeight() > 0;
}

// One object serves one call and changes the canvas and the parameters in place. LineWidth counts
// the width used so far in both passes, while X is the drawing position, which text moves just in
// the drawing pass.
class TRenderer {
public:
    TRenderer(ui::TCanvas& canvas, THTMLRenderParams& p) : C(canvas), P(p) {}
    bool Run(const QString& text);

private:
    ui::TCanvas& C;
    THTMLRenderParams& P;

    // R is the rectangle as given. Work starts one unit further right, and its top moves down past
    // each finished line.
    TRect R, Work;
    // Base is the entry font that closing tags return to. The two passes can end a line with
    // different fonts, since hover and highlight styles apply just when drawing, so each has its
    // own font to resume with on the next line.
    ui::TFont Base, LayoutFont, RenderFont;
    TColor Background = ui::clNone;
    std::uint32_t Flags = 0;
    bool Themed = false, Rtl = false;
    double Res = 1.0;

    bool InAnchor = false, HoverPending = false, ErrorMark = false, Shadow = false, Hidden = false;
    bool Super = false, Sub = false, ParaBg = false;
    int ListLevel = 0, Align = 0, Indent = 0;
    QString Href, Title;
    // Where the open link began, kept because its hover rectangle can be formed only when the
    // closing tag gives the right end.
    int AnchorStart = 0, AnchorTop = 0, AnchorLine = 0;
    // What an opening tag replaced. There is one value per kind, so nested tags of the same kind
    // do not stack.
    TColor SavedHoverBrush = ui::clNone, SavedHoverFont = ui::clNone, SavedFontBrush = ui::clNone;
    TColor SavedHiFont = ui::clNone, SavedHiBrush = ui::clNone, SavedParaBrush = ui::clNone;
    bool Rotated = false;
    int SavedOrientation = 0;
    bool FocusOpen = false, FocusFromLineLeft = false;
    TRect Focus;
    int ImageCounter = 0, HoveredImage = -1;

    // The current line.
    int LineIndex = 0, LineHeight = 0, LineWidth = 0, SuperExtra = 0, SubExtra = 0, Raise = 0;
    // LineMarked comes from text and still needs the height check in Run; ObjectHit comes from a
    // picture or control and is final.
    bool LineMarked = false, ObjectHit = false;

    // The current pass.
    bool Layout = false, Drawing = false, Measuring = false;
    // The whole remaining area in the layout pass, the line's own aligned box in the render pass.
    TRect LineR;
    int X = 0, RunRight = 0, TextBottom = 0, SpaceWidth = 0;
    // LineFull leaves the current run or tag for the next line; LineEnd ends the line after taking
    // it.
    bool LineFull = false, LineEnd = false, ItemOnLine = false;
    QString LineDecoded;

    TColor BrushColor() const { return C.Brush.Style() == ui::bsClear ? ui::clNone : C.Brush.Color(); }
    void SetBrush(TColor c) {
        if (c == ui::clNone)
            C.Brush.SetStyle(ui::bsClear);
        else
            C.Brush.SetColor(c);
    }
    // Measures of the current font. The kernel's text height is the font's ascent plus descent
    // whatever the text, so the height of "gh" also serves as the height of every run; it and the
    // width of a space are taken once per font, and each run's width once per font, text and
    // (for ellipsis cutting) width available, so the render pass reuses what the layout pass
    // measured.
    struct TFontMeasures {
        QString Name;
        int FontHeight = 0, Style = 0, Orientation = 0;
        int Height = 0, Space = 0;
    };
    // Entries are appended and not removed, so an index stays valid for the whole call and can
    // stand for the font in the WidthCache keys. Colour is left out because it changes no measure.
    std::vector<TFontMeasures> FontCache;
    QHash<QString, int> WidthCache;
    // The index of the current font's measures.
    int FontIndex() {
        const ui::TFont& f = C.Font;
        for (std::size_t i = 0; i < FontCache.size(); ++i) {
            const TFontMeasures& m = FontCache[i];
            if (m.FontHeight == f.Height() && m.Style == f.Style() && m.Orientation == f.Orientation() &&
                m.Name == f.Name())
                return static_cast<int>(i);
        }
        FontCache.push_back({f.Name(), f.Height(), f.Style(), f.Orientation(),
                             C.TextHeight(QStringLiteral("gh")), C.TextWidth(QStringLiteral(" "))});
        return static_cast<int>(FontCache.size()) - 1;
    }
    // The reference points into a vector that FontIndex may enlarge, so use it at once and do not
    // hold it across a font change.
    const TFontMeasures& Measures() { return FontCache[static_cast<std::size_t>(FontIndex())]; }
    int GH() { return Measures().Height; }
    // Whether this pass tests the point. When hit testing, the render pass measures the line
    // where it really lies (aligned and indented), so the layout pass, which does not know that
    // place yet, leaves the tests to it.
    bool TestsHits() const { return !(Layout && P.CheckHotSpot); }
    int RunWidth(const QString& decoded, const TRect& r) {
        QString key = decoded;
        // The private-use character carries the font's index and parts the text from the width
        // digits: 'ab' in font 2 with 100 units available is keyed as 'ab', U+E002, '100'.
        key += QChar(static_cast<char16_t>(0xE000 + (FontIndex() & 0xFFF)));
        if (!P.WordWrap) key += QString::number(r.Width());
        const auto it = WidthCache.constFind(key);
        if (it != WidthCache.constEnd()) return *it;
        TRect m = r;
        C.DrawText(decoded, m, Flags | ui::DT_CALCRECT);
        WidthCache.insert(key, m.Width());
        return m.Width();
    }
    // Pictures and icons take their size at 96 pixels per inch, scaled to the canvas's logical
    // units: a device's own resolution, or 96 on a page drawn in screen units.
    int Scaled(int v) const {
        // Multiplied in 64 bits before dividing, so large sizes do not overflow. A 16-unit icon on
        // a canvas of 120 per inch takes 16 * 120 / 96 = 20.
        return static_cast<int>(static_cast<long long>(v) * LogicalPixelsPerInch(C) / 96);
    }
    void SetStyle(ui::TFontStyles style, bool on) {
        C.Font.SetStyle(on ? C.Font.Style() | style : C.Font.Style() & ~style);
    }
    void FillBand(TColor c, int top, int bottom) {
        const TColor pen = C.Pen.Color();
        C.Pen.SetColor(c);
        // Spans R and not the indented line, so a paragraph's ground reaches both edges. Both
        // callers pass the colour that the brush already holds.
        C.FillRect(TRect{R.Left, top, R.Right, bottom});
        C.Pen.SetColor(pen);
    }

    void Pass(const QString& in, int& pos, QString* lineOut);
    void TextRun(const QString& in, int& pos, QString* lineOut);
    void Tag(const QString& tag);
    void Opening(const QString& tag, const QString& up);
    void Closing(const QString& up);
    void AnchorOpen(const QString& tag);
    void AnchorClose();
    void FontOpen(const QString& tag);
    void ParagraphOpen(const QString& tag);
    void ListItem();
    void Image(const QString& tag);
    void Control(const QString& tag);
    void Body(const QString& tag);
    void PlaceObject(int objW, int objH);
    bool ThemedPart(const char* cls, int part, int state, const TRect& r);
    void DrawRunText(const QString& decoded, TRect r);
};

bool TRenderer::Run(const QString& text) {
    // Preparation.
    R = P.Rect;
    Work = R;
    Work.Left += 1;
    const TColor penColor = C.Pen.Color();
    const int penWidth = C.Pen.Width();
    const TColor brushColor = C.Brush.Color();
    const ui::TBrushStyle brushStyle = C.Brush.Style();
    ui::TFont entryFont;
    entryFont.Assign(C.Font);
    Base.Assign(C.Font);
    LayoutFont.Assign(C.Font);
    RenderFont.Assign(C.Font);
    Background = brushColor;
    // Text is drawn over whatever is there; a tag that wants a ground sets the brush itself.
    C.Brush.SetStyle(ui::bsClear);

    const ui::TPlatformFacts& facts = ui::PlatformFacts();
    Themed = ThemedDrawingAvailable() && facts.ThemesActive && facts.VisualStylesLibraryPresent;
    // A factor that is not a number differs from itself and counts as 1. The result stays within 1
    // to 64, so 0.5 also gives 1.
    Res = std::clamp(P.ResFactor == P.ResFactor ? P.ResFactor : 1.0, 1.0, 64.0);

    Flags = ui::DT_BOTTOM | ui::DT_SINGLELINE | ui::DT_EXPANDTABS | ui::DT_EXTERNALLEADING;
    if (facts.RightToLeftLocale && P.BiDiMode == 1) {
        if (Flags & ui::DT_RIGHT)
            Flags &= ~std::uint32_t{ui::DT_RIGHT};
        else if (!(Flags & ui::DT_CENTER))
            Flags |= ui::DT_RIGHT;
    }
    // BiDiMode 1 also aligns to the right above, while other non-zero values just change the
    // reading order.
    Rtl = facts.RightToLeftLocale && P.BiDiMode != 0;
    if (Rtl) Flags |= ui::DT_RTLREADING;
    if (!P.WordWrap) Flags |= ui::DT_END_ELLIPSIS;

    P.ControlRect = TRect{};
    P.AnchorVal.clear();
    P.StripVal.clear();
    P.FocusAnchor.clear();
    P.AnchorTitle.clear();
    P.ControlValue.clear();
    P.ControlType.clear();
    // In hit testing ControlID is an input as well: it can name a control whose rectangle is
    // wanted, which Control looks for.
    if (!P.CheckHotSpot) P.ControlID.clear();
    P.XSize = P.YSize = P.HyperLinks = 0;
    P.MouseLink = -1;

    const QString src = PrepareText(text);
    bool result = false;
    int pos = 0;
    for (LineIndex = 0; pos < src.size(); ++LineIndex) {
        C.Font.Assign(LayoutFont);
        const int ghAtStart = GH();
        // An empty line still takes the height of the font it starts with.
        LineHeight = ghAtStart;
        // Reset per line and not per pass: the render pass needs the extras and the raise that the
        // layout pass found, to place text standing before the picture or subscript that caused
        // them.
        LineWidth = SuperExtra = SubExtra = Raise = 0;
        Super = Sub = false;
        LineMarked = ObjectHit = false;

        const bool savedInAnchor = InAnchor;
        const QString savedHref = Href, savedTitle = Title;
        // The layout pass counts links and images; putting the counts back lets the render pass
        // give the same numbers. With 2 links behind it, a link on this line is number 3 in both
        // passes instead of 4 in the second.
        const int savedLinks = P.HyperLinks, savedLevel = ListLevel, savedImages = ImageCounter;
        const int savedAnchorStart = AnchorStart, savedAnchorTop = AnchorTop, savedAnchorLine = AnchorLine;

        Layout = true;
        Measuring = true;
        Drawing = false;
        LineR = Work;
        QString lineText;
        const int lineStart = pos;
        // lineText receives the part taken for this line, still undecoded and with its tags, for
        // the render pass to repeat.
        Pass(src, pos, &lineText);
        if (pos == lineStart) pos = static_cast<int>(src.size());  // never loop on a line that takes nothing
        LayoutFont.Assign(C.Font);

        TRect line = Work;
        // With Left 1, Right 101 and a LineWidth of 40, right alignment moves Left to 61 and
        // centring to 1 + 60 / 2 = 31. A line too wide for the area stays at the left. Align and
        // Indent were set by the layout pass, so a paragraph tag also places text that precedes it
        // on its line.
        if (Align == 1 && line.Right - LineWidth > line.Left) line.Left = line.Right - LineWidth;
        const int free = line.Right - line.Left - LineWidth;
        if (Align == 2 && free > 0) line.Left += free / 2;
        line.Left += Indent;
        line.Bottom = line.Top + LineHeight + SubExtra + SuperExtra;

        if (!P.CheckHeight) {
            InAnchor = savedInAnchor;
            Href = savedHref;
            Title = savedTitle;
            P.HyperLinks = savedLinks;
            ListLevel = savedLevel;
            ImageCounter = savedImages;
            AnchorStart = savedAnchorStart;
            AnchorTop = savedAnchorTop;
            AnchorLine = savedAnchorLine;
            C.Font.Assign(RenderFont);
            Layout = false;
            // In the render pass exactly one of the two is on: hit testing measures without
            // drawing, and drawing takes the widths along the way.
            Measuring = P.CheckHotSpot;
            Drawing = !P.CheckHotSpot;
            LineR = line;
            int linePos = 0;
            Pass(lineText, linePos, nullptr);
            RenderFont.Assign(C.Font);
            const int gh = GH();
            // Text was marked by its horizontal position; here the height decides. With a bottom
            // of 30, no raise and a text height of 15, YPos must lie from 16 to 29.
            if ((LineMarked && P.YPos > line.Bottom - Raise - gh && P.YPos < line.Bottom - Raise) ||
                ObjectHit)
                result = true;
        }

        const long long advance = static_cast<long long>(LineHeight) + SubExtra + SuperExtra;
        // Summed in 64 bits and capped at half the integer range, which leaves room for the
        // heights added to Top later.
        Work.Top = static_cast<int>(std::min<long long>(Work.Top + advance, INT32_MAX / 2));
        P.YSize = static_cast<int>(std::min<long long>(P.YSize + advance, INT32_MAX / 2));
        // Stops when another line of the starting font would cross the bottom: with a bottom of
        // 100 and a height of 16, Top 85 ends the loop and Top 84 does not. Height measuring goes
        // through the whole text.
        if (!P.CheckHeight && static_cast<long long>(Work.Top) + ghAtStart > R.Bottom) break;
    }

    if (P.YSize == 0) {
        // No line was taken, as with an empty text, so the height reported is that of one line in
        // the entry font.
        C.Font.Assign(entryFont);
        P.YSize = GH();
    }
    C.Pen.SetColor(penColor);
    C.Pen.SetWidth(penWidth);
    // The style goes last, since setting a colour can make a cleared brush solid, which is how
    // SetBrush brings one back.
    C.Brush.SetColor(brushColor);
    C.Brush.SetStyle(brushStyle);
    C.Font.Assign(entryFont);
    return P.CheckHeight ? false : result;
}

void TRenderer::Pass(const QString& in, int& pos, QString* lineOut) {
    // Keeps room below the text for subscripts. SubExtra is still 0 when the layout pass starts
    // and has its final value in the render pass.
    TextBottom = LineR.Bottom - SubExtra;
    X = LineR.Left;
    RunRight = LineR.Right;
    LineWidth = 0;
    SpaceWidth = 0;
    LineFull = LineEnd = ItemOnLine = false;
    LineDecoded.clear();
    if (Drawing && FocusOpen && FocusFromLineLeft) {
        Focus.Left = LineR.Left;
        Focus.Top = LineR.Top;
        FocusFromLineLeft = false;
    }
    // Repeats a paragraph's ground on its later lines, before their text; the tag itself paints
    // just the line it stands on.
    if (Drawing && ParaBg) FillBand(C.Brush.Color(), LineR.Top, LineR.Top + LineHeight);

    while (pos < in.size() && !LineEnd && !LineFull) {
        if (in[pos] != QLatin1Char('<')) {
            TextRun(in, pos, lineOut);
            continue;
        }
        const int left = static_cast<int>(in.size()) - pos;
        // A '<' with at most one character after it cannot be a tag and is dropped. Tag therefore
        // gets at least two characters, and Opening may read the one after the bracket.
        if (left <= 2) {
            pos = static_cast<int>(in.size());
            break;
        }
        const qsizetype gt = in.indexOf(QLatin1Char('>'), pos);
        // Without a closing bracket the rest of the text counts as the tag. It is not copied to
        // the line below, so the render pass does not see it.
        const int end = gt < 0 ? static_cast<int>(in.size()) : static_cast<int>(gt) + 1;
        Tag(in.mid(pos, end - pos));
        // pos stays where it is, so the object or list item that found no place opens the next
        // line.
        if (LineFull) break;
        if (lineOut && gt >= 0) *lineOut += QStringView(in).mid(pos, end - pos);
        pos = end;
    }

    // The blank that ends a line counts neither for alignment nor for XSize.
    LineWidth -= SpaceWidth;
    P.XSize = std::max(P.XSize, LineWidth);
    if (Drawing && FocusOpen) {
        // The focused link is still open at the line's end, so this part gets its own frame and
        // the next line starts another.
        TRect f{Focus.Left - 1, Focus.Top, X + 1, TextBottom - Raise};
        C.DrawFocusRect(f);
        FocusFromLineLeft = true;
    }
}

void TRenderer::DrawRunText(const QString& decoded, TRect r) {
    C.DrawText(decoded, r, Flags);
}

void TRenderer::TextRun(const QString& in, int& pos, QString* lineOut) {
    qsizetype end = in.indexOf(QLatin1Char('<'), pos);
    if (end < 0) end = in.size();
    if (P.WordWrap) {
        // With word wrap a run ends after its blank, so 'one two' gives 'one ' and 'two' and the
        // line may break between them. Otherwise a run reaches to the next tag.
        const qsizetype space = in.indexOf(QLatin1Char(' '), pos);
        if (space >= 0 && space < end) end = space + 1;
    }
    const int len = static_cast<int>(end) - pos;
    const QString run = in.mid(pos, len);
    const QString decoded = DecodeRun(run);
    if (!decoded.isEmpty()) {
        const int h = GH();
        // Raised and lowered text gets a quarter of its height as extra room. At a height of 16
        // with both kinds present, the line is 16 + 4 + 4 = 24 high: measured from its top, normal
        // text ends at 20, superscript at 16 and subscript at 24.
        if (Super) SuperExtra = std::max(SuperExtra, h / 4);
        if (Sub) SubExtra = std::max(SubExtra, h / 4);
        LineHeight = std::max(LineHeight, h);
        P.StripVal += decoded;
    }
    // Hidden text takes no width, though its font counts for the line's height. It is not added to
    // lineOut, so the layout pass does not hand it on to the render pass.
    if (Hidden) {
        pos += len;
        return;
    }
    const int before = LineWidth;
    int w = 0;
    if (Measuring) {
        w = RunWidth(decoded, LineR);
    } else {
        TRect r{X, LineR.Top, RunRight, TextBottom - Raise};
        if (Super) r.Bottom -= SuperExtra;
        if (Sub) r.Bottom += SubExtra;
        if (Shadow) {
            const TColor fc = C.Font.Color();
            C.Font.SetColor(P.ShadowColor);
            DrawRunText(decoded, r.Offset(P.ShadowOffset, P.ShadowOffset));
            C.Font.SetColor(fc);
        }
        DrawRunText(decoded, r);
        w = RunWidth(decoded, r);
        // HyperLinks already counts the open link, so FocusLink, which starts at 0, is one behind
        // it.
        if (InAnchor && P.HyperLinks == P.FocusLink + 1) P.FocusAnchor = Href;
        if (ErrorMark) {
            const TColor pen = C.Pen.Color();
            C.Pen.SetColor(kRed);
            const int right = Rtl ? RunRight : X + w;
            int x = Rtl ? RunRight - w : X;
            // Rounds down to an even x, for negative values too. The wave's phase then follows
            // from x itself, so the marks of neighbouring runs join: 7 becomes 6 and starts above
            // TextBottom, while 8, a multiple of 4, starts below it.
            x -= ((x % 2) + 2) % 2;
            int y = (((x % 4) + 4) % 4) != 0 ? TextBottom - 1 : TextBottom + 1;
            C.MoveTo(x, y);
            while (x < right) {
                x += 2;
                y = y == TextBottom + 1 ? TextBottom - 1 : TextBottom + 1;
                C.LineTo(x, y);
            }
            C.Pen.SetColor(pen);
        }
        if (Rtl)
            RunRight -= w;
        else
            X += w;
    }
    LineWidth += w;

    if (Layout) {
        // A run stays if there is room, if it is too wide for a line of its own, or if the text
        // before it does not end in a blank, so a word with a tag inside is not torn apart. In a
        // width of 100, a word of 45 after 60 used units ending in a blank makes 105 and moves
        // down.
        const bool fits =
            LineWidth < LineR.Width() || w >= LineR.Width() || !LineDecoded.endsWith(QLatin1Char(' '));
        if (!fits && P.WordWrap) {
            // The run is left unread: pos does not move, so the next line starts with it.
            LineWidth = before;
            LineFull = true;
            return;
        }
        const bool heldText = !LineDecoded.isEmpty();
        if (lineOut) *lineOut += run;
        LineDecoded += decoded;
        pos += len;
        SpaceWidth = decoded.endsWith(QLatin1Char(' ')) ? Measures().Space : 0;
        if (!fits && heldText) {
            // Without word wrap, a run that overflows a line already holding text is the last.
            LineEnd = true;
            // This drops the rest of the text, later lines included.
            pos = static_cast<int>(in.size());
        }
    } else {
        pos += len;
        LineDecoded += decoded;
        SpaceWidth = decoded.endsWith(QLatin1Char(' ')) ? Measures().Space : 0;
    }

    if (Measuring && TestsHits() && InAnchor) {
        const int L = LineR.Left;
        const int xp = Rtl ? LineR.Right - P.XPos : P.XPos;
        // Just the horizontal place and the line's top are compared, so a link on a line above the
        // point can be recorded too; LineMarked leaves the full height check to Run. HoverPending
        // asks AnchorClose for the rectangle, whose right end is not known yet.
        if (P.XPos - L >= before && LineWidth >= xp - L) {
            LineMarked = true;
            if (LineR.Top < P.YPos) {
                P.AnchorVal = Href;
                P.AnchorTitle = Title;
                HoverPending = true;
            }
        }
    }
}

void TRenderer::Tag(const QString& tag) {
    // Upper case serves to recognise the tag. Attributes are read from the original, since a value
    // such as a picture address is compared with its case.
    const QString up = UpperCaseText(tag);
    if (up.size() >= 2 && up[1] == QLatin1Char('/')) {
        // Closing reads the fourth character, and the shortest closing tag with a name has exactly
        // four.
        if (up.size() >= 4) Closing(up);
        return;
    }
    Opening(tag, up);
}

void TRenderer::Opening(const QString& tag, const QString& up) {
    const QChar c = up[1];
    const QChar n = up.size() > 2 ? up[2] : QChar();
    // Tags are told apart by their first letters, so others that share them act alike. The error
    // mark and the highlight colours change just when Drawing, because Run does not put them back
    // after the layout pass.
    switch (c.unicode()) {
        case u'A': AnchorOpen(tag); break;
        case u'B':
            if (n == QLatin1Char('>')) {
                SetStyle(ui::fsBold, true);
            } else if (n == QLatin1Char('R')) {
                LineEnd = true;
                P.StripVal += QLatin1Char('\r');
            } else if (n == QLatin1Char('L')) {
                // Blinking text in its off phase keeps its place but takes the background's
                // colour.
                if (!P.BlinkOn) C.Font.SetColor(Background);
            } else if (n == QLatin1Char('O')) {
                if (Drawing) Body(tag);
            }
            break;
        case u'C': Control(tag); break;
        case u'E':
            if (Drawing) ErrorMark = true;
            break;
        case u'F': FontOpen(tag); break;
        case u'H':
            if (n == QLatin1Char('I')) {
                if (Drawing) {
                    SavedHiFont = C.Font.Color();
                    SavedHiBrush = BrushColor();
                    SetBrush(Settings().HighlightBackground);
                    C.Font.SetColor(Settings().HighlightText);
                }
            } else if (n == QLatin1Char('R')) {
                LineEnd = true;
                if (Drawing) {
                    const TColor pen = C.Pen.Color();
                    C.Pen.SetColor(ui::clBlack);
                    C.MoveTo(LineR.Left, TextBottom + 1);
                    C.LineTo(LineR.Right, TextBottom + 1);
                    C.Pen.SetColor(pen);
                }
            }
            break;
        case u'I':
            if (n == QLatin1Char('>')) {
                SetStyle(ui::fsItalic, true);
            } else if (n == QLatin1Char('N')) {
                int v = 0;
                QString raw;
                // Moves ahead to a column but not back: after 30 used units an X of 50 sets the
                // width to 50, and an X of 20 does nothing.
                if (FindHTMLAttribute(tag, QStringLiteral("X"), nullptr, &raw) &&
                    LeadingHTMLInteger(raw, -kHTMLMaxExtent, kHTMLMaxExtent, v) && v > LineWidth) {
                    LineWidth = v;
                    X = R.Left + v;
                }
            } else if (n == QLatin1Char('M')) {
                Image(tag);
            }
            break;
        case u'L': ListItem(); break;
        case u'P': ParagraphOpen(tag); break;
        case u'R': {
            int deg = 0;
            QString raw;
            if (!FindHTMLAttribute(tag, QStringLiteral("A"), nullptr, &raw) ||
                !LeadingHTMLInteger(raw, -360, 360, deg))
                deg = 0;
            // Saved at the first rotation, so a second one before the closing tag still leads back
            // to the orientation before both.
            if (!Rotated) SavedOrientation = C.Font.Orientation();
            Rotated = true;
            C.Font.SetOrientation(deg * 10);
            break;
        }
        case u'S':
            if (n == QLatin1Char('>'))
                SetStyle(ui::fsStrikeOut, true);
            else if (n == QLatin1Char('H'))
                Shadow = true;
            else if (up == QLatin1String("<SUB>"))
                Sub = true;
            else if (up == QLatin1String("<SUP>"))
                Super = true;
            break;
        case u'U':
            if (n == QLatin1Char('>')) {
                SetStyle(ui::fsUnderline, true);
            } else {
                // The cap bounds the indent in ListItem to 12 * 1000 units.
                ListLevel = std::min(ListLevel + 1, 1000);
                LineEnd = true;
            }
            break;
        case u'Z': Hidden = true; break;
        default: break;
    }
}

void TRenderer::Closing(const QString& up) {
    const QChar c = up[2];
    const QChar n = up[3];
    switch (c.unicode()) {
        case u'A': AnchorClose(); break;
        case u'B':
            if (n == QLatin1Char('>'))
                SetStyle(ui::fsBold, false);
            else
                C.Font.SetColor(Base.Color());
            break;
        case u'E':
            if (Drawing) ErrorMark = false;
            break;
        case u'F':
            // Returns to the entry font and not to that of an enclosing FONT tag. The brush
            // becomes the one saved at the last BGCOLOR attribute or set by BODY.
            C.Font.SetName(Base.Name());
            C.Font.SetHeight(Base.Height());
            if (Drawing && !P.Selected) {
                C.Font.SetColor(Base.Color());
                SetBrush(SavedFontBrush);
            }
            break;
        case u'H':
            if (Drawing) {
                // Without an opening tag before it nothing was saved, and the entry colour is
                // used.
                C.Font.SetColor(SavedHiFont == ui::clNone ? Base.Color() : SavedHiFont);
                SetBrush(SavedHiBrush);
            }
            break;
        case u'I': SetStyle(ui::fsItalic, false); break;
        case u'L': LineEnd = true; break;
        case u'P':
            LineEnd = true;
            if (Drawing) {
                SetBrush(SavedParaBrush);
                ParaBg = false;
            }
            break;
        case u'R':
            if (Rotated) {
                C.Font.SetOrientation(SavedOrientation);
                Rotated = false;
            }
            break;
        case u'S':
            if (n == QLatin1Char('H'))
                Shadow = false;
            else if (n == QLatin1Char('U'))
                Sub = Super = false;
            else
                SetStyle(ui::fsStrikeOut, false);
            break;
        case u'U':
            // Outside a list the tag can just mean underline, so ListLevel does not fall below 0.
            if (n == QLatin1Char('>') || ListLevel < 1)
                SetStyle(ui::fsUnderline, false);
            else
                --ListLevel;
            break;
        case u'Z': Hidden = false; break;
        default: break;
    }
}

void TRenderer::AnchorOpen(const QString& tag) {
    // Before counting, HyperLinks is the link's number from 0, as FocusLink has it; afterwards it
    // is the number from 1 that HoverLink and MouseLink use. The third link is focused by 2 and
    // hovered by 3.
    if (Drawing && P.HyperLinks == P.FocusLink) {
        FocusOpen = true;
        FocusFromLineLeft = false;
        Focus.Left = X;
        Focus.Top = LineR.Top;
    }
    ++P.HyperLinks;
    const bool hovered = P.HoverLink == P.HyperLinks;
    // Without HoverStyle each link is dressed this way; with it, just the hovered one.
    if (Drawing && (!P.HoverStyle || hovered)) {
        SetStyle(ui::fsUnderline, true);
        if (P.HoverColor != ui::clNone) {
            SavedHoverBrush = BrushColor();
            SetBrush(P.HoverColor);
        }
        if (P.HoverFontColor != ui::clNone) {
            SavedHoverFont = C.Font.Color();
            C.Font.SetColor(P.HoverFontColor);
        }
    }
    // This replaces the hover font colour set above, except for the hovered link under HoverStyle.
    // Selected text is spared the link colour.
    if (!P.Selected && !(P.HoverFontColor != ui::clNone && P.HoverStyle && hovered))
        C.Font.SetColor(P.URLColor);
    bool found = false;
    const QString href = Attr(tag, "HREF", &found);
    // An anchor without HREF is counted and coloured, but opens no link that could be hit.
    if (found) {
        InAnchor = true;
        Href = href;
    }
    Title = Attr(tag, "TITLE");
    AnchorStart = LineWidth;
    AnchorTop = LineR.Top;
    AnchorLine = LineIndex;
}

void TRenderer::AnchorClose() {
    // Mirrors the condition in AnchorOpen; otherwise a colour that was not saved there would be
    // put back.
    if (Drawing && (!P.HoverStyle || P.HoverLink == P.HyperLinks)) {
        SetStyle(ui::fsUnderline, false);
        if (P.HoverColor != ui::clNone) SetBrush(SavedHoverBrush);
        if (P.HoverFontColor != ui::clNone) C.Font.SetColor(SavedHoverFont);
    }
    if (!P.Selected) C.Font.SetColor(Base.Color());
    InAnchor = false;
    if (HoverPending) {
        const int L = LineR.Left;
        // A link that began on an earlier line reports just the part on its closing line, from
        // that line's left.
        P.HoverRect = AnchorLine == LineIndex ? TRect{L + AnchorStart, AnchorTop, L + LineWidth, TextBottom}
                                              : TRect{L, LineR.Top, L + LineWidth, TextBottom};
        P.MouseLink = P.HyperLinks;
        HoverPending = false;
    }
    if (FocusOpen && P.HyperLinks == P.FocusLink + 1) {
        if (Drawing) {
            TRect f;
            f.Bottom = TextBottom - Raise;
            f.Top = f.Bottom - GH();
            f.Left = Focus.Left - 1;
            f.Right = X + 1;
            C.DrawFocusRect(f);
        }
        FocusOpen = false;
    }
}

void TRenderer::FontOpen(const QString& tag) {
    const QString attrs = tag.mid(5);
    bool found = false;
    const QString face = Attr(attrs, "FACE", &found);
    if (found && !face.isEmpty()) C.Font.SetName(face);
    if (!P.Selected) {
        const QString colour = Attr(attrs, "COLOR", &found);
        if (found && !colour.isEmpty()) C.Font.SetColor(ValueColor(colour));
    }
    if (Drawing && !P.Selected) {
        const QString bg = Attr(attrs, "BGCOLOR", &found);
        if (found) {
            // Saved even when the value is empty, because the closing tag puts the saved brush
            // back without asking whether it changed.
            SavedFontBrush = BrushColor();
            if (!bg.isEmpty()) SetBrush(ValueColor(bg));
        }
    }
    QString raw;
    int n = 0;
    if (FindHTMLAttribute(attrs, QStringLiteral("SIZE"), nullptr, &raw) &&
        LeadingHTMLInteger(raw, INT32_MIN, INT32_MAX, n)) {
        static const int points[] = {8, 10, 12, 14, 16};
        // Sizes 1 to 5 are steps, so 2 gives 10 points. Other numbers are points themselves, held
        // to at least 1, so 0 gives 1.
        C.Font.SetSize(n >= 1 && n <= 5 ? points[n - 1] : std::clamp(n, 1, kHTMLMaxFontPoints));
    }
}

void TRenderer::ParagraphOpen(const QString& tag) {
    const QString attrs = tag.mid(2);
    bool found = false;
    const QString align = UpperCaseText(Attr(attrs, "ALIGN", &found));
    if (found) {
        // Set in both passes, since Run places the line from it after layout, and kept until
        // another P tag changes it. The opening tag does not end the line; the closing one does.
        if (align.contains(QLatin1String("RIGHT"))) Align = 1;
        if (align.contains(QLatin1String("LEFT"))) Align = 0;
        if (align.contains(QLatin1String("CENTER"))) Align = 2;
    }
    QString raw;
    int indent = 0;
    if (FindHTMLAttribute(attrs, QStringLiteral("INDENT"), nullptr, &raw) &&
        LeadingHTMLInteger(raw, 0, kHTMLMaxExtent, indent))
        Indent = indent;
    const QString bg = Attr(attrs, "BGCOLOR", &found);
    if (found && Drawing) {
        const TColor colour = bg.isEmpty() ? ui::clNone : ValueColor(bg);
        // ParaBg makes Pass repeat the ground on later lines. This line is filled here, as Pass
        // began it before the tag was read.
        ParaBg = true;
        SavedParaBrush = BrushColor();
        SetBrush(colour);
        if (colour != ui::clNone) FillBand(colour, LineR.Top, LineR.Bottom);
    }
}

void TRenderer::ListItem() {
    // X and LineWidth gain the same amount. At level 2 that is 24: the mark stands 12 * (2 - 1) =
    // 12 units in, and the text follows 12 further on.
    LineWidth += kListIndent * ListLevel;
    // A second item cannot share the line, so its width is taken back and its tag is left for the
    // next line.
    if (ItemOnLine && Layout) {
        LineWidth -= kListIndent * ListLevel;
        LineFull = true;
        return;
    }
    ItemOnLine = true;
    X += kListIndent * (ListLevel - 1);
    if (Drawing) {
        const QString name = C.Font.Name();
        C.Font.SetName(QStringLiteral("Symbol"));
        TRect r{X, LineR.Top, LineR.Right, TextBottom - Raise};
        C.DrawText(ListLevel % 2 != 0 ? QStringLiteral("\u00B7") : QStringLiteral("o"), r, Flags);
        C.Font.SetName(name);
    }
    X += kListIndent;
}

bool TRenderer::ThemedPart(const char* cls, int part, int state, const TRect& r) {
    // A false result makes the callers draw the classic frame instead.
    return Themed && DrawThemedPart(C, ui::FindControl(P.WindowHandle), QLatin1String(cls), part, state, r);
}

// Fit of an inline object (layout pass only): the line is full when the object does not fit
// but would fit a line of its own; else it takes its place.
void TRenderer::PlaceObject(int objW, int objH) {
    // In a width of 100 with 80 used, an object of 30 waits for the next line, while one of 120 is
    // taken here because no line would hold it.
    if (Layout && LineR.Width() < static_cast<long long>(LineWidth) + objW && objW < LineR.Width()) {
        LineFull = true;
        return;
    }
    X += objW;
    LineWidth += objW;
    LineHeight = std::max(LineHeight, objH);
}

void TRenderer::Image(const QString& tag) {
    ++ImageCounter;
    bool hasAlt = false;
    const QString alt = Attr(tag, "ALT", &hasAlt);
    QString src = Attr(tag, "SRC");
    // ALT names a second picture, shown while the mouse is over this one. The hit test of an
    // earlier pass sets HoveredImage; as Run puts ImageCounter back, the number still fits when
    // the line is drawn.
    if (hasAlt && HoveredImage == ImageCounter) src = alt;
    int width = 0, height = 0;
    QString raw;
    if (FindHTMLAttribute(tag, QStringLiteral("WIDTH"), nullptr, &raw))
        LeadingHTMLInteger(raw, 0, kHTMLMaxExtent, width);
    if (FindHTMLAttribute(tag, QStringLiteral("HEIGHT"), nullptr, &raw))
        LeadingHTMLInteger(raw, 0, kHTMLMaxExtent, height);
    int objW = 0, objH = 0;
    const int top = LineR.Top;

    QString upSrc = UpperCaseText(src);
    if (upSrc.contains(QLatin1String("IDX:"))) {
        src = src.mid(4);
        bool ok = false;
        const int index = src.trimmed().toInt(&ok);
        if (ok && P.Images && index >= 0 && index < P.Images->Count()) {
            objW = Scaled(P.Images->Width());
            objH = Scaled(P.Images->Height());
            if (Drawing) {
                if (!P.Print) {
                    P.Images->Draw(C, X, top, index, true);
                } else {
                    // For printing, the image goes through a bitmap that Res can enlarge: 16 units
                    // at a factor of 4 give 64.
                    ui::TBitmap bitmap;
                    P.Images->GetBitmap(index, bitmap);
                    StretchDrawBitmap(C,
                                      TRect{X, top, X + RoundToInt(P.Images->Width() * Res),
                                            top + RoundToInt(P.Images->Height() * Res)},
                                      bitmap);
                }
            }
        }
    } else if (upSrc.startsWith(QLatin1String("SSYS:")) || upSrc.startsWith(QLatin1String("LSYS:"))) {
        ui::TSize size;
        // The size comes back even when nothing is drawn, so the layout pass can reserve the room.
        DrawShellIcon(C, X, top, src.mid(5), upSrc.startsWith(QLatin1Char('L')), Drawing, P.Print, Res, size);
        objW = Scaled(size.cx);
        objH = Scaled(size.cy);
    }

    THTMLPicture* pic = FindSourcePicture(P.ImageCache, P.PictureContainer, src);
    if (Showable(pic)) {
        const int pw = pic->GetWidth(), ph = pic->GetHeight();
        int dw = pw, dh = ph;
        // One given side keeps the proportions: a picture of 200 by 100 with WIDTH 50 gets a
        // height of 100 * 50 / 200 = 25. Zero counts as not given.
        if (width > 0 && height > 0) {
            dw = width;
            dh = height;
        } else if (width > 0) {
            dw = width;
            dh = RoundToInt(static_cast<double>(ph) * width / pw);
        } else if (height > 0) {
            dw = RoundToInt(static_cast<double>(pw) * height / ph);
            dh = height;
        }
        dw = std::clamp(dw, 0, kHTMLMaxExtent);
        dh = std::clamp(dh, 0, kHTMLMaxExtent);
        if (Drawing) {
            if (width > 0 || height > 0) {
                pic->Stretch = true;
                pic->Draw(C, TRect{X, top, X + dw, top + dh});
            } else if (pic->FrameCount() > 1) {
                const TColor pen = C.Pen.Color(), brush = BrushColor();
                // A frame of an animation can be offset within the picture, so the ground is
                // cleared first and the frame is then set at its own position.
                C.Pen.SetColor(Background);
                SetBrush(Background);
                C.Rectangle(X, top, X + pw, top + ph);
                C.Pen.SetColor(pen);
                SetBrush(brush);
                const int fx = X + pic->FrameXPos(), fy = top + pic->FrameYPos();
                pic->Draw(C, TRect{fx, fy, fx + pw, fy + ph});
            } else {
                pic->Draw(C, TRect{X, top, X + pw, top + ph});
            }
        }
        objW = Scaled(dw);
        objH = Scaled(dh);
    }

    const int rel = P.XPos - LineR.Left;
    // A picture outside a link is not reported, and the strict comparisons leave its border out.
    if (TestsHits() && LineWidth < rel && rel < LineWidth + objW && top < P.YPos && P.YPos < top + objH &&
        InAnchor) {
        ObjectHit = true;
        P.AnchorVal = Href;
        P.AnchorTitle = Title;
        HoveredImage = ImageCounter;
    }
    PlaceObject(objW, objH);
    // A picture moved to the next line must not raise the text of this one.
    if (LineFull) return;
    const QString upTag = UpperCaseText(tag);
    if (upTag.contains(QLatin1String("ALIGN=\"TOP\"")))
        Raise = LineHeight - GH();
    else if (upTag.contains(QLatin1String("ALIGN=\"MIDDLE\"")))
        Raise = (LineHeight - GH()) / 2;
}

void TRenderer::Control(const QString& tag) {
    const THTMLControlTag c = ParseHTMLControlTag(tag);
    bool ok = false;
    const int h = c.Height.trimmed().toInt(&ok);
    // Missing or unreadable numbers give a height of 25 and, below, no width.
    const int height = ok ? std::clamp(h, 0, kHTMLMaxExtent) : 25;
    const int w = c.Width.trimmed().toInt(&ok);
    const int width = ok ? std::clamp(w, 0, kHTMLMaxExtent) : 0;
    int objW = 0, objH = 0;
    if (ok) {
        objW = width;
        objH = GH() + 10;
    }
    const bool box = c.Type == QLatin1String("CHECK") || c.Type == QLatin1String("RADIO");
    // The line's height follows from the control: 16 for the two box types, else 23, while a
    // HEIGHT of 40 gives 38.
    LineHeight = box ? 16 : 23;
    if (height > 25) LineHeight = height - 2;
    const int H = LineHeight;
    // Controls are built upwards from the bottom of the text, so they share a base with the words
    // beside them.
    const int T = TextBottom;
    const int x = X;
    const TColor border = Themed ? TColor(0x00B99D7F) : TColor(0x00808080);
    const int box16 = RoundToInt(Res * 16);
    const bool checked = UpperCaseText(c.Value) == QLatin1String("TRUE");

    if (Drawing) {
        const TColor pen = C.Pen.Color();
        if (c.Type == QLatin1String("EDIT") || c.Type == QLatin1String("PASSWORD") ||
            c.Type == QLatin1String("MASK") || c.Type == QLatin1String("COMBO")) {
            C.Pen.SetColor(border);
            C.Brush.SetColor(ui::clWhite);
            C.Rectangle(x, T - H + 4, x + width, T + 2);
            C.Brush.SetStyle(ui::bsClear);
            if (c.Type == QLatin1String("COMBO")) {
                TRect tr{x + 4, T - H + 4, x + width - 18, T};
                C.DrawText(c.Value, tr, ui::DT_SINGLELINE | ui::DT_VCENTER);
                const TRect button{x + width - 18, T - H + 5, x + width - 1, T + 1};
                const bool hot =
                    x - 2 < P.XPos && P.XPos < x + objW - 2 && T - objH - 2 < P.YPos && P.YPos < T - 2;
                if (!ThemedPart("combobox", 1, hot ? 2 : 1, button))
                    C.DrawFrameControl(button, ui::DFC_SCROLL, ui::DFCS_SCROLLCOMBOBOX);
            } else {
                TRect tr{x + 2, T - H + 4, x + width, T};
                const QString shown =
                    c.Type == QLatin1String("PASSWORD") ? MaskedPasswordText(c.Value) : c.Value;
                C.DrawText(shown, tr, ui::DT_SINGLELINE | ui::DT_VCENTER);
            }
        } else if (c.Type == QLatin1String("CHECK")) {
            objW = objH = box16;
            C.Pen.SetColor(border);
            C.Brush.SetStyle(ui::bsClear);
            const TRect b{x + 2, T - objH + 1, x + objW - 1, T};
            if (!ThemedPart("button", 3, checked ? 5 : 1, b))
                C.DrawFrameControl(b, ui::DFC_BUTTON,
                                   ui::DFCS_BUTTONCHECK | ui::DFCS_FLAT | (checked ? ui::DFCS_CHECKED : 0u));
        } else if (c.Type == QLatin1String("RADIO")) {
            objW = objH = 16;
            const TRect b{x + 2, T - 14, x + 14, T};
            if (!ThemedPart("button", 2, checked ? 5 : 1, b))
                C.DrawFrameControl(b, ui::DFC_BUTTON,
                                   ui::DFCS_BUTTONRADIO | ui::DFCS_FLAT | (checked ? ui::DFCS_CHECKED : 0u));
        } else if (c.Type == QLatin1String("BUTTON")) {
            objH = 24;
            TRect b{x + 2, T - height, x + width - 2, T};
            const bool hot = x - 2 < P.XPos && P.XPos < x + objW - 2 && T - 26 < P.YPos && P.YPos < T - 2;
            // Needs both the flag and the matching ID, so a pressed button does not make buttons
            // with other IDs look pressed.
            const bool pressed = P.ControlPressed && P.PressedControlID == c.ID;
            if (!ThemedPart("button", 1, pressed ? 3 : hot ? 2 : 1, b))
                C.DrawFrameControl(b, ui::DFC_BUTTON,
                                   ui::DFCS_BUTTONPUSH | (hot && pressed ? ui::DFCS_PUSHED : 0u));
            b = b.Inflate(-2, -2);
            C.DrawText(c.Value, b, ui::DT_SINGLELINE | ui::DT_CENTER | ui::DT_VCENTER);
        }
        C.Pen.SetColor(pen);
    }
    // Sizes set in the drawing part do not reach the layout pass. Setting them here for both
    // passes keeps the room reserved equal to the room used.
    if (c.Type == QLatin1String("BUTTON") || c.Type == QLatin1String("COMBO")) objH = 25;
    if (box) {
        objW = box16;
        objH = 16;
    }

    const int top = LineR.Top;
    const int rel = P.XPos - LineR.Left;
    // A control asked for by its ID is reported wherever the point lies, which gives the caller
    // its rectangle and value.
    const bool located = P.CheckHotSpot && !P.ControlID.isEmpty() && P.ControlID == c.ID;
    if (TestsHits() &&
        ((LineWidth < rel && rel < LineWidth + objW && top < P.YPos && P.YPos < top + objH) || located)) {
        ObjectHit = true;
        // Unlike a picture, a control needs no link around it; this fixed word takes the place of
        // the address.
        P.AnchorVal = QStringLiteral("ctrl");
        const int left = LineR.Left + LineWidth;
        P.ControlRect = TRect{left, top, left + objW, top + objH};
        P.ControlValue = c.Value;
        P.ControlID = c.ID;
        P.ControlType = c.Type;
    }
    // Comes last because the hit test above needs LineWidth as the control's left edge.
    PlaceObject(objW, objH);
}

// Paints across the whole of R and not just the current line, so the tag belongs at the start of
// the text, before anything it could cover.
void TRenderer::Body(const QString& tag) {
    const QString attrs = tag.mid(5);
    bool found = false;
    const QString background = Attr(attrs, "BACKGROUND", &found);
    const THTMLPicture* pic =
        found ? FindSourcePicture(P.ImageCache, P.PictureContainer, background) : nullptr;
    if (Showable(pic)) {
        const int pw = pic->GetWidth(), ph = pic->GetHeight();
        const int saved = C.SaveDC();
        C.IntersectClipRect(R);
        const TRect visible = ui::IntersectRect(R, C.ClipRect());
        if (!visible.IsEmpty()) {
            // Skips tiles outside the clip area: with R.Left 0, tiles 100 wide and a visible part
            // starting at 250, drawing begins with column 2 at x 200.
            const int firstRow = (visible.Top - R.Top) / ph, firstCol = (visible.Left - R.Left) / pw;
            // The 64-bit positions let the last step go past the integer range without wrapping.
            for (long long y = R.Top + static_cast<long long>(firstRow) * ph; y < visible.Bottom; y += ph)
                for (long long x = R.Left + static_cast<long long>(firstCol) * pw; x < visible.Right; x += pw)
                    pic->Draw(C, ui::Bounds(static_cast<int>(x), static_cast<int>(y), pw, ph));
        }
        C.RestoreDC(saved);
    }
    const QString bg = Attr(attrs, "BGCOLOR", &found);
    if (!found) return;
    const QString upper = UpperCaseText(bg);
    TColor colour;
    // A value with neither 'cl' nor '#' in it is ignored, so a bare 'red' paints nothing.
    if (upper.contains(QLatin1String("CL")))
        colour = HTMLColorByName(LowerCaseText(bg));
    else if (upper.contains(QLatin1Char('#')))
        colour = HTMLHexColor(bg);
    else
        return;
    SetBrush(colour);
    // A closing FONT tag then returns to the page colour instead of a clear brush.
    SavedFontBrush = colour;
    const TColor pen = C.Pen.Color();
    C.Pen.SetColor(colour);
    C.FillRect(R);
    C.Pen.SetColor(pen);
}

}  // namespace

bool RenderHTMLText(ui::TCanvas& Canvas, const QString& Text, THTMLRenderParams& p) {
    // The font and width caches end with this object, so no measure is carried over to the next
    // call.
    TRenderer renderer(Canvas, p);
    return renderer.Run(Text);
}

void SetHTMLHighlightColors(TColor background, TColor text) {
    Settings().HighlightBackground = background;
    Settings().HighlightText = text;
}

void SetHTMLKeepLineBreak(bool keep) {
    // Read while a text is being prepared, so it affects renderings started afterwards.
    Settings().KeepLineBreak = keep;
}

bool HTMLKeepLineBreak() {
    return Settings().KeepLineBreak;
}

void DrawShellIcon(ui::TCanvas& canvas, int x, int y, const QString& name, bool large, bool draw, bool print,
                   double factor, ui::TSize& size) {
    size = ui::ShellIconSize(large);
    if (!draw) return;
    const QImage icon = ui::ShellIcon(name, large);
    if (icon.isNull()) return;
    if (!print) {
        ui::TPainterBridge bridge(canvas);
        bridge.Painter().drawImage(x, y, icon);
        return;
    }
    // The icon is laid on white first, so its transparent parts come out white in print.
    QImage onWhite(icon.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read below, since an image should
        // not be used elsewhere while a painter is active on it.
        QPainter p(&onWhite);
        p.drawImage(0, 0, icon);
    }
    ui::TBitmap bitmap;
    bitmap.LoadFromImage(onWhite);
    // A factor that is not a number counts as 1. A factor of 0 gives an empty rectangle, which
    // StretchDrawBitmap skips.
    const double f = std::clamp(factor == factor ? factor : 1.0, 0.0, 64.0);
    StretchDrawBitmap(canvas, TRect{x, y, x + RoundToInt(size.cx * f), y + RoundToInt(size.cy * f)}, bitmap);
}

void StretchDrawBitmap(ui::TCanvas& canvas, const TRect& rect, const ui::TBitmap& bitmap) {
    if (bitmap.Empty() || rect.IsEmpty()) return;
    if (!bitmap.Transparent) {
        canvas.StretchDraw(rect, bitmap);
        return;
    }
    // Loading just the pixels leaves the Transparent setting behind, so the whole bitmap is drawn,
    // and the caller's bitmap stays as it was.
    ui::TBitmap copy;
    copy.LoadFromImage(bitmap.Image());
    canvas.StretchDraw(rect, copy);
}

}  // namespace grid
