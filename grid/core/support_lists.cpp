/*
 * Holds the grid's integer lists, packed sort keys, cell controls, file pictures, line buffers and
 * notifying texts, and converts the two integer lists to and from text. Notifying writers change
 * their storage first and raise OnChange last, so a handler sees the new state. The sort-key list
 * packs column and direction into one integer and edits it through the base list's Add and
 * SetInteger, which gives it the same index checks and events. Pictures keep only a name and
 * sizes, and the file is read again for each measurement or drawing.
 */
#include "grid/core/support_lists.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <algorithm>
#include <string>

#include "platform/rtl/conversions.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace grid {

namespace {

// Column 5 descending is stored as 0x80000005, which is negative as an int, so entries are
// converted to unsigned before they are masked.
constexpr std::uint32_t kDescendingBit = 0x80000000u;

[[noreturn]] void ListIndexError(int index) {
    throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// The framework's comma text: items separated by commas or blanks, blanks around an item
// skipped, a double-quoted item taken with its doubled quotes as one quote, and an empty item
// between two commas or after a trailing comma.
QStringList ParseCommaText(const QString& text) {
    QStringList items;
    const int n = static_cast<int>(text.size());
    // The bound is tested before the character is read, so the skipping loops can run up to the
    // end of the text.
    auto isBlank = [&](int i) { return i < n && text[i].unicode() >= 1 && text[i].unicode() <= ' '; };
    int p = 0;
    while (isBlank(p)) ++p;
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            // "a""b" in quotes yields a"b. Without a closing quote the item runs to the end of the
            // text.
            while (p < n) {
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const int start = p;
            while (p < n && text[p].unicode() > ' ' && text[p] != u',') ++p;
            item = text.mid(start, p - start);
        }
        items << item;
        while (isBlank(p)) ++p;
        if (p < n && text[p] == u',') {
            // For "3," the empty last item has to be added here, because the loop below moves p to
            // n and ends the outer loop. In "1,,2" the outer loop itself meets the second comma
            // and stores the empty item.
            if (p + 1 == n) items << QString();
            do {
                ++p;
            } while (isBlank(p));
        }
    }
    return items;
}

}  // namespace

// ---- TIntList ---------------------------------------------------------------------------------

void TIntList::DoChange() {
    // Calling an empty std::function throws, so a list without a handler has to be tested for.
    if (OnChange) OnChange(this, FCol, FRow);
}

void TIntList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
}

int TIntList::Add(int value) {
    FItems.push_back(value);
    DoChange();
    // Count is read after the handler has run, so this is the new item's index only if the handler
    // leaves the length alone.
    return Count() - 1;
}

void TIntList::Delete(int index) {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
    DoChange();
}

int TIntList::GetInteger(int index) const {
    CheckIndex(index);
    return FItems[static_cast<std::size_t>(index)];
}

void TIntList::SetInteger(int index, int value) {
    CheckIndex(index);
    FItems[static_cast<std::size_t>(index)] = value;
    DoChange();
}

void TIntList::Insert(int index, int value) {
    // CheckIndex would refuse index == Count, which is valid here and appends.
    if (index < 0 || index > Count()) ListIndexError(index);
    FItems.insert(FItems.begin() + index, value);
}

void TIntList::Insert(int value) {
    if (FItems.empty()) {
        Add(value);
        return;
    }
    // The list must already be ascending, and this keeps it so.
    Insert(SortedPosOf(value), value);
}

void TIntList::DeleteValue(int value) {
    // Only the first match goes, and a value that is absent raises no OnChange.
    for (int i = 0; i < Count(); ++i) {
        if (FItems[static_cast<std::size_t>(i)] == value) {
            Delete(i);
            return;
        }
    }
}

bool TIntList::HasValue(int value) const {
    for (int v : FItems)
        if (v == value) return true;
    return false;
}

int TIntList::SortedIndexOf(int value) const {
    if (FItems.empty()) return -1;
    if (Count() == 1) return FItems[0] == value ? 0 : -1;
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        // With duplicates this finds one of the equal items, not necessarily the first: 2 in
        // {2,2,2} gives 1.
        const int mid = low + (high - low) / 2;
        const int item = FItems[static_cast<std::size_t>(mid)];
        if (value < item)
            high = mid - 1;
        else if (value > item)
            low = mid + 1;
        else
            return mid;
    }
    return -1;
}

