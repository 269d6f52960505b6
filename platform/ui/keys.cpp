/*
 * Translates between Qt key codes and Windows-style virtual keys, with the scan code, key data and
 * typed character that go with a key press. TranslateQtKey serves incoming Qt keys, while
 * QtKeyForVirtualKey and ScanCodeFor start from a virtual key. They share the constant tables
 * below and keep nothing between calls. Searches stop at the first matching row, so the order of
 * the rows decides the answer wherever a Qt key or virtual key occurs more than once.
 */
#include "platform/ui/keys.h"

#include <Qt>
#include <array>

namespace ui {
namespace {

// One key as both sides know it. Extended tells apart keys that share a scan code, such as the two
// Enter keys on 0x1C.
struct KeyRow {
    int Qt;
    std::uint16_t Vk;
    std::uint8_t Scan;
    bool Extended;
};

// Keys whose virtual key does not follow from the character they type.
constexpr std::array<KeyRow, 60> kNamedKeys{{
    {Qt::Key_Backspace, VK_BACK, 0x0E, false},
    {Qt::Key_Tab, VK_TAB, 0x0F, false},
    {Qt::Key_Backtab, VK_TAB, 0x0F, false},
    {Qt::Key_Return, VK_RETURN, 0x1C, false},
    {Qt::Key_Enter, VK_RETURN, 0x1C, true},
    {Qt::Key_Escape, VK_ESCAPE, 0x01, false},
    {Qt::Key_Space, VK_SPACE, 0x39, false},
    {Qt::Key_PageUp, VK_PRIOR, 0x49, true},
    {Qt::Key_PageDown, VK_NEXT, 0x51, true},
    {Qt::Key_End, VK_END, 0x4F, true},
    {Qt::Key_Home, VK_HOME, 0x47, true},
    {Qt::Key_Left, VK_LEFT, 0x4B, true},
    {Qt::Key_Up, VK_UP, 0x48, true},
    {Qt::Key_Right, VK_RIGHT, 0x4D, true},
    {Qt::Key_Down, VK_DOWN, 0x50, true},
    {Qt::Key_Insert, VK_INSERT, 0x52, true},
    {Qt::Key_Delete, VK_DELETE, 0x53, true},
    {Qt::Key_Shift, VK_SHIFT, 0x2A, false},
    {Qt::Key_Control, VK_CONTROL, 0x1D, false},
    {Qt::Key_Alt, VK_MENU, 0x38, false},
    {Qt::Key_Pause, VK_PAUSE, 0x45, false},
    {Qt::Key_CapsLock, VK_CAPITAL, 0x3A, false},
    {Qt::Key_NumLock, VK_NUMLOCK, 0x45, true},
    {Qt::Key_ScrollLock, VK_SCROLL, 0x46, false},
    {Qt::Key_Menu, VK_APPS, 0x5D, true},
    {Qt::Key_Print, VK_SNAPSHOT, 0x37, true},
    {Qt::Key_Clear, VK_CLEAR, 0x4C, false},
    {Qt::Key_Help, VK_HELP, 0, false},
    {Qt::Key_Semicolon, VK_OEM_1, 0x27, false},
    {Qt::Key_Equal, VK_OEM_PLUS, 0x0D, false},
    {Qt::Key_Comma, VK_OEM_COMMA, 0x33, false},
    {Qt::Key_Minus, VK_OEM_MINUS, 0x0C, false},
    {Qt::Key_Period, VK_OEM_PERIOD, 0x34, false},
    {Qt::Key_Slash, VK_OEM_2, 0x35, false},
    {Qt::Key_QuoteLeft, VK_OEM_3, 0x29, false},
    {Qt::Key_BracketLeft, VK_OEM_4, 0x1A, false},
    {Qt::Key_Backslash, VK_OEM_5, 0x2B, false},
    {Qt::Key_BracketRight, VK_OEM_6, 0x1B, false},
    {Qt::Key_Apostrophe, VK_OEM_7, 0x28, false},
    // Qt names a shifted key by the symbol it types (US layout); the virtual key and scan code are
    // those of the key pressed, as the window system reports them. The unshifted keys come first,
    // so a virtual key maps back to them.
    {Qt::Key_Plus, VK_OEM_PLUS, 0x0D, false},
    {Qt::Key_Underscore, VK_OEM_MINUS, 0x0C, false},
    {Qt::Key_Colon, VK_OEM_1, 0x27, false},
    {Qt::Key_Less, VK_OEM_COMMA, 0x33, false},
    {Qt::Key_Greater, VK_OEM_PERIOD, 0x34, false},
    {Qt::Key_Question, VK_OEM_2, 0x35, false},
    {Qt::Key_AsciiTilde, VK_OEM_3, 0x29, false},
    {Qt::Key_BraceLeft, VK_OEM_4, 0x1A, false},
    {Qt::Key_Bar, VK_OEM_5, 0x2B, false},
    {Qt::Key_BraceRight, VK_OEM_6, 0x1B, false},
    {Qt::Key_QuoteDbl, VK_OEM_7, 0x28, false},
    {Qt::Key_Exclam, '1', 0x02, false},
    {Qt::Key_At, '2', 0x03, false},
    {Qt::Key_NumberSign, '3', 0x04, false},
    {Qt::Key_Dollar, '4', 0x05, false},
    {Qt::Key_Percent, '5', 0x06, false},
    {Qt::Key_AsciiCircum, '6', 0x07, false},
    {Qt::Key_Ampersand, '7', 0x08, false},
    {Qt::Key_Asterisk, '8', 0x09, false},
    {Qt::Key_ParenLeft, '9', 0x0A, false},
    {Qt::Key_ParenRight, '0', 0x0B, false},
}};

// Numeric keypad: the key Qt reports with its keypad modifier, the virtual key and scan code.
constexpr std::array<KeyRow, 15> kKeypad{{
    {Qt::Key_0, VK_NUMPAD0, 0x52, false},
    {Qt::Key_1, VK_NUMPAD0 + 1, 0x4F, false},
    {Qt::Key_2, VK_NUMPAD0 + 2, 0x50, false},
    {Qt::Key_3, VK_NUMPAD0 + 3, 0x51, false},
    {Qt::Key_4, VK_NUMPAD0 + 4, 0x4B, false},
    {Qt::Key_5, VK_NUMPAD0 + 5, 0x4C, false},
    {Qt::Key_6, VK_NUMPAD0 + 6, 0x4D, false},
    {Qt::Key_7, VK_NUMPAD0 + 7, 0x47, false},
    {Qt::Key_8, VK_NUMPAD0 + 8, 0x48, false},
    {Qt::Key_9, VK_NUMPAD0 + 9, 0x49, false},
    {Qt::Key_Asterisk, VK_MULTIPLY, 0x37, false},
    {Qt::Key_Plus, VK_ADD, 0x4E, false},
    {Qt::Key_Minus, VK_SUBTRACT, 0x4A, false},
    {Qt::Key_Period, VK_DECIMAL, 0x53, false},
    {Qt::Key_Slash, VK_DIVIDE, 0x35, true},
}};

// Set-1 scan codes of the letter and digit rows, indexed from 'A' and from '0'.
constexpr std::array<std::uint8_t, 26> kLetterScan{0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Zero comes first because the index is the digit, though its key sits after 9 on the keyboard:
// hence 0x0B ahead of 0x02.
constexpr std::array<std::uint8_t, 10> kDigitScan{0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

// Packs the values the way a WM_KEYDOWN LParam does: a repeat count of 1 in the low word, the scan
// code from bit 16, the extended flag in bit 24 and the Alt state in bit 29. The right arrow (scan
// 0x4D, extended, no Alt) gives 0x014D0001.
std::uint32_t MakeKeyData(std::uint8_t scan, bool extended, bool alt) {
    std::uint32_t data = 1u | (static_cast<std::uint32_t>(scan) << 16);
    if (extended) data |= 1u << 24;
    if (alt) data |= 1u << 29;
    return data;
}

}  // namespace

// Looks the key up in the keypad table, then the named keys, then the letter, digit and function
// key ranges. A key found in none of them keeps the VirtualKey of a fresh TKeyStroke and scan code
// 0, but can still get a character from text.
TKeyStroke TranslateQtKey(int qtKey, bool shift, bool ctrl, bool alt, bool keypad, const QString& text) {
    TKeyStroke k;
    k.Shift = static_cast<TShiftState>((shift ? ssShift : 0) | (ctrl ? ssCtrl : 0) | (alt ? ssAlt : 0));
    std::uint8_t scan = 0;
    bool extended = false;
    bool found = false;
    // The keypad table must go first: Key_Asterisk is also a named key, where it stands for
    // Shift+8, and a keypad digit would otherwise be taken for one of the digit row.
    if (keypad) {
        for (const KeyRow& r : kKeypad)
            if (r.Qt == qtKey) {
                k.VirtualKey = r.Vk;
                scan = r.Scan;
                extended = r.Extended;
                found = true;
                break;
            }
    }
    // Keypad keys that Qt reports as cursor keys, such as Key_Home, are not in the keypad table
    // and are found here.
    if (!found) {
        for (const KeyRow& r : kNamedKeys)
            if (r.Qt == qtKey) {
                k.VirtualKey = r.Vk;
                // Home keeps scan code 0x47 from either place; only the extended flag set next
                // tells the two keys apart.
                scan = r.Scan;
                // Keypad Enter is Return with the extended flag; cursor keys are extended unless
                // they come from the keypad.
                extended = r.Extended && !(keypad && r.Qt != Qt::Key_Enter);
                if (r.Qt == Qt::Key_Enter) extended = true;
                found = true;
                break;
            }
    }
    if (!found) {
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
            // Qt's letter codes are consecutive, as are the virtual keys, so the distance from A
            // carries over; digits and function keys work the same way.
            k.VirtualKey = static_cast<std::uint16_t>('A' + (qtKey - Qt::Key_A));
            scan = kLetterScan[static_cast<std::size_t>(qtKey - Qt::Key_A)];
        } else if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
            k.VirtualKey = static_cast<std::uint16_t>('0' + (qtKey - Qt::Key_0));
            scan = kDigitScan[static_cast<std::size_t>(qtKey - Qt::Key_0)];
        } else if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
            k.VirtualKey = static_cast<std::uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
            // F1 to F10 run on from 0x3B, so F10 gets 0x44; higher function keys get 0.
            scan = qtKey - Qt::Key_F1 < 10 ? static_cast<std::uint8_t>(0x3B + (qtKey - Qt::Key_F1)) : 0;
        }
    }
    k.KeyData = MakeKeyData(scan, extended, alt);

