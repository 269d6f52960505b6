#pragma once
// The registered formats the grid's cells travel in, on the clipboard and in drags (registered by
// name on first use), and the 8-bit form of rich text in both.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace grid {

std::uint32_t CF_RTF();         // "Rich Text Format"
std::uint32_t CF_GRIDCOLUMN();  // "Grid Column"
std::uint32_t CF_CELLBLOCK();   // "ZOzeVuzuroVize Cells": the binary cell stream
std::uint32_t CF_URL();         // "UniformResourceLocator"
std::uint32_t CF_HTMLPAGE();    // "HTML Format"

// Rich text is 8-bit by its own definition: the ANSI code page both ways. The bytes are read up
// to their first zero.
QByteArray RichTextBytes(const QString& text);
QString RichTextFromBytes(const QByteArray& bytes);

}  // namespace grid