int TIntList::SortedPosOf(int value) const {
    if (FItems.empty()) return 0;
    int low = 0;
    int high = Count() - 1;
    int probe = 0;
    while (low <= high) {
        probe = low + (high - low) / 2;
        const int item = FItems[static_cast<std::size_t>(probe)];
        if (value < item)
            high = probe - 1;
        else if (value > item)
            low = probe + 1;
        else
            break;
    }
    // The last slot probed may lie on either side of the gap. In {1,3,5}, 4 ends on slot 2, whose
    // 5 is not smaller, giving 2; 9 also ends on slot 2 but moves past it, giving 3.
    return FItems[static_cast<std::size_t>(probe)] < value ? probe + 1 : probe;
}

QString TIntList::GetStrValue() const {
    QStringList parts;
    for (int v : FItems) parts << QString::number(v);
    return parts.join(u',');
}

void TIntList::SetStrValue(const QString& value) {
    const QStringList items = ParseCommaText(value);
    FItems.clear();
    for (const QString& item : items) Add(rtl::StrToInt(item.toStdString()));
}

// ---- TSortIndexList -------------------------------------------------------------------------

void TSortIndexList::AddIndex(int columnIndex, bool ascending) {
    // The column must not be negative, since its sign bit would read as the descending mark.
    std::uint32_t entry = static_cast<std::uint32_t>(columnIndex);
    if (!ascending) entry |= kDescendingBit;
    Add(static_cast<int>(entry));
}

int TSortIndexList::FindIndex(int columnIndex) const {
    for (int i = 0; i < Count(); ++i) {
        const std::uint32_t entry = static_cast<std::uint32_t>(FItems[static_cast<std::size_t>(i)]);
        // The direction is masked off, so a column is found whichever way it sorts.
        if (static_cast<int>(entry & ~kDescendingBit) == columnIndex) return i;
    }
    return -1;
}

void TSortIndexList::ToggleIndex(int columnIndex) {
    const int i = FindIndex(columnIndex);
    if (i < 0) return;
    SetInteger(i, static_cast<int>(static_cast<std::uint32_t>(GetInteger(i)) ^ kDescendingBit));
}

int TSortIndexList::GetSortColumns(int i) const {
    return static_cast<int>(static_cast<std::uint32_t>(GetInteger(i)) & ~kDescendingBit);
}

void TSortIndexList::SetSortColumns(int i, int value) {
    const std::uint32_t entry = static_cast<std::uint32_t>(GetInteger(i));
    // The entry keeps its direction, and only the low 31 bits of value are taken.
    SetInteger(i, static_cast<int>((entry & kDescendingBit) |
                                   (static_cast<std::uint32_t>(value) & ~kDescendingBit)));
}

bool TSortIndexList::GetSortDirections(int i) const {
    return (static_cast<std::uint32_t>(GetInteger(i)) & kDescendingBit) == 0;
}

void TSortIndexList::SetSortDirections(int i, bool value) {
    const std::uint32_t entry = static_cast<std::uint32_t>(GetInteger(i));
    SetInteger(i, static_cast<int>(value ? entry & ~kDescendingBit : entry | kDescendingBit));
}

QString TSortIndexList::SaveToString() const {
    QStringList parts;
    for (int v : FItems) {
        const std::uint32_t entry = static_cast<std::uint32_t>(v);
        parts << ((entry & kDescendingBit) ? QStringLiteral("d") : QStringLiteral("u")) +
                     QString::number(entry & 0xFFFFu);
    }
    return parts.join(u';');
}

void TSortIndexList::LoadFromString(const QString& s) {
    Clear();
    for (const QString& part : s.split(u';')) {
        // Drops the empty parts that doubled or trailing semicolons leave, and guarantees a first
        // character and a non-empty rest below.
        if (part.size() < 2) continue;
        int column = 0;
        // A number that does not read, or a negative one, names no column: the part is skipped
        // rather than loaded as a made-up entry.
        if (!rtl::TryStrToInt(part.mid(1).toStdString(), column) || column < 0) continue;
        AddIndex(column, part[0] == u'u');
    }
}

// ---- TControlList ---------------------------------------------------------------------------

TControlList::~TControlList() = default;

// The cell is not checked for an earlier item, so a second one stays hidden from ControlIndex
// until the first is removed.
void TControlList::AddControl(int x, int y, ui::TControl* object) {
    FItems.push_back(std::make_unique<TControlItem>(x, y, object));
}

