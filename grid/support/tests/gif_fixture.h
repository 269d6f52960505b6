#pragma once
// A tiny GIF writer for the picture tests: a logical screen with a four-colour table and frames
// that each fill their own rectangle with one colour, with a delay and an offset of their own.
// The LZW stream sends a clear code before every second pixel, so all codes stay 3 bits wide.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace giffixture {

// Colour-table indexes: 0 white, 1 red, 2 green, 3 blue.
struct Frame {
    int Left, Top, Width, Height;
    int Delay;  // hundredths of a second
    int Colour;
};

inline void Put16(QByteArray& out, int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

inline QByteArray PixelData(int pixels, int colour) {
    std::vector<int> codes;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0) codes.push_back(4);  // clear
        codes.push_back(colour);
    }
    codes.push_back(5);  // end of information
    QByteArray packed;
    std::uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= std::uint32_t(code) << count;
        count += 3;
        while (count >= 8) {
            packed.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0) packed.append(char(bits & 0xFF));
    QByteArray out;
    out.append(char(2));  // minimum code size
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

inline QByteArray Gif(int width, int height, const std::vector<Frame>& frames) {
    QByteArray out("GIF89a");
    Put16(out, width);
    Put16(out, height);
    out.append(char(0x81));  // global table of 4 colours
    out.append(char(0));     // background index
    out.append(char(0));
    out.append(QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 12));
    for (const Frame& f : frames) {
        out.append(QByteArray("\x21\xF9\x04", 3));
        out.append(char(0x04));  // disposal: leave in place
        Put16(out, f.Delay);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        Put16(out, f.Left);
        Put16(out, f.Top);
        Put16(out, f.Width);
        Put16(out, f.Height);
        out.append(char(0));
        out.append(PixelData(f.Width * f.Height, f.Colour));
    }
    out.append(char(0x3B));
    return out;
}

// The fixture of the tests: 8 × 8, a red full frame (delay 10), a green 4 × 4 at (2,3) (delay
// 20) and a blue 3 × 3 at (4,1) (delay 5).
inline QByteArray ThreeFrames() {
    return Gif(8, 8, {{0, 0, 8, 8, 10, 1}, {2, 3, 4, 4, 20, 2}, {4, 1, 3, 3, 5, 3}});
}

}  // namespace giffixture