    // The character that follows the key-down.
    switch (k.VirtualKey) {
        // These four keys take their character from the virtual key and ignore text, so the result
        // does not depend on what Qt supplies for them. Ctrl turns Backspace into 127 and Return
        // into a line feed.
        case VK_BACK: k.Char = ctrl ? 127 : 8; break;
        case VK_TAB: k.Char = 9; break;
        case VK_RETURN: k.Char = ctrl ? 10 : 13; break;
        case VK_ESCAPE: k.Char = 27; break;
        default:
            // Ctrl together with Alt is left to the text branch, because AltGr can arrive as that
            // pair and does type characters. With Ctrl alone, C gives 'C' - 'A' + 1 = 3.
            if (ctrl && !alt) {
                // Ctrl+letter types the control characters 1-26; other Ctrl chords type nothing.
                if (k.VirtualKey >= 'A' && k.VirtualKey <= 'Z')
                    k.Char = static_cast<char16_t>(k.VirtualKey - 'A' + 1);
            } else if (!text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127) {
                // Only the first UTF-16 unit of the text is used, and control codes and 127 have
                // been filtered out by the condition.
                k.Char = text.at(0).unicode();
            }
            break;
    }
    return k;
}

// Answers 0 for a virtual key without a Qt counterpart. The keypad origin is lost on the way:
// VK_NUMPAD0 + 5 and '5' both give Key_5, so a caller that needs the difference must keep it
// itself.
int QtKeyForVirtualKey(std::uint16_t vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
    for (const KeyRow& r : kKeypad)
        if (r.Vk == vk) return r.Qt;
    // The first row wins, so VK_TAB gives Key_Tab rather than Key_Backtab, and VK_OEM_PLUS gives
    // Key_Equal rather than Key_Plus.
    for (const KeyRow& r : kNamedKeys)
        if (r.Vk == vk) return r.Qt;
    return 0;
}

// The result is the bare scan code, without the extended flag; 0 means that no table has the key.
std::uint8_t ScanCodeFor(std::uint16_t vk, bool keypad) {
    // Letters and digits return before keypad is looked at, so '5' gives 0x06 whatever that
    // argument says.
    if (vk >= 'A' && vk <= 'Z') return kLetterScan[vk - 'A'];
    if (vk >= '0' && vk <= '9') return kDigitScan[vk - '0'];
    // Keypad virtual keys are searched here even when keypad is false. When it is true, a
    // main-block key also matches through its Qt key: VK_OEM_MINUS maps to Key_Minus and gives
    // 0x4A instead of 0x0C.
    if (keypad || (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE))
        for (const KeyRow& r : kKeypad)
            if (r.Vk == vk || (keypad && QtKeyForVirtualKey(vk) == r.Qt)) return r.Scan;
    // Cursor keys end up here with or without keypad, since the keypad table has no rows for them:
    // VK_HOME gives 0x47 both ways.
    for (const KeyRow& r : kNamedKeys)
        if (r.Vk == vk) return r.Scan;
    return 0;
}

}  // namespace ui
