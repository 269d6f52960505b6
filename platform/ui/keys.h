#pragma once
// Virtual-key codes and the translation of Qt's key events into them. The grid's code reasons in
// virtual keys (VK_RETURN, VK_NUMPAD5, ...), a key-data word with the scan code, and a
// character that follows the key-down as its own message.
#include <QString>
#include <cstdint>

namespace ui {

enum : std::uint16_t {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SELECT = 0x29,
    VK_EXECUTE = 0x2B,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,
    VK_NUMPAD9 = 0x69,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2 = 0x71,
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F10 = 0x79,
    VK_F12 = 0x7B,
    VK_F24 = 0x87,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_LSHIFT = 0xA0,
    VK_RSHIFT = 0xA1,
    VK_LCONTROL = 0xA2,
    VK_RCONTROL = 0xA3,
    VK_LMENU = 0xA4,
    VK_RMENU = 0xA5,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
};

// The shift state the framework's key and mouse steps receive.
enum TShiftFlag : std::uint8_t {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,
};
using TShiftState = std::uint8_t;

// One key as the kernel sees it: the virtual key, the key-data word (repeat count 1, scan code
// in bits 16-23, extended-key flag in bit 24, Alt in bit 29) and the character it types, if any
// (0 when the key types nothing).
struct TKeyStroke {
    std::uint16_t VirtualKey = 0;
    std::uint32_t KeyData = 0;
    char16_t Char = 0;
    TShiftState Shift = 0;
};

// Translates a Qt key with its modifiers and text. Ctrl+letter types characters 1-26, Enter 13,
// Esc 27, Tab 9, Backspace 8; the numeric keypad has its own virtual keys and scan codes.
// `keypad` is Qt's keypad modifier; `text` is what Qt says the key types.
TKeyStroke TranslateQtKey(int qtKey, bool shift, bool ctrl, bool alt, bool keypad, const QString& text);

// The Qt key for a virtual key, for test drivers that start from virtual keys.
int QtKeyForVirtualKey(std::uint16_t vk);

// The set-1 keyboard scan code of the virtual key (0 when unknown); `keypad` selects
// the numeric-keypad twin where one exists.
std::uint8_t ScanCodeFor(std::uint16_t vk, bool keypad);

}  // namespace ui
