// The binary cell stream: the grid's lossless snapshot of a rectangle of cells, written as a
// chain of component-streaming records (a header, then per cell a cell record, its properties,
// its graphic and the graphic's payload). Every length and count in it comes from outside (the
// clipboard, a drop, a file), so the reader checks each against the bytes present and reads
// records by their class: a record it does not expect is skipped, never taken for the next cell.
#include "grid/services/cell_stream.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grid/core/cell_properties.h"
#include "grid/core/string_grid.h"
#include "grid/core/support_lists.h"
#include "grid/core/undo_redo.h"
#include "grid/services/exit_guard.h"
#include "platform/rtl/streams.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphics.h"

namespace grid {

namespace {

// ---- value tags and names ----------------------------------------------------------------------

enum TValueTag : std::uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaInt64 = 19,
    vaWString = 18,
    vaUTF8String = 20
};

struct TNamedColor {
    const char* Name;
    std::uint32_t Value;
};

constexpr TNamedColor kColorNames[] = {
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
};

const QStringList kAlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};
const QStringList kVAlignmentNames{"vtaTop", "vtaCenter", "vtaBottom"};
const QStringList kBrushStyleNames{"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                   "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
const QStringList kFontStyleNames{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const QStringList kGradientNames{"GradientVertical", "GradientHorizontal"};
const QStringList kCellVAlignNames{"vaTop", "vaBottom", "vaCenter", "vaUnderText", "vaAboveText", "vaFull"};
const QStringList kCellHAlignNames{"haLeft", "haRight", "haCenter", "haBeforeText", "haAfterText", "haFull"};
const QStringList kCheckStateNames{"cbUnchecked", "cbChecked", "cbGrayed"};
const QStringList kEditorNames{"edNormal",
                               "edSpinEdit",
                               "edComboEdit",
                               "edComboList",
                               "edEditBtn",
                               "edCheckBox",
                               "edDateEdit",
                               "edDateEditUpDown",
                               "edTimeEdit",
                               "edButton",
                               "edDataCheckBox",
                               "edNumeric",
                               "edPositiveNumeric",
                               "edFloat",
                               "edCapital",
                               "edMixedCase",
                               "edPassword",
                               "edUnitEditBtn",
                               "edLowerCase",
                               "edUpperCase",
                               "edFloatSpinEdit",
                               "edTimeSpinEdit",
                               "edDateSpinEdit",
                               "edNumericEditBtn",
                               "edFloatEditBtn",
                               "edCustom",
                               "edRichEdit",
                               "edNone",
                               "edDateTimeEdit",
                               "edValidChars",
                               "edTrackbarDropDown",
                               "edMemoDropDown",
                               "edCalculatorDropDown",
                               "edTimePickerDropDown",
                               "edDetailDropDown",
                               "edGridDropDown",
                               "edColorPickerDropDown",
                               "edImagePickerDropDown",
                               "edZvGridDropDown",
                               "edControlDropDown",
                               "edPositiveFloat",
                               "edNumericUnitEditBtn",
                               "edFloatUnitEditBtn",
                               "edMaskEditBtn"};
const QStringList kCellTypeNames{"ctBitmap",      "ctIcon",         "ctNone",      "ctImageList",
                                 "ctCheckBox",    "ctDataCheckBox", "ctRotated",   "ctDataImage",
                                 "ctNode",        "ctRadio",        "ctEmpty",     "ctImages",
                                 "ctPicture",     "ctFilePicture",  "ctValue",     "ctProgress",
                                 "ctComment",     "ctButton",       "ctBitButton", "ctVirtCheckBox",
                                 "ctRowCheckBox", "ctProgressPie",  "ctSummary",   "ctRangeIndicator",
                                 "ctXPProgress",  "ctInterface",    "ctScrollbar", "ctRadioButton",
                                 "ctBalloon",     "ctShape",        "ctRating",    "ctTriStateCheckBox",
                                 "ctExpand"};

[[noreturn]] void InvalidFormat() {
    throw rtl::EReadError("Invalid stream format");
}
[[noreturn]] void InvalidValue() {
    throw rtl::EReadError("Invalid property value");
}
[[noreturn]] void NoSuchProperty(const QString& name) {
    throw rtl::EReadError(QStringLiteral("Property %1 does not exist").arg(name).toStdString());
}

// ---- 80-bit extended floats --------------------------------------------------------------------

void DoubleToExtended(double v, std::uint8_t out[10]) {
    std::memset(out, 0, 10);
    std::uint16_t signExp = std::signbit(v) ? 0x8000 : 0;
    std::uint64_t mantissa = 0;
    v = std::fabs(v);
    if (std::isnan(v)) {
        signExp |= 0x7FFF;
        mantissa = 0xC000000000000000ULL;
    } else if (std::isinf(v)) {
        signExp |= 0x7FFF;
        mantissa = 0x8000000000000000ULL;
    } else if (v != 0) {
        int e = 0;
        const double m = std::frexp(v, &e);  // v = m * 2^e, 0.5 <= m < 1
        mantissa = static_cast<std::uint64_t>(std::ldexp(m, 64));
        signExp |= static_cast<std::uint16_t>(e - 1 + 16383);
    }
    for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
    out[8] = static_cast<std::uint8_t>(signExp);
    out[9] = static_cast<std::uint8_t>(signExp >> 8);
}

double ExtendedToDouble(const std::uint8_t in[10]) {
    std::uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    const int signExp = in[8] | (in[9] << 8);
    const bool negative = signExp & 0x8000;
    const int e = signExp & 0x7FFF;
    double v;
    if (e == 0x7FFF)
        v = (mantissa << 1) ? std::nan("") : INFINITY;
    else
        v = std::ldexp(static_cast<double>(mantissa), e - 16383 - 63);
    return negative ? -v : v;
}

// ---- the record writer -------------------------------------------------------------------------

class TRecordWriter {
public:
    explicit TRecordWriter(const char* className) {
        FBytes.append("TPF0");
        ShortText(className);
        FBytes.append('\0');  // no object name
    }
    void Int(const char* name, std::int64_t v) {
        Name(name);
        IntValue(static_cast<std::int32_t>(v));
    }
    void Bool(const char* name, bool v) {
        Name(name);
        FBytes.append(static_cast<char>(v ? vaTrue : vaFalse));
    }
    void Ident(const char* name, const QString& ident) {
        Name(name);
        FBytes.append(static_cast<char>(vaIdent));
        ShortText(ident.toUtf8());
    }
    void Color(const char* name, ui::TColor c) {
        for (const auto& nc : kColorNames)
            if (static_cast<ui::TColor>(nc.Value) == c) return Ident(name, QString::fromLatin1(nc.Name));
        Int(name, c);
    }
    // Left out when empty, as every string of the carriers.
    void Text(const char* name, const QString& s) {
        if (s.isEmpty()) return;
        Name(name);
        TextValue(s);
    }
    void Set(const char* name, const QStringList& members) {
        Name(name);
        FBytes.append(static_cast<char>(vaSet));
        for (const QString& m : members) ShortText(m.toUtf8());
        FBytes.append('\0');
    }
    void Float(const char* name, double v) {
        if (v == 0) return;
        Name(name);
        FBytes.append(static_cast<char>(vaExtended));
        std::uint8_t ext[10];
        DoubleToExtended(v, ext);
        FBytes.append(reinterpret_cast<const char*>(ext), 10);
    }
    void Binary(const char* name, const QByteArray& data) {
        Name(name);
        FBytes.append(static_cast<char>(vaBinary));
        UInt32(static_cast<std::uint32_t>(data.size()));
        FBytes.append(data);
    }
    void TextList(const char* name, const QStringList& items) {
        if (items.isEmpty()) return;
        Name(name);
        FBytes.append(static_cast<char>(vaList));
        for (const QString& s : items) TextValue(s);
        FBytes.append('\0');
    }
    QByteArray Finish() {
        FBytes.append('\0');  // end of the properties
        FBytes.append('\0');  // no children
        return FBytes;
    }

private:
    void Name(const char* name) { ShortText(QByteArray(name)); }
    void ShortText(const QByteArray& s) {
        const QByteArray t = s.left(255);
        FBytes.append(static_cast<char>(t.size()));
        FBytes.append(t);
    }
    void UInt32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) FBytes.append(static_cast<char>(v >> (8 * i)));
    }
    void IntValue(std::int32_t v) {
        if (v >= -128 && v <= 127) {
            FBytes.append(static_cast<char>(vaInt8));
            FBytes.append(static_cast<char>(v));
        } else if (v >= -32768 && v <= 32767) {
            FBytes.append(static_cast<char>(vaInt16));
            FBytes.append(static_cast<char>(v));
            FBytes.append(static_cast<char>(v >> 8));
        } else {
            FBytes.append(static_cast<char>(vaInt32));
            UInt32(static_cast<std::uint32_t>(v));
        }
    }
    void TextValue(const QString& s) {
        const QByteArray u = s.toUtf8();
        const qsizetype n = s.size();
        if (u.size() >= 2 * n) {
            FBytes.append(static_cast<char>(vaWString));
            UInt32(static_cast<std::uint32_t>(n));
            for (QChar ch : s) {
                FBytes.append(static_cast<char>(ch.unicode()));
                FBytes.append(static_cast<char>(ch.unicode() >> 8));
            }
        } else if (std::any_of(u.begin(), u.end(),
                               [](char c) { return static_cast<std::uint8_t>(c) >= 0x80; })) {
            FBytes.append(static_cast<char>(vaUTF8String));
            UInt32(static_cast<std::uint32_t>(u.size()));
            FBytes.append(u);
        } else if (u.size() >= 256) {
            FBytes.append(static_cast<char>(vaLString));
            UInt32(static_cast<std::uint32_t>(u.size()));
            FBytes.append(u);
        } else {
            FBytes.append(static_cast<char>(vaString));
            ShortText(u);
        }
    }
    QByteArray FBytes;
};