int TControlList::ControlIndex(int x, int y) const {
    for (int i = 0; i < Count(); ++i) {
        const TControlItem& item = *FItems[static_cast<std::size_t>(i)];
        if (item.X == x && item.Y == y) return i;
    }
    return -1;
}

TControlItem* TControlList::GetControl(int i) const {
    if (i < 0 || i >= Count()) ListIndexError(i);
    // The pointer is borrowed: it survives later additions, as items are allocated separately, but
    // not the item's removal.
    return FItems[static_cast<std::size_t>(i)].get();
}

void TControlList::RemoveControl(int i) {
    if (i < 0 || i >= Count()) ListIndexError(i);
    // Later items move down by one, so a loop that removes several should run from the end.
    FItems.erase(FItems.begin() + i);
}

bool TControlList::HasHandle(const ui::TWinControl* handle) const {
    if (!handle) return false;
    for (const auto& item : FItems) {
        // The cast reads the control object, so an item must be removed before its control is
        // destroyed. A null or windowless control gives null and is passed over.
        auto* wc = dynamic_cast<ui::TWinControl*>(item->Control);
        if (wc && wc == handle && wc->HandleAllocated()) return true;
    }
    return false;
}

// ---- TFilePicture ---------------------------------------------------------------------------

namespace {

// The file's image in any format the image codecs read (BMP, PNG, JPEG, GIF, ...); a null image
// for a missing or unreadable file.
QImage ReadPictureFile(const QString& fileName) {
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return ui::ReadImage(file.readAll());
}

}  // namespace

void TFilePicture::SetFilename(const QString& value) {
    // The name is stored even if the file cannot be read, so DrawPicture tries it again later.
    FFilename = value;
    const QImage image = ReadPictureFile(value);
    // An unreadable file keeps the sizes measured last.
    if (image.isNull()) return;
    FWidth = image.width();
    FHeight = image.height();
}

void TFilePicture::DrawPicture(ui::TCanvas& canvas, const ui::TRect& r) const {
    // Reading anew shows the file's present content, stretched to r, while Width and Height stay
    // as last measured.
    const QImage image = ReadPictureFile(FFilename);
    if (!image.isNull()) ui::StretchDrawImage(canvas, r, image);
}

void TFilePicture::Assign(const ui::TPersistent* source) {
    // A null source also fails the cast and goes on to the base class.
    if (auto* other = dynamic_cast<const TFilePicture*>(source)) {
        FFilename = other->FFilename;
        FWidth = other->FWidth;
        FHeight = other->FHeight;
        return;
    }
    ui::TPersistent::Assign(source);
}

// ---- TFileStringList ------------------------------------------------------------------------

void TFileStringList::Reset() {
    // Lines stays, so written text can be read back from the start, but pending text not yet ended
    // by WriteLn is lost.
    fp = 0;
    cache.clear();
}

void TFileStringList::ReadLn(QString& s) {
    // Lines is public and may shrink between reads, so the cursor is checked against the present
    // count.
    if (fp < 0 || fp >= Count()) ListIndexError(fp);
    s = Lines[fp++];
}

void TFileStringList::Write(const QString& s) {
    // Pending text is not in Lines, so ReadLn and Eof do not see it until WriteLn.
    cache += s;
}

void TFileStringList::WriteLn(const QString& s) {
    // Write("a"), Write(",b") and WriteLn(",c") store the single line "a,b,c".
    Lines << cache + s;
    cache.clear();
}

// ---- TNotifyStringList ---------------------------------------------------------------------------------

void TNotifyStringList::SetStrings(int index, const QString& value) {
    if (index < 0 || index >= Count()) return;
    // The old text is not compared, so writing an equal one still fires OnChange.
    FItems[index] = value;
    Changed();
}

void TNotifyStringList::Add(const QString& value) {
    FItems.append(value);
    Changed();
}

void TNotifyStringList::Insert(int index, const QString& value) {
    // In a list of two, -3 inserts at 0 and 9 appends at 2.
    FItems.insert(std::clamp(index, 0, Count()), value);
    Changed();
}

void TNotifyStringList::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    FItems.removeAt(index);
    Changed();
}

void TNotifyStringList::Clear() {
    // Fires even when the list was already empty, unlike the silent Clear of TIntList.
    FItems.clear();
    Changed();
}

void TNotifyStringList::Assign(const QStringList& value) {
    // Replaces the whole list under one OnChange, where repeated Add calls would fire once per
    // item.
    FItems = value;
    Changed();
}

}  // namespace grid
