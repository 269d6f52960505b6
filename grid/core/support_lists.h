#pragma once
// Small containers the grid and its services share: an integer list that reports its changes
// with a cell address (row and column lists, selections, look-ups), its subclass for
// multi-column sort keys with a compact text form, a list of controls placed in cells, a picture
// referenced by file name, and a string list with a read cursor and a pending partial line (the
// text and CSV file code).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/graphic.h"

namespace ui {
class TCanvas;
class TControl;
class TWinControl;
struct TRect;
}  // namespace ui

namespace grid {

class TIntList;

// (sender, column tag, row tag)
using TImageChangeEvent = std::function<void(TIntList* sender, int col, int row)>;

// A list of 32-bit signed integers. Add, Delete, the indexed write and DeleteValue fire OnChange
// with the two tags given at creation; the positional and sorted Insert do not. An index outside
// 0..Count-1 raises rtl::EListError.
class TIntList {
public:
    TIntList(int col, int row) : FCol(col), FRow(row) {}
    virtual ~TIntList() = default;
    TIntList(const TIntList&) = delete;
    TIntList& operator=(const TIntList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    int Col() const { return FCol; }
    int Row() const { return FRow; }

    int Add(int value);
    void Delete(int index);
    // The whole list emptied without OnChange.
    void Clear() { FItems.clear(); }
    int GetInteger(int index) const;
    void SetInteger(int index, int value);
    int Items(int index) const { return GetInteger(index); }
    void SetItems(int index, int value) { SetInteger(index, value); }
    // At a position (Count appends), without OnChange.
    void Insert(int index, int value);
    // Sorted insertion at SortedPosOf(value), without OnChange; into an empty list through Add.
    void Insert(int value);
    void DeleteValue(int value);
    bool HasValue(int value) const;
    // Binary searches over a list in ascending order: the index of an equal item or -1; the
    // position where value belongs (before an equal item found by the search).
    int SortedIndexOf(int value) const;
    int SortedPosOf(int value) const;
    // "3,-1,7". Writing parses a comma text: the list is emptied without OnChange and each item is
    // appended (one OnChange each); an item that is no integer raises rtl::EConvertError and
    // leaves the items appended so far.
    QString GetStrValue() const;
    void SetStrValue(const QString& value);
    QString StrValue() const { return GetStrValue(); }

    const std::vector<int>& Values() const { return FItems; }

    TImageChangeEvent OnChange;

protected:
    void DoChange();
    void CheckIndex(int index) const;
    std::vector<int> FItems;

private:
    int FCol;
    int FRow;
};

// Sort keys: bits 0..30 of an entry are the column, bit 31 set means descending.
// Texts that tell their owner of every change (the grid's column and row header lists): each
// writer changes the list and then fires OnChange once.
class TNotifyStringList {
public:
    const QStringList& Items() const { return FItems; }
    operator const QStringList&() const { return FItems; }
    friend bool operator==(const TNotifyStringList& a, const QStringList& b) { return a.FItems == b; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // An index outside the list reads as empty.
    QString Strings(int index) const { return index >= 0 && index < Count() ? FItems[index] : QString(); }
    void SetStrings(int index, const QString& value);  // outside the list: nothing
    void Add(const QString& value);
    void Insert(int index, const QString& value);  // clamped to the list
    void Delete(int index);                        // outside the list: nothing
    void Clear();
    void Assign(const QStringList& value);
    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    QStringList FItems;
};

class TSortIndexList : public TIntList {
public:
    TSortIndexList() : TIntList(0, 0) {}
    void AddIndex(int columnIndex, bool ascending);
    int FindIndex(int columnIndex) const;
    // Flips the direction of the column's first entry (OnChange); nothing when it is absent.
    void ToggleIndex(int columnIndex);
    int GetSortColumns(int i) const;
    void SetSortColumns(int i, int value);
    // True = ascending.
    bool GetSortDirections(int i) const;
    void SetSortDirections(int i, bool value);
    // "u2;d5": "u" or "d" and the column, entries joined by ";".
    QString SaveToString() const;
    // Empties the list and reads the text back: parts split at ";", a part shorter than 2
    // characters skipped, "u" ascending and any other first character descending. A part whose
    // number does not read is skipped too.
    void LoadFromString(const QString& s);
};

// A control placed in cell (X, Y); the item does not own the control.
class TControlItem {
public:
    TControlItem(int ax, int ay, ui::TControl* object) : X(ax), Y(ay), Control(object) {}
    int X;
    int Y;
    ui::TControl* Control;
};

// Owns its items, not their controls.
class TControlList {
public:
    TControlList() = default;
    ~TControlList();
    TControlList(const TControlList&) = delete;
    TControlList& operator=(const TControlList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    void AddControl(int x, int y, ui::TControl* object);
    // The first item for that cell, -1 when none.
    int ControlIndex(int x, int y) const;
    TControlItem* GetControl(int i) const;
    // Frees the item, not the control.
    void RemoveControl(int i);
    // Whether some item's control is a windowed control whose window is handle.
    bool HasHandle(const ui::TWinControl* handle) const;

private:
    std::vector<std::unique_ptr<TControlItem>> FItems;
};

// A picture referenced by file name, read only to measure or draw it, in any format the image
// codecs read; never raises for a missing or unreadable file.
class TFilePicture : public ui::TPersistent {
public:
    QString Filename() const { return FFilename; }
    void SetFilename(const QString& value);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void DrawPicture(ui::TCanvas& canvas, const ui::TRect& r) const;
    // From a TFilePicture: the name and sizes, without loading. Any other source is refused as
    // by TPersistent.
    void Assign(const ui::TPersistent* source) override;

private:
    QString FFilename;
    int FWidth = 0;
    int FHeight = 0;
};

// Lines with a read cursor and a pending partial line.
class TFileStringList {
public:
    QStringList Lines;
    int Count() const { return static_cast<int>(Lines.size()); }
    void Reset();
    bool GetEof() const { return fp >= Count(); }
    bool Eof() const { return GetEof(); }
    // The line at the cursor; at the end rtl::EListError.
    void ReadLn(QString& s);
    void Write(const QString& s);
    void WriteLn(const QString& s);

private:
    int fp = 0;
    QString cache;
};

}  // namespace grid
