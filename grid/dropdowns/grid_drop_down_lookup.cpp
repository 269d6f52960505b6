// The grid drop-down's typing and keys: the typed lookup of rows, narrowing the pop-up grid down,
// the completion of the edit text, the row navigation and the keys of the edit and the pop-up.
#include "grid/dropdowns/grid_drop_down.h"

#include "platform/ui/application.h"
#include "platform/ui/keys.h"

#include <algorithm>

namespace grid::ZuzEzivezIrazOdevAvov {

using namespace ui;

namespace {
// The page step is fixed and does not follow the number of rows the pop-up shows.
constexpr int kPageRows = 10;

// Left and Right are not included; KeyDown tests for them separately when it ends the typed
// lookup.
bool NavigationKey(std::uint16_t key) {
    return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_UP ||
           key == VK_DOWN;
}
}  // namespace

// Entry i of the list is the text of item i. Change and KeyDown use positions in this list
// directly as item indexes, so it must be neither sorted nor filtered, and has to be built again
// when the items change.
void TCustomZvGridDropDown::BuildLookupItems() {
    if (FLookupColumn < 0 || FItems->Count() == 0) return;
    FLookupItems.clear();
    for (int i = 0; i < FItems->Count(); ++i) FLookupItems.append(FItems->Items(i).TextAt(FLookupColumn));
}

// Finds the first entry that starts with s. The position is an item index with UseItems, but
// otherwise a grid row that counts the fixed rows: with one fixed row, a hit on the first entry
// gives 0 or 1. On failure text is empty and position is -1.
bool TCustomZvGridDropDown::FindLookupText(QString s, QString& text, int& position) {
    position = -1;
    text.clear();
    // Each text starts with the empty string, so an empty search would otherwise hit the first
    // entry.
    if (s.isEmpty()) return false;
    if (!CaseSensitive) s = s.toUpper();
    auto matches = [&](const QString& candidate) {
        return (CaseSensitive ? candidate : candidate.toUpper()).startsWith(s);
    };
    if (UseItems) {
        for (int i = 0; i < FItems->Count(); ++i) {
            const QString candidate = FItems->Items(i).TextAt(FLookupColumn);
            if (!matches(candidate)) continue;
            text = candidate;
            position = i;
            return true;
        }
        return false;
    }
    if (!FGrid) return false;
    for (int r = FGrid->FixedRows(); r < FGrid->RowCount(); ++r) {
        const QString candidate = FGrid->Cells(FLookupColumn, r);
        if (!matches(candidate)) continue;
        text = candidate;
        position = r;
        return true;
    }
    return false;
}

// Passes the text's end as the anchor and from as the moving end, so the caret stands right after
// the typed part. For "Berlin" and 2, "rlin" is selected and the next character replaces it. A
// from beyond the text is cut to its length, which selects nothing.
void TCustomZvGridDropDown::SelectTail(int from) {
    const int length = static_cast<int>(EditText().size());
    SendMessage(this, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(std::min(from, length)));
}

// Returns -1 when there is no row to go to. A hit is a grid row, except for lmLookup with
// UseItems, where it is an item index the caller has to convert.
int TCustomZvGridDropDown::LookupChar(char16_t key) {
    if (FLookupMethod == lmNone) return -1;
    // Must come before the test for control characters, since Backspace is itself below 32. With a
    // selected completion only that tail goes, and the typed entry stays as it was.
    if (key == VK_BACK) {
        QString text = EditText();
        if (SelLength() == 0) {
            FLookupEntry.chop(1);
            text = FLookupEntry;
        } else {
            text.remove(SelStart(), SelLength());
        }
        WriteText(text);
        SelectTail(static_cast<int>(EditText().size()));
        return -1;
    }
    // Tab and the other control characters (Enter, Esc) are never part of the typed text.
    if (key < 32) return -1;
    // The entry keeps typed spaces, while the search uses the trimmed text: "New " looks for
    // "New", but the next letter still follows the space.
    FLookupEntry += QChar(key);
    const QString t = FLookupEntry.trimmed();

    if (FLookupMethod == lmNarrowDown) {
        if (!FGrid) return -1;
        if (t.isEmpty()) {
            FGrid->RemoveAllFilters();
        } else {
            FGrid->SetFixedRowAlways(true);
            FGrid->NarrowDown(t, FLookupColumn);
            // Without this test a search that leaves no data row would read a cell past the end.
            // The typed text then stays in the edit.
            if (FStyle == dsDropDown && FGrid->RowCount() > FGrid->FixedRows()) {
                WriteText(FGrid->Cells(FLookupColumn, FGrid->FixedRows()));
                SelectTail(static_cast<int>(FLookupEntry.size()));
            }
        }
        // Returned even when no data row is left; DropDownControlKeyPress compares it with
        // RowCount and treats that case as a miss.
        return FGrid->FixedRows();
    }

    QString found;
    int position = -1;
    // Keeps the two numberings in step: FItemIndex counts from 0, FSelRow is a grid row. With one
    // fixed row and no UseItems, position 3 gives item 2 and row 3. While the pop-up is open,
    // RowOfItemIndex supplies the row instead of plain addition.
    auto take = [&](int pos) {
        FItemIndex = UseItems ? pos : pos - (FGrid ? FGrid->FixedRows() : 0);
        FSelRow = !UseItems       ? pos
                  : DroppedDown() ? RowOfItemIndex(pos)
                                  : pos + (FGrid ? FGrid->FixedRows() : 1);
        WriteText(found);
    };
    if (FindLookupText(t, found, position)) {
        take(position);
        if (FStyle == dsDropDown) SelectTail(static_cast<int>(FLookupEntry.size()));
        return position;
    }
    // An editable drop-down accepts text that matches nothing, so the entry is kept. The list
    // style starts over with the last key alone: after "Be", an "x" that finds no "Bex" looks for
    // "x".
    if (FStyle == dsDropDown) return -1;
    if (FindLookupText(QString(QChar(key)), found, position)) {
        take(position);
        FLookupEntry = QString(QChar(key));
        return position;
    }
    FLookupEntry.clear();
    return -1;
}

// ---- navigation ---------------------------------------------------------------------------------

void TCustomZvGridDropDown::MoveGridRow(int row) {
    // Rows outside the data area are ignored silently, so callers read the grid's row back instead
    // of relying on the one they asked for.
    if (!FGrid || row < FGrid->FixedRows() || row >= FGrid->RowCount()) return;
    FGrid->SetRow(row);
}

// Moves the selection by indexStep items (toEnd: to the first or last one); nothing without items.
void TCustomZvGridDropDown::StepRow(int indexStep, bool toEnd) {
    const int count = GetItemCount();
    if (count <= 0) return;
    const int fixed = FGrid ? FGrid->FixedRows() : 1;
    // The grid follows only while it shows the rows (an open pop-up, or rows of the program).
    const bool gridShown = FGrid && (DroppedDown() || !UseItems);
    const int current = gridShown ? FGrid->Row() : FItemIndex + fixed;
    // These defaults also serve when nothing is selected yet: a step in either direction then goes
    // to the first item.
    int index = 0, row = fixed;
    if (toEnd) {
        index = indexStep > 0 ? count - 1 : 0;
        row = indexStep > 0 ? (gridShown ? FGrid->RowCount() - 1 : count - 1 + fixed) : fixed;
    } else if (FItemIndex >= 0) {
        index = FItemIndex + indexStep;
        row = current + indexStep;
        if (index >= count || index < 0) {
            // A single step stops at the ends, while a page is cut to them. With 12 items and item
            // 5 selected, Page Down aims at 15 and lands on 11.
            if (std::abs(indexStep) == 1) return;
            index = indexStep > 0 ? count - 1 : 0;
            row = indexStep > 0 ? (gridShown ? FGrid->RowCount() - 1 : count - 1 + fixed) : fixed;
        }
    }
    SetItemIndex(index);
    if (gridShown) {
        MoveGridRow(row);
        // Read back from the grid because MoveGridRow may have refused the row.
        FSelRow = FGrid->Row();
    } else {
        FSelRow = index + fixed;
    }
}

void TCustomZvGridDropDown::SelectFirstRow() {
    // With toEnd only the sign of the step counts: negative means first, positive last.
    StepRow(-1, true);
}

void TCustomZvGridDropDown::SelectLastRow() {
    StepRow(1, true);
}

void TCustomZvGridDropDown::SelectNextRow() {
    StepRow(1, false);
}

void TCustomZvGridDropDown::SelectPreviousRow() {
    StepRow(-1, false);
}

void TCustomZvGridDropDown::PageDownRow() {
    StepRow(kPageRows, false);
}

void TCustomZvGridDropDown::PageUpRow() {
    StepRow(-kPageRows, false);
}

void TCustomZvGridDropDown::SelectNextValue() {
    TZvCustomDropDown::SelectNextValue();
    SelectNextRow();
}

void TCustomZvGridDropDown::SelectPreviousValue() {
    TZvCustomDropDown::SelectPreviousValue();
    SelectPreviousRow();
}

// ---- completion ---------------------------------------------------------------------------------

void TCustomZvGridDropDown::Change() {
    FItemChange = false;
    TZvCustomDropDown::Change();
    // FWriting stops the change caused by the completion's own write from completing again.
    // FWorkMode is off after Backspace, Delete and Escape; otherwise a deleted tail would be
    // filled in again at once.
    if ((ComponentState() & csDesigning) || FWriting || !FWorkMode) return;
    const QString text = EditText();
    SetModified(!text.isEmpty());
    // Without a lookup typing never changes the selection.
    if (FLookupMethod == lmNone) return;
    // Only the text before the caret counts as typed, so an earlier completion behind it is not
    // part of the search.
    const QString typed = text.left(std::clamp(SelStart(), 0, static_cast<int>(text.size())));
    const QString key = CaseFoldText(typed, MatchCase);
    if (key.isEmpty()) return;
    for (int i = 0; i < FLookupItems.size(); ++i) {
        const QString& entry = FLookupItems[i];
        if (!CaseFoldText(entry, MatchCase).startsWith(key)) continue;
        // The typed letters keep their case and only the rest comes from the entry: "be" and
        // "Berlin" give "berlin" with "rlin" selected. At most 255 characters are added.
        const QString completed = typed + entry.mid(typed.size()).left(255);
        const int previous = FItemIndex;
        FWriting = true;
        if (completed != text) SetRawText(completed);
        FWriting = false;
        FItemIndex = i;
        // Kept for KeyUp, which passes the index to SetItemIndex and selects the tail again once
        // the key is released.
        FItemIdx = i;
        FItemSel = static_cast<int>(typed.size());
        FItemChange = true;
        SendMessage(this, EM_SETSEL, static_cast<WPARAM>(completed.size()),
                    static_cast<LPARAM>(typed.size()));
        if (i != previous && OnChange) OnChange(this);
        return;
    }
    // Without a match the text behind the caret is dropped, while the selected item stays as it
    // was.
    if (typed != text) {
        FWriting = true;
        SetRawText(typed);
        FWriting = false;
    }
    SendMessage(this, EM_SETSEL, static_cast<WPARAM>(typed.size()), static_cast<LPARAM>(typed.size()));
}

// ---- keys of the edit ---------------------------------------------------------------------------

void TCustomZvGridDropDown::KeyDown(std::uint16_t& key, TShiftState shift) {
    const bool gridEditing = FGrid && (FGrid->Options() & goEditing) && FGrid->EditMode;
    if (gridEditing && key == VK_RETURN && !(shift & ssShift)) {
        // The editor is closed before the cell is read, so the text comes from the grid and not
        // from an edit still in progress.
        FGrid->HideInplaceEdit();
        WriteText(FGrid->Cells(FLookupColumn, FGrid->Row()));
        FItemIndex = FGrid->Row() - FGrid->FixedRows();
        key = 0;
        return;
    }
    if (FLookupColumn < 0 || FItems->Count() == 0) {
        TZvCustomDropDown::KeyDown(key, shift);
        return;
    }
    // The base class gets the key by reference and may change it, so the tests after that call use
    // this copy.
    const std::uint16_t pressed = key;
    if (key == VK_BACK || key == VK_ESCAPE || key == VK_DELETE) {
        FWorkMode = false;
    } else if (key == VK_RETURN) {
        const QString text = Text();
        for (int i = 0; i < FLookupItems.size(); ++i) {
            // Case is ignored here whatever MatchCase says, and the entry's own spelling replaces
            // the typed one.
            if (FLookupItems[i].compare(text, Qt::CaseInsensitive) != 0) continue;
            WriteText(FLookupItems[i]);
            SetItemIndex(i);
            Change();
            break;
        }
        if (ReturnIsTab) {
            // Tab is posted rather than sent, so it is handled after this Enter; KeyPress and
            // KeyUp swallow the rest of the Enter stroke.
            PostMessage(this, WM_KEYDOWN, VK_TAB, 0);
            key = 0;
        }
    } else {
        FWorkMode = true;
    }
    if (pressed == VK_ESCAPE || pressed == VK_LEFT || pressed == VK_RIGHT || NavigationKey(pressed))
        FLookupEntry.clear();
    TZvCustomDropDown::KeyDown(key, shift);
    // Taken from the text left after the base class has handled Escape. The match is exact, and a
    // text outside the list gives -1.
    if (pressed == VK_ESCAPE) FItemIndex = static_cast<int>(FLookupItems.indexOf(Text()));
}

void TCustomZvGridDropDown::KeyPress(char16_t& key) {
    if (key == VK_RETURN && ReturnIsTab) {
        key = 0;
        return;
    }
    TZvCustomDropDown::KeyPress(key);
}

void TCustomZvGridDropDown::KeyUp(std::uint16_t& key, TShiftState shift) {
    if (!(key == VK_RETURN && ReturnIsTab)) TZvCustomDropDown::KeyUp(key, shift);
    const bool gridEditing = FGrid && (FGrid->Options() & goEditing) && FGrid->EditMode;
    if (gridEditing && key == VK_RETURN && !(shift & ssShift)) {
        // In the lookup column Enter finishes the choice and closes the pop-up; in other columns
        // it ends just the cell's edit.
        if (FGrid->Col() == FLookupColumn)
            DoHideDropDown(false);
        else
            FGrid->HideInplaceEdit();
    }
    if (FItemChange) {
        // Completes what Change began. The tail is selected after the index is set, so that
        // setting the index cannot undo the selection.
        SetItemIndex(FItemIdx);
        SelectTail(FItemSel);
        FItemChange = false;
    }
}

void TCustomZvGridDropDown::WMChar(TMessage& m) {
    const auto key = static_cast<char16_t>(m.WParam);
    // The lookup removes what Backspace takes itself: the selection, or the last typed character.
    if (key == VK_BACK && FLookupMethod != lmNone && EditorEnabled()) {
        LookupChar(key);
        return;
    }
    // The base class handles the character first, and the lookup then writes its result over the
    // edit's text.
    TZvCustomDropDown::WMChar(m);
    LookupChar(key);
    if (AutoShowDropDown && !DroppedDown()) ShowDropDown();
}

void TCustomZvGridDropDown::WMKeyDown(TMessage& m) {
    const auto key = static_cast<std::uint16_t>(m.WParam);
    if (key == VK_RETURN && FGrid) FGrid->ConfirmSelection = true;
    TZvCustomDropDown::WMKeyDown(m);
    // A negative key state means the key is down, so nothing is moved while Alt is held.
    if (!Enabled() || GetKeyState(VK_MENU) < 0) return;
    if (NavigationKey(key)) FLookupEntry.clear();
    // Keys the open pop-up grid handles itself arrive here only when forwarded with Alt.
    switch (key) {
        case VK_PRIOR: PageUpRow(); break;
        case VK_NEXT: PageDownRow(); break;
        case VK_UP: SelectPreviousRow(); break;
        case VK_DOWN: SelectNextRow(); break;
        case VK_END:
        case VK_HOME:
            // In an editable drop-down Home and End are left to the caret, and with Shift they do
            // not move the selection in either style.
            if (FStyle == dsDropDownList && GetKeyState(VK_SHIFT) >= 0)
                key == VK_END ? SelectLastRow() : SelectFirstRow();
            break;
        default: break;
    }
}

// ---- keys of the open pop-up grid ---------------------------------------------------------------

void TCustomZvGridDropDown::DropDownControlKeyDown(std::uint16_t& key, TShiftState shift) {
    // Plain navigation keys are kept from the base class because the pop-up grid moves by itself;
    // with Alt they are passed on. The program's event runs in both cases.
    if (!NavigationKey(key) || (shift & ssAlt)) TZvCustomDropDown::DropDownControlKeyDown(key, shift);
    GridKeyDownEvent(this, key, shift);
}

void TCustomZvGridDropDown::DropDownControlKeyUp(std::uint16_t& key, TShiftState shift) {
    if (NavigationKey(key) && !(shift & ssAlt))
        FLookupEntry.clear();
    else
        TZvCustomDropDown::DropDownControlKeyUp(key, shift);
    GridKeyUpEvent(this, key, shift);
}

void TCustomZvGridDropDown::DropDownControlKeyPress(char16_t& key) {
    const bool alt = GetKeyState(VK_MENU) < 0;
    const bool editable = FGrid && (FGrid->Options() & goEditing);
    // In an editable grid characters belong to the cells, so they neither feed the lookup nor get
    // cleared to zero.
    if (key == VK_RETURN || key == VK_ESCAPE || (!alt && NavigationKey(key)) || editable) {
        FLookupEntry.clear();
    } else if (FGrid) {
        int row = LookupChar(key);
        // Only lmLookup returns item indexes; narrowing down already gives a grid row, and
        // converting that would select the wrong one.
        if (row >= 0 && UseItems && FLookupMethod == lmLookup) row = RowOfItemIndex(row);
        // The lower bound also catches the -1 of a failed lookup, so the next character starts a
        // new search.
        if (row < FGrid->FixedRows() || row >= FGrid->RowCount()) {
            FLookupEntry.clear();
        } else {
            // Scrolls only when the data rows do not fit: 30 rows with 8 visible put the hit at
            // the top, while 5 rows stay where they are.
            if (FGrid->RowCount() - FGrid->FixedRows() > FGrid->VisibleRowCount()) FGrid->SetTopRow(row);
            FGrid->SetRow(row);
            FGrid->SetCol(0);
            FGrid->RepaintRow(row);
        }
        // Marks the character as used; the event below still runs, but with a key of 0.
        key = 0;
    }
    GridKeyPressEvent(this, key);
}

}  // namespace grid::ZuzEzivezIrazOdevAvov