// ---- the record reader -------------------------------------------------------------------------

struct TValue {
    std::uint8_t Tag = vaNull;
    std::int64_t Int = 0;
    double Float = 0;
    QString Text;  // strings and identifiers
    QByteArray Bytes;
    QStringList Names;          // set members
    std::vector<TValue> Items;  // list items
};

struct TRecord {
    QString ClassName;
    std::vector<std::pair<QString, TValue>> Entries;
};

[[noreturn]] void TooMuch(const std::string& what) {
    throw rtl::EReadError(what);
}

// Reads records from a block of bytes; every length is checked against what is left.
class TRecordReader {
public:
    TRecordReader(const std::uint8_t* data, std::int64_t size) : FData(data), FSize(size) {}
    // Each item can take a single byte of the stream, and a read one a hundred bytes and more of
    // memory: items are counted across nested lists, per record and over the whole stream.
    std::int64_t Position() const { return FPos; }
    std::int64_t Left() const { return FSize - FPos; }

    TRecord ReadRecord() {
        Need(4);
        if (std::memcmp(FData + FPos, "TPF0", 4) != 0) InvalidFormat();
        FPos += 4;
        TRecord r;
        r.ClassName = ShortText();
        // Inherited or positioned objects carry a flag byte before the name; carriers never do.
        if ((Peek() & 0xF0) == 0xF0) InvalidFormat();
        ShortText();
        FRecordItems = 0;
        while (Peek() != 0) {
            if (static_cast<std::int64_t>(r.Entries.size()) >= FBounds.RecordEntries)
                TooMuch("A record of a cell stream holds more than " + std::to_string(FBounds.RecordEntries) +
                        " properties, the most a record can take");
            QString name = ShortText();
            r.Entries.emplace_back(std::move(name), ReadValue(0));
        }
        ++FPos;
        if (Byte() != 0) InvalidFormat();  // carriers have no children
        return r;
    }

private:
    void Need(std::int64_t n) {
        if (n < 0 || n > Left()) throw rtl::EReadError("Stream read error");
    }
    std::uint8_t Peek() {
        Need(1);
        return FData[FPos];
    }
    std::uint8_t Byte() {
        Need(1);
        return FData[FPos++];
    }
    std::uint32_t UInt32() {
        Need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(FData[FPos + i]) << (8 * i);
        FPos += 4;
        return v;
    }
    QByteArray Bytes(std::int64_t n) {
        Need(n);
        QByteArray b(reinterpret_cast<const char*>(FData + FPos), static_cast<qsizetype>(n));
        FPos += n;
        return b;
    }
    QString ShortText() { return QString::fromUtf8(Bytes(Byte())); }
    void CountItem() {
        if (++FRecordItems > FBounds.RecordItems)
            TooMuch("A record of a cell stream holds more than " + std::to_string(FBounds.RecordItems) +
                    " list items and set members, the most a cell can take");
        if (++FStreamItems > FBounds.StreamItems)
            TooMuch("A cell stream holds more than " + std::to_string(FBounds.StreamItems) +
                    " list items and set members, the most a grid loads");
    }

    TValue ReadValue(int depth) {
        TValue v;
        v.Tag = Byte();
        switch (v.Tag) {
            case vaInt8: v.Int = static_cast<std::int8_t>(Byte()); break;
            case vaInt16: {
                Need(2);
                v.Int = static_cast<std::int16_t>(FData[FPos] | (FData[FPos + 1] << 8));
                FPos += 2;
                break;
            }
            case vaInt32: v.Int = static_cast<std::int32_t>(UInt32()); break;
            case vaInt64: {
                const std::uint64_t lo = UInt32();
                v.Int = static_cast<std::int64_t>(lo | (static_cast<std::uint64_t>(UInt32()) << 32));
                break;
            }
            case vaExtended: {
                Need(10);
                v.Float = ExtendedToDouble(FData + FPos);
                FPos += 10;
                break;
            }
            case vaString:
            case vaIdent: v.Text = ShortText(); break;
            case vaFalse:
            case vaTrue: break;
            case vaBinary: v.Bytes = Bytes(UInt32()); break;
            case vaSet:
                for (QString m = ShortText(); !m.isEmpty(); m = ShortText()) {
                    CountItem();
                    v.Names << m;
                }
                break;
            case vaLString: v.Text = QString::fromLatin1(Bytes(UInt32())); break;
            case vaUTF8String: v.Text = QString::fromUtf8(Bytes(UInt32())); break;
            case vaWString: {
                const std::int64_t n = UInt32();
                Need(2 * n);
                v.Text.resize(static_cast<qsizetype>(n));
                for (std::int64_t i = 0; i < n; ++i)
                    v.Text[i] =
                        QChar(static_cast<char16_t>(FData[FPos + 2 * i] | (FData[FPos + 2 * i + 1] << 8)));
                FPos += 2 * n;
                break;
            }
            case vaList:
                if (depth >= FBounds.ListDepth)
                    TooMuch("A list in a cell stream is nested more than " +
                            std::to_string(FBounds.ListDepth) + " deep");
                while (Peek() != vaNull) {
                    CountItem();
                    v.Items.push_back(ReadValue(depth + 1));
                }
                ++FPos;
                break;
            default: InvalidValue();
        }
        return v;
    }

    const std::uint8_t* FData;
    std::int64_t FSize;
    std::int64_t FPos = 0;
    const TCellStreamBounds FBounds = CellStreamBounds();
    std::int64_t FRecordItems = 0, FStreamItems = 0;
};

// ---- reading values by kind --------------------------------------------------------------------

std::int64_t AsInt(const TValue& v) {
    if (v.Tag == vaInt8 || v.Tag == vaInt16 || v.Tag == vaInt32 || v.Tag == vaInt64) return v.Int;
    InvalidValue();
}
int AsInt32(const TValue& v) {
    return static_cast<int>(static_cast<std::int32_t>(AsInt(v)));
}
bool AsBool(const TValue& v) {
    if (v.Tag == vaTrue) return true;
    if (v.Tag == vaFalse) return false;
    if (v.Tag == vaIdent && v.Text.compare("True", Qt::CaseInsensitive) == 0) return true;
    if (v.Tag == vaIdent && v.Text.compare("False", Qt::CaseInsensitive) == 0) return false;
    InvalidValue();
}

