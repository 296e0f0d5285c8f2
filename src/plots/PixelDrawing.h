// What every plot shares: its colours, pixel coordinates kept within
// int range, and pixel-exact filling of rectangles given by their corners,
// without the pen's half-pixel rules.
#pragma once

#include "core/NumberFormat.h"

#include <QColor>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <utility>

// The plots' colours.
inline const QColor White(255, 255, 255);
inline const QColor Black(0, 0, 0);
inline const QColor Grey(128, 128, 128);
inline const QColor Silver(192, 192, 192);
inline const QColor Red(255, 0, 0);
inline const QColor Green(0, 128, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor Maroon(128, 0, 0);

// Pixel coordinates are kept within this distance of the origin, so values
// of a damaged record or a wild fit cannot overflow int arithmetic (the
// painter clips to the view anyway).
inline constexpr std::int64_t PixelLimit = 1 << 22;

// A pixel coordinate within PixelLimit.
inline int Px(std::int64_t v) {
    return static_cast<int>(std::clamp(v, -PixelLimit, PixelLimit));
}

// A coordinate rounded (halves to even) to a pixel within PixelLimit.
inline int RoundPx(double v) {
    return Px(Round(v));
}

// Fills the pixels x1 <= x < x2, y1 <= y < y2 (corners in any order).
inline void FillPixels(QPainter& canvas, int x1, int y1, int x2, int y2, const QColor& colour) {
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    if (x2 > x1 && y2 > y1) {
        canvas.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), colour);
    }
}

// A rectangle over the pixels x1 <= x < x2, y1 <= y < y2 (corners in any
// order): a 1-pixel outline on its border pixels and the interior filled.
// An empty one draws nothing.
inline void DrawBox(QPainter& canvas, int x1, int y1, int x2, int y2, const QColor& outline,
                    const QColor& fill) {
    if (x2 < x1) {
        std::swap(x1, x2);
    }
    if (y2 < y1) {
        std::swap(y1, y2);
    }
    if (x2 <= x1 || y2 <= y1) {
        return;
    }
    FillPixels(canvas, x1 + 1, y1 + 1, x2 - 1, y2 - 1, fill);
    FillPixels(canvas, x1, y1, x2, y1 + 1, outline);
    FillPixels(canvas, x1, y2 - 1, x2, y2, outline);
    FillPixels(canvas, x1, y1, x1 + 1, y2, outline);
    FillPixels(canvas, x2 - 1, y1, x2, y2, outline);
}