// A cell's place in merged blocks as a properties record holds it, read without a cell to write
// it into (a cell the reader leaves out, or looks at ahead).
struct TRecordSpans {
    bool Base = true;
    int SpanX = -1, SpanY = -1;
    // A block's base, or a cell a block covers.
    bool IsBlockBase() const { return Base && (SpanX > 0 || SpanY > 0); }
    bool InBlock() const { return Base ? IsBlockBase() : SpanX >= 0 && SpanY >= 0; }
};
TRecordSpans SpansOf(const TRecord& rec) {
    TRecordSpans spans;
    for (const auto& [name, v] : rec.Entries) {
        if (name == QLatin1String("CellProperties.IsBaseCell")) spans.Base = AsBool(v);
        if (name == QLatin1String("CellProperties.CellSpanX")) spans.SpanX = AsInt32(v);
        if (name == QLatin1String("CellProperties.CellSpanY")) spans.SpanY = AsInt32(v);
    }
    return spans;
}
QString AsText(const TValue& v) {
    if (v.Tag == vaString || v.Tag == vaLString || v.Tag == vaWString || v.Tag == vaUTF8String) return v.Text;
    InvalidValue();
}
int AsEnum(const TValue& v, const QStringList& names) {
    if (v.Tag != vaIdent) InvalidValue();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(v.Text, Qt::CaseInsensitive) == 0) return i;
    InvalidValue();
}
ui::TColor AsColor(const TValue& v) {
    if (v.Tag == vaIdent) {
        for (const auto& nc : kColorNames)
            if (v.Text.compare(QLatin1String(nc.Name), Qt::CaseInsensitive) == 0)
                return static_cast<ui::TColor>(nc.Value);
        InvalidValue();
    }
    return AsInt32(v);
}
double AsFloat(const TValue& v) {
    if (v.Tag == vaExtended) return v.Float;
    return static_cast<double>(AsInt(v));
}

// ---- the header ----------------------------------------------------------------------------------

QString JoinSizes(int count, const std::function<int(int)>& size) {
    QStringList items;
    for (int i = 0; i < count; ++i) items << QString::number(size(i));
    return items.join(',');
}

// The items of a width or height list; raises when fewer than count or not numbers.
std::vector<int> SplitSizes(const QString& list, int count) {
    const QStringList items = list.isEmpty() ? QStringList() : list.split(',');
    if (items.size() < count)
        throw rtl::EReadError(
            QStringLiteral("List index out of bounds (%1)").arg(items.size()).toStdString());
    std::vector<int> sizes;
    sizes.reserve(count);
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        const int v = items[i].trimmed().toInt(&ok);
        if (!ok)
            throw rtl::EReadError(
                QStringLiteral("'%1' is not a valid integer value").arg(items[i]).toStdString());
        sizes.push_back(v);
    }
    return sizes;
}

TGridStreamHeader HeaderFromRecord(const TRecord& r, std::int64_t bytesLeft) {
    if (r.ClassName != QLatin1String("TGridPropIO")) InvalidFormat();
    TGridStreamHeader h;
    for (const auto& [name, v] : r.Entries) {
        if (name == QLatin1String("ColCount"))
            h.ColCount = AsInt32(v);
        else if (name == QLatin1String("RowCount"))
            h.RowCount = AsInt32(v);
        else if (name == QLatin1String("ColWidths"))
            h.ColWidths = AsText(v);
        else if (name == QLatin1String("RowHeights"))
            h.RowHeights = AsText(v);
        else if (name == QLatin1String("FullGrid"))
            h.FullGrid = AsBool(v);
        else if (name == QLatin1String("ID"))
            h.ID = AsInt32(v);
        else
            NoSuchProperty(name);
    }
    // Every cell of the rectangle has a record: counts the remaining bytes cannot hold are lies.
    // An empty side does not excuse the other: a paste grows the grid by each count. Compared by
    // division: the product of two counts near 2^31 and the record size passes 2^63.
    const std::int64_t cols = std::max(h.ColCount, 1), rows = std::max(h.RowCount, 1);
    if (h.ColCount < 0 || h.RowCount < 0 || cols > bytesLeft / kMinCellRecordBytes / rows)
        throw rtl::EReadError(
            QStringLiteral("Invalid stream format: the cell counts exceed the data (%1 columns "
                           "and %2 rows; %3 bytes follow the header, a cell takes at "
                           "least %4)")
                .arg(h.ColCount)
                .arg(h.RowCount)
                .arg(bytesLeft)
                .arg(kMinCellRecordBytes)
                .toStdString());
    if (h.FullGrid) {
        if (h.ColCount < 1 || h.RowCount < 1) InvalidFormat();
        SplitSizes(h.ColWidths, h.ColCount);
        SplitSizes(h.RowHeights, h.RowCount);
    }
    return h;
}

// ---- payloads ------------------------------------------------------------------------------------

QByteArray GraphicBytes(const ui::TGraphic& graphic) {
    rtl::TMemoryStream ms;
    graphic.SaveToStream(&ms);
    return QByteArray(reinterpret_cast<const char*>(ms.Memory()), static_cast<qsizetype>(ms.Size()));
}

void LoadGraphic(ui::TGraphic& graphic, const QByteArray& bytes) {
    rtl::TMemoryStream ms(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    graphic.LoadFromStream(&ms);
}

// A bitmap's data: its byte count, then the BMP file.
QByteArray BitmapData(const ui::TBitmap& bmp) {
    const QByteArray file = GraphicBytes(bmp);
    QByteArray data;
    const auto n = static_cast<std::uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) data.append(static_cast<char>(n >> (8 * i)));
    return data + file;
}

void LoadBitmapData(ui::TBitmap& bmp, const QByteArray& data) {
    if (data.size() < 4) InvalidValue();
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[i])) << (8 * i);
    if (n > static_cast<std::uint32_t>(data.size() - 4)) InvalidValue();
    LoadGraphic(bmp, data.mid(4, static_cast<qsizetype>(n)));
}

const char* PictureClassName(const ui::TGraphic* g) {
    if (dynamic_cast<const ui::TBitmap*>(g)) return "TBitmap";
    if (dynamic_cast<const ui::TIcon*>(g)) return "TIcon";
    if (dynamic_cast<const ui::TPngImage*>(g)) return "TPngImage";
    return nullptr;
}

bool IsPayloadKind(TCellType t) {
    switch (t) {
        case ctBitmap:
        case ctBitButton:
        case ctIcon:
        case ctPicture:
        case ctFilePicture:
        case ctRadio:
        case ctImages: return true;
        default: return false;
    }
}

const char* PayloadClass(TCellType t) {
    switch (t) {
        case ctBitmap:
        case ctBitButton: return "TGridBMPIO";
        case ctIcon: return "TGridIconIO";
        case ctPicture: return "TGridPicIO";
        case ctFilePicture: return "TGridFilePicIO";
        case ctRadio:
        case ctImages: return "TGridSLIO";
        default: return nullptr;
    }
}

}  // namespace

// ---- the reader's bounds ------------------------------------------------------------------------------

TCellStreamBounds& CellStreamBounds() {
    static TCellStreamBounds bounds;
    return bounds;
}

// ---- the public header reader ----------------------------------------------------------------------

TGridStreamHeader ReadGridStreamHeader(const QByteArray& bytes) {
    TRecordReader reader(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
    const TRecord r = reader.ReadRecord();
    return HeaderFromRecord(r, reader.Left());
}

TGridStreamHeader ReadGridStreamHeader(rtl::TStream& stream) {
    const std::int64_t start = stream.Position();
    const std::vector<std::uint8_t> rest = stream.ReadRest();
    TRecordReader reader(rest.data(), static_cast<std::int64_t>(rest.size()));
    const TRecord r = reader.ReadRecord();
    TGridStreamHeader h = HeaderFromRecord(r, reader.Left());
    stream.SetPosition(start + reader.Position());
    return h;
}

// ---- the grid's stream operations --------------------------------------------------------------------

int ZOzeVuzuroVize::StreamID() {
    if (FStreamID == 0) {
        FStreamID = static_cast<int>(QRandomGenerator::system()->bounded(1u, 0x7FFFFFFFu));
    }
    return FStreamID;
}

namespace {

std::vector<int> Span(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

// How many columns the merged block of (c, r) is written over, less one: the span it is merged
// again with where it is read, which counts the columns written as a drop counts the shown ones.
// -1 when the block is cut: its base cell, a column that shows or a row is not written. Cells are
// written by the columns that show, so a hidden column inside a block cuts nothing, and the block
// read again covers the columns it showed, never the one beside them.
int WrittenSpanX(ZOzeVuzuroVize& grid, const std::set<int>& cols, const std::set<int>& rows, int c, int r) {
    const ui::TPoint base = grid.BaseCell(c, r), span = grid.CellSpan(c, r);
    if (!cols.count(base.X)) return -1;
    int written = 0;
    for (int x = base.X; x <= base.X + span.X; ++x) {
        if (cols.count(x))
            ++written;
        else if (!grid.IsHiddenColumn(x))
            return -1;
    }
    for (int y = base.Y; y <= base.Y + span.Y; ++y)
        if (!rows.count(y)) return -1;
    return written - 1;
}

// The text a cell is written with. A cell a merged block covers shows its base cell's text and
// keeps its own under the block: written with its whole block, the block is merged again where it
// is read and the cell's own text goes with it (so a move loses none); cut from its block, the cell
// is read as a plain cell and carries what it showed.
QString WrittenText(ZOzeVuzuroVize& grid, const std::set<int>& cols, const std::set<int>& rows, int c,
                    int r) {
    if (!grid.IsMergedNonBaseCell(c, r) || WrittenSpanX(grid, cols, rows, c, r) < 0)
        return grid.GetCellEx(c, r);
    return grid.Cells(c, r);
}

// The cells of the given real columns and rows, recorded as one block numbered on from
// numberedFrom, the width of its i-th column from colWidth. With cutPlain (a cell block for a drag
// or the clipboard) the cells of a merged block that what is written cuts are recorded as plain
// cells: they carry the text they showed, the block's, and merged again where they land (rows
// picked apart may fill the block's span there) they would keep that text unseen under the block,
// shown twice once the block splits.
void WriteCells(ZOzeVuzuroVize& grid, const std::vector<int>& cols, const std::vector<int>& rows,
                ui::TPoint numberedFrom, const std::function<int(int)>& colWidth, bool fullGrid,
                bool cutPlain, rtl::TStream& stream) {
    const int colCount = static_cast<int>(cols.size()), rowCount = static_cast<int>(rows.size());
    QByteArray out;
    {
        TRecordWriter w("TGridPropIO");
        w.Int("ColCount", colCount);
        w.Int("RowCount", rowCount);
        w.Text("ColWidths", JoinSizes(colCount, colWidth));
        w.Text("RowHeights", JoinSizes(rowCount, [&](int i) {
                   return grid.RowHeights(rows[static_cast<std::size_t>(i)]);
               }));
        w.Bool("FullGrid", fullGrid);
        w.Int("ID", grid.StreamID());
        out += w.Finish();
    }
    const std::set<int> colSet(cols.begin(), cols.end()), rowSet(rows.begin(), rows.end());
    grid.ExportNotification(esExportStart, rows.empty() ? numberedFrom.Y : rows.front());
    int lastProgress = -1;
    for (int j = 0; j < rowCount; ++j) {
        const int r = rows[static_cast<std::size_t>(j)];
        grid.ExportNotification(esExportNextRow, r);
        for (int k = 0; k < colCount; ++k) {
            const int c = cols[static_cast<std::size_t>(k)];
            const bool hasProp = grid.HasCellProperties(c, r);
            TRecordWriter cw("TGridCellIO");
            cw.Int("Col", static_cast<std::uint16_t>(numberedFrom.X + k));
            cw.Int("Row", static_cast<std::uint16_t>(numberedFrom.Y + j));
            cw.Text("Cell", WrittenText(grid, colSet, rowSet, c, r));
            cw.Bool("HasProp", hasProp);
            out += cw.Finish();
            if (!hasProp) continue;

            const TCellProperties* p = grid.GetCellProperties(c, r);
            TCellGraphic* g = grid.GetCellGraphic(c, r);
            const TCellType kind = grid.GetCellType(c, r);
            // A payload the grid did not make belongs to the caller and does not travel.
            const bool hasGraphic = g && kind != ctEmpty && (!IsPayloadKind(kind) || g->CellCreated());
            TRecordWriter pw("TGridCellPropIO");
            const bool plain =
                cutPlain && grid.IsMergedCell(c, r) && WrittenSpanX(grid, colSet, rowSet, c, r) < 0;
            pw.Bool("CellProperties.IsBaseCell", plain || p->IsBaseCell());
            const int writtenSpanX =
                p->IsBaseCell() && p->CellSpanX() > 0 ? WrittenSpanX(grid, colSet, rowSet, c, r) : -1;
            pw.Int("CellProperties.CellSpanX", plain               ? -1
                                               : writtenSpanX >= 0 ? writtenSpanX
                                                                   : p->CellSpanX());
            pw.Int("CellProperties.CellSpanY", plain ? -1 : p->CellSpanY());
            pw.Ident("CellProperties.Alignment", kAlignmentNames.value(p->Alignment()));
            pw.Color("CellProperties.BorderColor", p->BorderColor());
            pw.Int("CellProperties.BorderWidth", p->BorderWidth());
            pw.Color("CellProperties.BrushColor", p->BrushColor());
            // Not carried by the properties' copy: always a fresh object's value.
            pw.Color("CellProperties.BrushColorTo", ui::clNone);
            pw.Ident("CellProperties.BrushStyle", kBrushStyleNames.value(p->BrushStyle()));
            // A user object is an address in this process; another reader could only misuse it.
            pw.Int("CellProperties.CellObject", 0);
            pw.Color("CellProperties.FontColor", p->FontColor());
            pw.Text("CellProperties.FontName", p->FontName());
            pw.Int("CellProperties.FontSize", p->FontSize());
            QStringList styles;
            for (int i = 0; i < 4; ++i)
                if (p->FontStyle() & (1 << i)) styles << kFontStyleNames[i];
            pw.Set("CellProperties.FontStyle", styles);
            pw.Ident("CellProperties.Editor", kEditorNames.value(p->Editor()));
            pw.Ident("CellProperties.GradientDirection", kGradientNames[GradientVertical]);
            pw.Bool("CellProperties.ReadOnly", p->ReadOnly());
            pw.Ident("CellProperties.VAlignment", kVAlignmentNames.value(p->VAlignment()));
            pw.Bool("CellProperties.WordWrap", p->WordWrap());
            pw.Int("CellProperties.NodeLevel", p->NodeLevel());
            if (ui::TControl* ctl = p->Control()) {
                const QString owner = ctl->Owner() ? ctl->Owner()->Name() : QString();
                pw.Ident("CellProperties.Control", owner.isEmpty() ? ctl->Name() : owner + '.' + ctl->Name());
            }
            pw.Bool("HasGraphic", hasGraphic);
            out += pw.Finish();
            if (!hasGraphic) continue;

            TRecordWriter gw("TGridGraphicIO");
            const bool comment = !g->CellComment().isEmpty();
            gw.Ident("CellGraphic.CellType", kCellTypeNames.value(comment ? ctComment : g->CellType()));
            gw.Ident("CellGraphic.CellVAlign", kCellVAlignNames.value(g->CellVAlign()));
            gw.Ident("CellGraphic.CellHAlign", kCellHAlignNames.value(g->CellHAlign()));
            gw.Int("CellGraphic.CellIndex", comment ? g->CommentColor() : g->CellIndex());
            gw.Bool("CellGraphic.CellTransparent", g->CellTransparent());
            gw.Bool("CellGraphic.CellCreated", g->CellCreated());
            gw.Bool("CellGraphic.CellBoolean", g->CellBoolean());
            gw.Ident("CellGraphic.CellCheckBoxState", kCheckStateNames.value(g->CellCheckBoxState()));
            gw.Int("CellGraphic.CellAngle", g->CellAngle());
            gw.Float("CellGraphic.CellValue", g->CellValue());
            gw.Int("CellGraphic.CellErrFrom", g->CellErrFrom());
            gw.Int("CellGraphic.CellErrLen", g->CellErrLen());
            gw.Text("CellGraphic.CellText", comment ? g->CellComment() : g->CellText());
            out += gw.Finish();
            // A comment takes the kind's place, so a reader cannot place a payload after it.
            const char* payloadClass = comment ? nullptr : PayloadClass(g->CellType());
            if (!payloadClass) continue;
            TRecordWriter yw(payloadClass);
            switch (g->CellType()) {
                case ctBitmap:
                case ctBitButton:
                    if (const auto* bmp = g->CellBitmap().As<ui::TBitmap>(); bmp && !bmp->Empty())
                        yw.Binary("Bitmap.Data", BitmapData(*bmp));
                    break;
                case ctIcon:
                    if (const auto* icon = g->CellIcon().As<ui::TIcon>(); icon && !icon->GetEmpty())
                        yw.Binary("Icon.Data", GraphicBytes(*icon));
                    break;
                case ctPicture:
                    if (const auto* pic = g->CellBitmap().As<ui::TPicture>(); pic && pic->Graphic()) {
                        if (const char* cls = PictureClassName(pic->Graphic())) {
                            QByteArray data;
                            data.append(static_cast<char>(std::strlen(cls)));
                            data.append(cls);
                            if (const auto* bmp = dynamic_cast<const ui::TBitmap*>(pic->Graphic()))
                                data += BitmapData(*bmp);
                            else
                                data += GraphicBytes(*pic->Graphic());
                            yw.Binary("Picture.Data", data);
                        }
                    }
                    break;
                case ctFilePicture:
                    if (const auto* fp = g->CellBitmap().As<TFilePicture>())
                        yw.Text("Picture.Filename", fp->Filename());
                    break;
                case ctRadio:
                    if (const auto* items = g->CellBitmap().As<QStringList>())
                        yw.TextList("Strings.Strings", *items);
                    break;
                case ctImages:
                    if (const auto* list = g->CellBitmap().As<TIntList>()) {
                        QStringList items;
                        for (int v : list->Values()) items << QString::number(v);
                        yw.TextList("Strings.Strings", items);
                    }
                    break;
                default: break;
            }
            out += yw.Finish();
        }
        if (grid.OnFileProgress) {
            const int pct = static_cast<int>(std::lround(j * 100.0 / std::max(1, rowCount - 1)));
            if (pct != lastProgress) {
                lastProgress = pct;
                grid.OnFileProgress(&grid, static_cast<std::int16_t>(pct));
            }
        }
    }
    stream.WriteBuffer(out.constData(), out.size());
    grid.ExportNotification(esExportDone, -1);
}

// A rectangle's cells (real columns), numbered as they stand.
void WriteRect(ZOzeVuzuroVize& grid, const ui::TRect& rect, bool fullGrid, bool cutPlain,
               rtl::TStream& stream) {
    WriteCells(
        grid, Span(rect.Left, rect.Right), Span(rect.Top, rect.Bottom), {rect.Left, rect.Top},
        [&](int i) { return grid.ColWidths(rect.Left + i); }, fullGrid, cutPlain, stream);
}

}  // namespace

void ZOzeVuzuroVize::SaveRectToBinStream(const ui::TRect& rect, rtl::TStream& stream) {
    const int cols = rect.Right - rect.Left + 1, rows = rect.Bottom - rect.Top + 1;
    const bool full = SaveFixedCells ? rows == RowCount() && cols == ColCount()
                                     : rows == RowCount() - FixedRows() && cols == ColCount() - FixedCols();
    WriteRect(*this, rect, full, false, stream);
}

void SaveCellBlockToBinStream(ZOzeVuzuroVize& grid, const ui::TRect& rect, rtl::TStream& stream) {
    WriteRect(grid, rect, false, true, stream);
}

void SaveCellBlockToBinStream(ZOzeVuzuroVize& grid, const std::vector<int>& cols,
                              const std::vector<int>& rows, ui::TPoint numberedFrom,
                              const std::function<int(int)>& colWidth, rtl::TStream& stream) {
    WriteCells(grid, cols, rows, numberedFrom, colWidth, false, true, stream);
}

bool BlockWrittenWhole(ZOzeVuzuroVize& grid, const std::set<int>& cols, const std::set<int>& rows, int c,
                       int r) {
    return WrittenSpanX(grid, cols, rows, c, r) >= 0;
}

namespace {

// The fields of a cell's properties record and of its graphic record, each read into the carrier
// that the record's values are gathered in; a field not listed is no property of the format.
using TCellPropReader = void (*)(TCellProperties&, const TValue&);
using TGraphicReader = void (*)(TCellGraphic&, const TValue&);

template <class R>
struct TFieldReader {
    const char* Name;
    R Read;
};

const TFieldReader<TCellPropReader> kCellPropReaders[] = {
    {"IsBaseCell", [](TCellProperties& p, const TValue& v) { p.SetIsBaseCell(AsBool(v)); }},
    {"CellSpanX", [](TCellProperties& p, const TValue& v) { p.SetCellSpanX(AsInt32(v)); }},
    {"CellSpanY", [](TCellProperties& p, const TValue& v) { p.SetCellSpanY(AsInt32(v)); }},
    {"Alignment",
     [](TCellProperties& p, const TValue& v) {
         p.SetAlignment(static_cast<TAlignment>(AsEnum(v, kAlignmentNames)));
     }},
    {"BorderColor", [](TCellProperties& p, const TValue& v) { p.SetBorderColor(AsColor(v)); }},
    {"BorderWidth", [](TCellProperties& p, const TValue& v) { p.SetBorderWidth(AsInt32(v)); }},
    {"BrushColor", [](TCellProperties& p, const TValue& v) { p.SetBrushColor(AsColor(v)); }},
    {"BrushColorTo", [](TCellProperties&, const TValue& v) { AsColor(v); }},
    {"BrushStyle",
     [](TCellProperties& p, const TValue& v) {
         p.SetBrushStyle(static_cast<ui::TBrushStyle>(AsEnum(v, kBrushStyleNames)));
     }},
    // An address of the writing process: checked, never taken.
    {"CellObject", [](TCellProperties&, const TValue& v) { AsInt(v); }},
    {"FontColor", [](TCellProperties& p, const TValue& v) { p.SetFontColor(AsColor(v)); }},
    {"FontName", [](TCellProperties& p, const TValue& v) { p.SetFontName(AsText(v)); }},
    {"FontSize", [](TCellProperties& p, const TValue& v) { p.SetFontSize(AsInt32(v)); }},
    {"FontStyle",
     [](TCellProperties& p, const TValue& v) {
         if (v.Tag != vaSet) InvalidValue();
         ui::TFontStyles styles = 0;
         for (const QString& m : v.Names) {
             const int i = static_cast<int>(kFontStyleNames.indexOf(m));
             if (i < 0) InvalidValue();
             styles |= static_cast<ui::TFontStyles>(1 << i);
         }
         p.SetFontStyle(styles);
     }},
    {"Editor", [](TCellProperties& p,
                  const TValue& v) { p.SetEditor(static_cast<TEditorType>(AsEnum(v, kEditorNames))); }},
    {"GradientDirection", [](TCellProperties&, const TValue& v) { AsEnum(v, kGradientNames); }},
    {"ReadOnly", [](TCellProperties& p, const TValue& v) { p.SetReadOnly(AsBool(v)); }},
    {"VAlignment",
     [](TCellProperties& p, const TValue& v) {
         p.SetVAlignment(static_cast<TVAlignment>(AsEnum(v, kVAlignmentNames)));
     }},
    {"WordWrap", [](TCellProperties& p, const TValue& v) { p.SetWordWrap(AsBool(v)); }},
    {"NodeLevel", [](TCellProperties& p, const TValue& v) { p.SetNodeLevel(AsInt32(v)); }},
    // Resolved by name only: no such control here.
    {"Control",
     [](TCellProperties&, const TValue& v) {
         if (v.Tag != vaIdent) InvalidValue();
     }},
};

const TFieldReader<TGraphicReader> kGraphicReaders[] = {
    {"CellType", [](TCellGraphic& g,
                    const TValue& v) { g.SetCellType(static_cast<TCellType>(AsEnum(v, kCellTypeNames))); }},
    {"CellVAlign",
     [](TCellGraphic& g, const TValue& v) {
         g.SetCellVAlign(static_cast<TCellVAlign>(AsEnum(v, kCellVAlignNames)));
     }},
    {"CellHAlign",
     [](TCellGraphic& g, const TValue& v) {
         g.SetCellHAlign(static_cast<TCellHAlign>(AsEnum(v, kCellHAlignNames)));
     }},
    {"CellIndex", [](TCellGraphic& g, const TValue& v) { g.SetCellIndex(AsInt32(v)); }},
    {"CellTransparent", [](TCellGraphic& g, const TValue& v) { g.SetCellTransparent(AsBool(v)); }},
    {"CellBoolean", [](TCellGraphic& g, const TValue& v) { g.SetCellBoolean(AsBool(v)); }},
    {"CellCheckBoxState",
     [](TCellGraphic& g, const TValue& v) {
         g.SetCellCheckBoxState(static_cast<TCheckBoxState>(AsEnum(v, kCheckStateNames)));
     }},
    {"CellAngle", [](TCellGraphic& g, const TValue& v) { g.SetCellAngle(AsInt32(v)); }},
    {"CellValue", [](TCellGraphic& g, const TValue& v) { g.SetCellValue(AsFloat(v)); }},
    {"CellErrFrom", [](TCellGraphic& g, const TValue& v) { g.SetCellErrFrom(AsInt32(v)); }},
    {"CellErrLen", [](TCellGraphic& g, const TValue& v) { g.SetCellErrLen(AsInt32(v)); }},
    {"CellText", [](TCellGraphic& g, const TValue& v) { g.SetCellText(AsText(v)); }},
};

template <class R, std::size_t N>
R FieldReader(const TFieldReader<R> (&table)[N], const QString& field) {
    for (const TFieldReader<R>& f : table)
        if (field == QLatin1String(f.Name)) return f.Read;
    return nullptr;
}

}  // namespace

namespace {

// The stream's records into the grid; a block (block) as LoadCellBlockFromBinStream takes it.
ui::TGridRect LoadBinStream(ZOzeVuzuroVize& grid, ui::TPoint point, rtl::TStream& stream, bool block,
                            bool atRecordedCol, TBlockCellCounts* counts, int rowHeaderCols) {
    // Only a drop asks which cells were taken: it leaves out the cells the grid does not take.
    const bool filtered = counts != nullptr;
    TBlockCellCounts ownCounts;
    if (!counts) counts = &ownCounts;
    *counts = {};
    const std::vector<std::uint8_t> bytes = stream.ReadRest();
    TRecordReader reader(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // The header is checked whole before anything of the grid changes.
    // The record first: only the bytes after it must hold the counted cells.
    const TRecord headerRecord = reader.ReadRecord();
    TGridStreamHeader h = HeaderFromRecord(headerRecord, reader.Left());
    // A dropped block never replaces the grid it lands on, whatever its writer said.
    if (block) h.FullGrid = false;
    // A block's columns count over the shown ones, as dropped text's fields do; the real column of
    // a shown one past the last lies past the hidden ones too.
    const auto realCol = [&](int shown) {
        if (!block) return shown;
        return shown < grid.ColCount() ? grid.DisplToRealCol(shown)
                                       : grid.AllColCount() + shown - grid.ColCount();
    };
    // The cell a block's cell is written to: the shown cell that stands for a block's hidden base
    // column takes it into the base, as it takes an edit or a pasted text.
    const auto writtenCol = [&](int shown, int r) {
        return block && shown < grid.ColCount() ? grid.EditedRealCol(shown, r) : realCol(shown);
    };
    ui::TGridRect placed{-1, -1, -1, -1};
    // A block's cells are one step of a linked undo store (a whole grid loaded is no change of
    // cells to undo).
    const TUndoStepScope undoStep(block ? grid.UndoRedo() : nullptr);
    if (h.FullGrid) {
        const std::vector<int> widths = SplitSizes(h.ColWidths, h.ColCount);
        const std::vector<int> heights = SplitSizes(h.RowHeights, h.RowCount);
        grid.Clear();
        grid.SetRowCount(h.RowCount);
        grid.SetColCount(h.ColCount);
        for (int i = 0; i < h.ColCount; ++i) grid.SetColWidths(i, widths[i]);
        for (int i = 0; i < h.RowCount; ++i) grid.SetRowHeights(i, heights[i]);
    }

    // A carried block's base (real column) and spans; a block's own columns count over the shown
    // ones, as its cells do, so a block that lands across a hidden column covers it too.
    struct TMerge {
        int Col, Row, SpanX, SpanY;
        int ShownCol, ShownSpanX;
    };
    std::vector<TMerge> merges;
    bool haveOrigin = h.FullGrid;
    int originCol = 0, originRow = 0;
    int col = -1, row = -1, shownCol = -1, lastRow = -1, lastProgress = -1;
    // What the records after a cell may still add to it.
    // LeftProps: the properties of a cell left out, read only for the block it may stand for.
    enum class TExpect { Nothing, Props, LeftProps, Graphic, Payload } expect = TExpect::Nothing;
    TCellType payloadKind = ctNone;

    // The cells a block wrote: a carried merge covers only cells the block brought, never a cell
    // of the grid beside them (a block cut from part of a merged block brings its base cell only).
    std::set<std::pair<int, int>> written;
    const auto wroteAll = [&](const TMerge& m) {
        if (!block) return true;
        for (int r = m.Row; r <= m.Row + m.SpanY; ++r)
            for (int c = m.ShownCol; c <= m.ShownCol + m.ShownSpanX; ++c)
                if (!written.count({writtenCol(c, r), r})) return false;
        return true;
    };
    // Every carried block's base as the stream holds it, taken or left out (shown columns), with
    // its text; and the cells written that the source's blocks covered. A covered cell comes with
    // its own text only when its whole block comes along; where the block is not merged again here
    // (its base, or another of its cells, was left out) that text would show although the source
    // kept it unseen under its block, so the cell shows what it showed there: its base's text.
    struct TCarriedBase {
        ui::TGridRect Shown;
        QString Text;
    };
    std::vector<TCarriedBase> carriedBases;
    std::vector<ui::TGridRect> mergedShown;
    struct TCoveredCell {
        int Col, Row, ShownCol;
    };
    std::vector<TCoveredCell> coveredCells;
    QString cellText;
    const auto contains = [](const ui::TGridRect& rc, int c, int r) {
        return c >= rc.Left && c <= rc.Right && r >= rc.Top && r <= rc.Bottom;
    };
    // A text written into a cell: a block's, a change of its undo step.
    const auto write = [&](int c, int r, const QString& text) {
        if (block)
            WriteDroppedText(grid, c, r, text);
        else
            grid.SetCellEx(c, r, text);
    };
    // The grid's own blocks a carried block overlaps are split first: no cell is left in two blocks.
    auto applyMerges = [&] {
        for (const TMerge& m : merges) {
            if (!wroteAll(m)) continue;
            for (int r = m.Row; r <= m.Row + m.SpanY; ++r)
                for (int c = m.Col; c <= m.Col + m.SpanX; ++c)
                    if (grid.IsMergedCell(c, r)) grid.SplitCells(c, r);
            grid.MergeCells(m.Col, m.Row, m.SpanX + 1, m.SpanY + 1);
            mergedShown.push_back({m.ShownCol, m.Row, m.ShownCol + m.ShownSpanX, m.Row + m.SpanY});
        }
        merges.clear();
        for (const TCoveredCell& cell : coveredCells) {
            const auto under = [&](const ui::TGridRect& rc) { return contains(rc, cell.ShownCol, cell.Row); };
            if (std::any_of(mergedShown.begin(), mergedShown.end(), under)) continue;
            const auto base = std::find_if(carriedBases.begin(), carriedBases.end(),
                                           [&](const TCarriedBase& b) { return under(b.Shown); });
            if (base == carriedBases.end() || grid.GetCellEx(cell.Col, cell.Row) == base->Text) continue;
            write(cell.Col, cell.Row, base->Text);
        }
        coveredCells.clear();
    };
    struct TMergeGuard {
        std::function<void()> Apply;
        ~TMergeGuard() { Apply(); }
    } mergeGuard{applyMerges};
    // Where a recorded cell lands, counted from the stream's first cell, which lands at point: its
    // shown column and row, and whether it is a cell of whole rows' row header. None for a place
    // before the grid's first cell.
    struct TLanding {
        int Col, Row;
        bool RowHeader;
    };
    const auto landing = [&](int c, int r) -> std::optional<TLanding> {
        if (!haveOrigin) {
            haveOrigin = true;
            originCol = c;
            originRow = r;
            if (atRecordedCol) point.X = c;
        }
        TLanding at{c + point.X - originCol, r + point.Y - originRow, false};
        if (at.Col < 0 || at.Row < 0) return std::nullopt;
        at.RowHeader = rowHeaderCols >= 0 && at.Col < rowHeaderCols;
        if (rowHeaderCols >= 0 && !at.RowHeader) at.Col = grid.FixedCols() + at.Col - rowHeaderCols;
        return at;
    };
    // A carried block's cell that lands in one of the grid's own blocks splits that block, as merging
    // the carried block does (applyMerges), before any cell is written: written while the grid's
    // block stands, a covered cell's own text would go through to that block's base (the last one
    // written showing there), a base landing on a covered cell would fill another cell, and a plain
    // cell landing on a covered cell ahead of it would be left out (below) although the cell shows.
    if (block) {
        TRecordReader scan = reader;
        int c = 0, r = 0;
        bool propsOfCell = false;
        while (scan.Left() >= 2) {
            const TRecord rec = scan.ReadRecord();
            const bool cell = rec.ClassName == QLatin1String("TGridCellIO");
            if (cell) {
                // Read as the cells are below: a place left out is 0.
                c = 0;
                r = 0;
                bool hasProp = false;
                for (const auto& [name, v] : rec.Entries) {
                    if (name == QLatin1String("Col")) c = static_cast<std::uint16_t>(AsInt(v));
                    if (name == QLatin1String("Row")) r = static_cast<std::uint16_t>(AsInt(v));
                    if (name == QLatin1String("HasProp")) hasProp = AsBool(v);
                }
                propsOfCell = hasProp;
                // The stream's first cell sets where every cell lands.
                landing(c, r);
                continue;
            }
            const bool carried =
                propsOfCell && rec.ClassName == QLatin1String("TGridCellPropIO") && SpansOf(rec).InBlock();
            propsOfCell = false;
            if (!carried) continue;
            const std::optional<TLanding> at = landing(c, r);
            if (at && !(at->RowHeader && at->Col >= grid.FixedCols()) && at->Col < grid.ColCount() &&
                at->Row < grid.RowCount() && grid.IsMergedCell(realCol(at->Col), at->Row))
                grid.SplitCells(realCol(at->Col), at->Row);
        }
    }

    while (reader.Left() >= 2) {
        const TRecord rec = reader.ReadRecord();
        const QString& cls = rec.ClassName;
        if (cls == QLatin1String("TGridCellIO")) {
            int c = 0, r = 0;
            QString text;
            bool hasProp = false;
            for (const auto& [name, v] : rec.Entries) {
                if (name == QLatin1String("Col"))
                    c = static_cast<std::uint16_t>(AsInt(v));
                else if (name == QLatin1String("Row"))
                    r = static_cast<std::uint16_t>(AsInt(v));
                else if (name == QLatin1String("Cell"))
                    text = AsText(v);
                else if (name == QLatin1String("HasProp"))
                    hasProp = AsBool(v);
                else
                    NoSuchProperty(name);
            }
            cellText = text;
            const std::optional<TLanding> at = landing(c, r);
            if (!at) InvalidFormat();
            col = at->Col;
            row = at->Row;
            const bool rowHeader = at->RowHeader;
            if (rowHeader && col >= grid.FixedCols()) {
                // A header column this grid has no header column for: the source keeps it.
                if (!text.isEmpty() || hasProp) ++counts->Left;
                expect = TExpect::Nothing;
                continue;
            }
            shownCol = col;
            col = writtenCol(shownCol, row);
            // A dropped block's cell past the grid's last column or row stays with the source: the
            // store would keep it unseen where no later row insertion moves it, so it would show in
            // another row's place once the grid grew.
            const bool inside = shownCol < grid.ColCount() && row < grid.RowCount();
            if (block && filtered && !inside) {
                if (!text.isEmpty() || hasProp) ++counts->Left;
                expect = hasProp ? TExpect::LeftProps : TExpect::Nothing;
                continue;
            }
            placed = placed.Left < 0
                         ? ui::TGridRect{shownCol, row, shownCol, row}
                         : ui::TGridRect{std::min(placed.Left, shownCol), std::min(placed.Top, row),
                                         std::max(placed.Right, shownCol), std::max(placed.Bottom, row)};
            if (h.FullGrid) {
                // Cells may lie beyond the recorded counts (written without the fixed cells).
                if (col >= grid.ColCount()) grid.SetColCount(col + 1);
                if (row >= grid.RowCount()) grid.SetRowCount(row + 1);
            }
            // A block's cell the grid does not take is left out whole, its properties and graphic
            // too: the source keeps it. So is one that lands on a cell of the grid's own block that
            // is not its base, pasted or dropped: written, its text would go through to the block's
            // base, over the text that lands there, and its properties would be the covered cell's.
            const bool covered = block && inside && grid.IsMergedNonBaseCell(col, row);
            if (covered ||
                (block && filtered && inside && !TakesBlockCell(grid, col, row, text, rowHeader))) {
                if (!text.isEmpty() || hasProp) ++counts->Left;
                expect = hasProp ? TExpect::LeftProps : TExpect::Nothing;
                continue;
            }
            ++counts->Written;
            written.insert({col, row});
            write(col, row, text);
            if (row != lastRow) {
                lastRow = row;
                const int pct = static_cast<int>(std::lround(row * 100.0 / std::max(1, grid.RowCount())));
                if (grid.OnFileProgress && pct != lastProgress) {
                    lastProgress = pct;
                    grid.OnFileProgress(&grid, static_cast<std::int16_t>(pct));
                }
            }
            // A cell beyond the grid keeps its text as the store keeps any text; properties there
            // would outlive the grid's own freeing, which covers its counts.
            expect = hasProp && inside ? TExpect::Props : TExpect::Nothing;
        } else if (cls == QLatin1String("TGridCellPropIO")) {
            if (expect == TExpect::LeftProps) {
                expect = TExpect::Nothing;
                if (const TRecordSpans spans = SpansOf(rec); spans.IsBlockBase())
                    carriedBases.push_back(
                        {{shownCol, row, shownCol + spans.SpanX, row + spans.SpanY}, cellText});
                continue;
            }
            if (expect != TExpect::Props) continue;
            if (TZvGridUndoRedo* store = block ? grid.UndoRedo() : nullptr) {
                const auto graphic = [](const auto& entry) {
                    return entry.first == QLatin1String("HasGraphic") && AsBool(entry.second);
                };
                store->KeepCellFormat(col, row, std::any_of(rec.Entries.begin(), rec.Entries.end(), graphic));
            }
            TCellProperties carrier(&grid, col, row);
            carrier.Assign(grid.GetCellProperties(col, row));
            bool hasGraphic = false;
            for (const auto& [name, v] : rec.Entries) {
                const QString field = name.startsWith(QLatin1String("CellProperties."))
                                          ? name.mid(15)
                                          : (name == QLatin1String("HasGraphic") ? name : QString());
                if (field == QLatin1String("HasGraphic")) {
                    hasGraphic = AsBool(v);
                    continue;
                }
                const TCellPropReader read = FieldReader(kCellPropReaders, field);
                if (!read) NoSuchProperty(name);
                read(carrier, v);
            }
            carrier.SetOwnerCol(col);
            carrier.SetOwnerRow(row);
            // A carried merged block is merged whole once every cell is in (below); until then each
            // cell keeps its own place in blocks, so a covered cell whose base cell did not come
            // along is no covered cell here, and no block of the grid is cut by a cell's spans.
            const bool carriedBlock =
                carrier.IsBaseCell() && (carrier.CellSpanX() > 0 || carrier.CellSpanY() > 0);
            const int spanX = carrier.CellSpanX(), spanY = carrier.CellSpanY();
            const bool carriedCovered = block && !carrier.IsBaseCell() && spanX >= 0 && spanY >= 0;
            if (block && carriedBlock)
                carriedBases.push_back({{shownCol, row, shownCol + spanX, row + spanY}, cellText});
            else if (carriedCovered)
                coveredCells.push_back({col, row, shownCol});
            TCellProperties* target = grid.GetCellProperties(col, row);
            carrier.SetIsBaseCell(target->IsBaseCell());
            carrier.SetCellSpanX(target->CellSpanX());
            carrier.SetCellSpanY(target->CellSpanY());
            target->Assign(&carrier);
            if (carriedBlock && shownCol + spanX < grid.ColCount() && row + spanY < grid.RowCount())
                merges.push_back({col, row, realCol(shownCol + spanX) - col, spanY, shownCol, spanX});
            expect = hasGraphic ? TExpect::Graphic : TExpect::Nothing;
        } else if (cls == QLatin1String("TGridGraphicIO")) {
            if (expect != TExpect::Graphic) continue;
            TCellGraphic carrier;
            bool created = false;
            for (const auto& [name, v] : rec.Entries) {
                const QString field =
                    name.startsWith(QLatin1String("CellGraphic.")) ? name.mid(12) : QString();
                if (field == QLatin1String("CellCreated")) {
                    created = AsBool(v);
                    continue;
                }
                const TGraphicReader read = FieldReader(kGraphicReaders, field);
                if (!read) NoSuchProperty(name);
                read(carrier, v);
            }
            TCellGraphic* g = grid.CreateCellGraphic(col, row);
            g->Assign(&carrier);
            // The graphic's own copy leaves the tri-state state out; the record carries it.
            g->SetCellCheckBoxState(carrier.CellCheckBoxState());
            if (carrier.CellType() == ctComment) {
                g->SetCellType(ctNone);
                g->SetCellComment(carrier.CellText());
                g->SetCommentColor(carrier.CellIndex());
                g->SetCellText(QString());
                expect = TExpect::Nothing;
            } else if (IsPayloadKind(carrier.CellType())) {
                payloadKind = carrier.CellType();
                expect = TExpect::Payload;
            } else {
                expect = TExpect::Nothing;
            }
            g->SetCellCreated(created && expect == TExpect::Payload);
        } else if (cls == QLatin1String("TGridBMPIO") || cls == QLatin1String("TGridIconIO") ||
                   cls == QLatin1String("TGridPicIO") || cls == QLatin1String("TGridFilePicIO") ||
                   cls == QLatin1String("TGridSLIO")) {
            if (expect != TExpect::Payload || cls != QLatin1String(PayloadClass(payloadKind))) continue;
            expect = TExpect::Nothing;
            TCellGraphic* g = grid.GetCellGraphic(col, row);
            if (!g) continue;
            const TValue* data = nullptr;
            for (const auto& [name, v] : rec.Entries) {
                if (name == QLatin1String("Bitmap.Data") || name == QLatin1String("Icon.Data") ||
                    name == QLatin1String("Picture.Data") || name == QLatin1String("Picture.Filename") ||
                    name == QLatin1String("Strings.Strings"))
                    data = &v;
                else
                    NoSuchProperty(name);
            }
            switch (payloadKind) {
                case ctBitmap:
                case ctBitButton: {
                    auto bmp = std::make_unique<ui::TBitmap>();
                    if (data) {
                        if (data->Tag != vaBinary) InvalidValue();
                        LoadBitmapData(*bmp, data->Bytes);
                    }
                    g->CellBitmap().SetObject(bmp.release());
                    break;
                }
                case ctIcon: {
                    auto icon = std::make_unique<ui::TIcon>();
                    if (data) {
                        if (data->Tag != vaBinary) InvalidValue();
                        LoadGraphic(*icon, data->Bytes);
                    }
                    g->CellIcon().SetObject(icon.release());
                    break;
                }
                case ctPicture: {
                    auto pic = std::make_unique<ui::TPicture>();
                    if (data) {
                        if (data->Tag != vaBinary || data->Bytes.isEmpty()) InvalidValue();
                        const int n = static_cast<std::uint8_t>(data->Bytes[0]);
                        if (n + 1 > data->Bytes.size()) InvalidValue();
                        const QByteArray clsName = data->Bytes.mid(1, n);
                        const QByteArray rest = data->Bytes.mid(1 + n);
                        std::unique_ptr<ui::TGraphic> graphic;
                        if (clsName == "TBitmap") {
                            auto bmp = std::make_unique<ui::TBitmap>();
                            LoadBitmapData(*bmp, rest);
                            graphic = std::move(bmp);
                        } else if (clsName == "TIcon") {
                            graphic = std::make_unique<ui::TIcon>();
                            LoadGraphic(*graphic, rest);
                        } else if (clsName == "TPngImage") {
                            graphic = std::make_unique<ui::TPngImage>();
                            LoadGraphic(*graphic, rest);
                        } else {
                            throw rtl::EReadError(QStringLiteral("Class %1 not found")
                                                      .arg(QString::fromLatin1(clsName))
                                                      .toStdString());
                        }
                        pic->SetGraphic(graphic.get());
                    }
                    g->CellBitmap().SetObject(pic.release());
                    break;
                }
                case ctFilePicture: {
                    auto fp = std::make_unique<TFilePicture>();
                    if (data) fp->SetFilename(AsText(*data));
                    g->CellBitmap().SetObject(fp.release());
                    break;
                }
                case ctRadio:
                case ctImages: {
                    QStringList items;
                    if (data) {
                        if (data->Tag != vaList) InvalidValue();
                        for (const TValue& item : data->Items) items << AsText(item);
                    }
                    if (payloadKind == ctRadio) {
                        g->CellBitmap().SetObject(new QStringList(items));
                    } else {
                        auto list = std::make_unique<TIntList>(col, row);
                        for (const QString& s : items) {
                            bool ok = false;
                            const int v = s.toInt(&ok);
                            if (!ok) InvalidValue();
                            list->Add(v);
                        }
                        const int c = col, r = row;
                        list->OnChange = [&grid, c, r](TIntList*, int, int) {
                            grid.RepaintCell(grid.DisplColIndex(c), r);
                        };
                        g->CellBitmap().SetObject(list.release());
                    }
                    break;
                }
                default: break;
            }
            // The object was built here, so the graphic owns it whatever the record said.
            g->SetCellCreated(true);
        } else {
            InvalidFormat();
        }
    }
    return placed;
}

}  // namespace

void WriteDroppedText(ZOzeVuzuroVize& grid, int realCol, int row, const QString& text) {
    const QString old = grid.GetCellEx(realCol, row);
    const TOpenStep cut = old != text ? grid.CutForTypedText(realCol, row) : TOpenStep();
    if (grid.UndoRedo()) grid.UndoRedo()->RegisterChange(realCol, row, old, text);
    grid.SetCellEx(realCol, row, text);
}

void ZOzeVuzuroVize::LoadAtPointFromBinStream(const ui::TPoint& point, rtl::TStream& stream) {
    LoadBinStream(*this, point, stream, false, false, nullptr, -1);
}

ui::TGridRect LoadCellBlockFromBinStream(ZOzeVuzuroVize& grid, ui::TPoint point, rtl::TStream& stream,
                                         bool atRecordedCol, TBlockCellCounts* counts, int rowHeaderCols) {
    return LoadBinStream(grid, point, stream, true, atRecordedCol, counts, rowHeaderCols);
}

void ZOzeVuzuroVize::SaveToBinStream(rtl::TStream& stream) {
    SaveRectToBinStream({SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()}, stream);
}

void ZOzeVuzuroVize::LoadFromBinStream(rtl::TStream& stream) {
    LoadAtPointFromBinStream({0, 0}, stream);
    int nodes = 0;
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (GetCellType(0, r) == ctNode) ++nodes;
    FNumNodes = nodes;
    if (nodes > 0) RepaintCol(0);
}

void ZOzeVuzuroVize::SaveToBinFile(const QString& fileName) {
    rtl::TMemoryStream ms;
    SaveToBinStream(ms);
    ms.SaveToFile(fileName.toStdString());
}

void ZOzeVuzuroVize::LoadFromBinFile(const QString& fileName) {
    rtl::TMemoryStream ms;
    ms.LoadFromFile(fileName.toStdString());
    LoadFromBinStream(ms);
}

}  // namespace grid
