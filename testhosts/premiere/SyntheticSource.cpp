/*
 * Turns the shared test pattern into the bytes of one host pixel format: BGRA, BGRX, linear BGRA,
 * YUY2, VUYA or three-plane 4:2:0. The constructor fixes the layout (planes, padded row bytes,
 * pixel size and row order) and allocates one zeroed buffer. Draw then paints rectangles of the
 * PatternGeometry into it. Each pixel passes through Rendered when there is alpha, and through a
 * small cache of Y'CbCr conversions for the YUV formats. The first Draw fills the whole picture
 * and later ones only the band, so outside the band the buffer keeps what earlier draws left.
 */
#include "testhosts/premiere/SyntheticSource.h"

#include "hostapi/premiere/PixelFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace tvx::pprohost {

using namespace ppro;

namespace {

struct Yuv {
    std::uint8_t y, u, v;
};

// Studio-range Y'CbCr of an sRGB colour, by the matrix the format names.
Yuv ToYuv(Rgba8 c, bool bt709) {
    // In BT.709, pure red gives Y 0.2126, Cb -0.1146 and Cr 0.5, which become the bytes 63, 102
    // and 240; white gives 235, 128 and 128 under either matrix.
    const double kr = bt709 ? 0.2126 : 0.299;
    const double kb = bt709 ? 0.0722 : 0.114;
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double y = kr * r + (1.0 - kr - kb) * g + kb * b;
    const double cb = (b - y) / (2.0 * (1.0 - kb));
    const double cr = (r - y) / (2.0 * (1.0 - kr));
    // Rounded and clamped to 0..255, so scaled results outside that range still fit a byte.
    auto clamp8 = [](double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); };
    return {clamp8(16.0 + 219.0 * y), clamp8(128.0 + 224.0 * cb), clamp8(128.0 + 224.0 * cr)};
}

// The picture has a handful of colours: each is converted once per drawing.
class YuvCache {
public:
    explicit YuvCache(bool bt709) : bt709_(bt709) {}
    Yuv operator()(Rgba8 c) {
        // The key leaves out alpha, which the conversion does not use, so colours that differ only
        // in alpha share an entry.
        const std::uint32_t key =
            std::uint32_t(c.r) | (std::uint32_t(c.g) << 8) | (std::uint32_t(c.b) << 16);
        for (int i = 0; i < count_; ++i) {
            if (keys_[i] == key) {
                return values_[i];
            }
        }
        const Yuv v = ToYuv(c, bt709_);
        // Past 16 distinct colours, new ones are converted on every call instead of stored; the
        // results stay the same.
        if (count_ < kSize) {
            keys_[count_] = key;
            values_[count_++] = v;
        }
        return v;
    }

private:
    static constexpr int kSize = 16;
    bool bt709_;
    int count_ = 0;
    std::uint32_t keys_[kSize] = {};
    Yuv values_[kSize] = {};
};

bool IsBt709(uint32 format) {
    return format == kPixelFormatYUY2_709 || format == kPixelFormatVUYA_709;
}

} // namespace

bool SyntheticFrame::Supported(uint32 f) {
    return f == kPixelFormatBGRA || f == kPixelFormatBGRX || f == kPixelFormatYUY2_601 ||
           f == kPixelFormatYUY2_709 || f == kPixelFormatVUYA_601 || f == kPixelFormatVUYA_709 ||
           f == kPixelFormatBGRA_Linear || f == kPixelFormatYUV420Planar;
}

SyntheticFrame::SyntheticFrame(uint32 pixelFormat, int width, int height, bool alpha,
                               int rowPadding, bool detail)
    : format_(pixelFormat), geometry_(width, height, detail), alpha_(alpha) {
    // A negative padding counts as none.
    const int padding = std::max(0, rowPadding);
    if (format_ == kPixelFormatYUV420Planar) {
        // The chroma planes are half size rounded up, so a 5x3 picture has 3x2 chroma samples.
        const int chromaWidth = (width + 1) / 2;
        const int chromaHeight = (height + 1) / 2;
        rowBytes_[0] = width + padding;
        rowBytes_[1] = rowBytes_[2] = chromaWidth + padding;
        const std::size_t ySize = std::size_t(rowBytes_[0]) * height;
        const std::size_t cSize = std::size_t(rowBytes_[1]) * chromaHeight;
        // Y, then U, then V in one zeroed buffer; the plane pointers point into storage_, so it
        // must not be reallocated afterwards.
        storage_.assign(ySize + 2 * cSize, 0);
        plane_[0] = storage_.data();
        plane_[1] = plane_[0] + ySize;
        plane_[2] = plane_[1] + cSize;
        return;
    }
    // YUY2 takes 2 bytes a pixel; BGRA, BGRX, linear BGRA and VUYA take 4.
    bytesPerPixel_ = (format_ == kPixelFormatYUY2_601 || format_ == kPixelFormatYUY2_709) ? 2 : 4;
    // BGRA and BGRX store the bottom picture row first, and DrawRect flips rows for them.
    bottomUp_ = format_ == kPixelFormatBGRA || format_ == kPixelFormatBGRX;
    // A YUY2 row holds whole pixel pairs, so a width of 5 needs 2 * 6 = 12 bytes.
    const int packedRow = bytesPerPixel_ == 2 ? 2 * (width + (width & 1)) : bytesPerPixel_ * width;
    rowBytes_[0] = packedRow + padding;
    storage_.assign(std::size_t(rowBytes_[0]) * height, 0);
    plane_[0] = storage_.data();
}

Rgba8 SyntheticFrame::Rendered(Rgba8 c, bool premultiplied, Rgba8 matte, bool invert) {
    if (premultiplied) {
        auto over = [&](std::uint8_t colour, std::uint8_t behind) {
            // Composites the colour over the matte by alpha, rounded: red 200 at alpha 128 on a
            // black matte gives (25600 + 127) / 255 = 100.
            return std::uint8_t((colour * c.a + behind * (255 - c.a) + 127) / 255);
        };
        c = {over(c.r, matte.r), over(c.g, matte.g), over(c.b, matte.b), c.a};
    }
    if (invert) {
        // Inversion comes after the blend, so the matte blend uses the original alpha.
        c.a = std::uint8_t(255 - c.a);
    }
    return c;
}

void SyntheticFrame::Draw(std::uint32_t frame) {
    // The buffer starts zeroed, so the first call must paint everything; later calls repaint only
    // the band and leave the rest from earlier draws.
    if (!drawn_) {
        DrawRect({0, 0, geometry_.width, geometry_.height}, frame);
        drawn_ = true;
        return;
    }
    DrawRect(geometry_.band, frame);
}

void SyntheticFrame::DrawRect(const Rect& area, std::uint32_t frame) {
    const int w = geometry_.width;
    const int h = geometry_.height;
    // The area is cut at the right and bottom edges only; its left and top are used as given.
    const int x0 = area.x, x1 = std::min(w, area.x + area.width);
    const int y0 = area.y, y1 = std::min(h, area.y + area.height);
    auto at = [&](int x, int y) {
        // A coordinate past the edge repeats the last column or row. This fills the odd pixel of a
        // YUY2 pair and the 2x2 chroma blocks of an odd-sized picture.
        const Rgba8 c = geometry_.PixelAt(std::min(x, w - 1), std::min(y, h - 1), frame, alpha_);
        return alpha_ ? Rendered(c, premultiplied_, matte_, invert_) : c;
    };
    YuvCache yuv(IsBt709(format_));
    auto* base = reinterpret_cast<std::uint8_t*>(plane_[0]);

    if (format_ == kPixelFormatYUV420Planar) {
        auto* u = reinterpret_cast<std::uint8_t*>(plane_[1]);
        auto* v = reinterpret_cast<std::uint8_t*>(plane_[2]);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                base[std::size_t(y) * rowBytes_[0] + x] = yuv(at(x, y)).y;
            }
        }
        // Each chroma sample is the rounded average of its 2x2 block: U values 100, 101, 101 and
        // 102 give (404 + 2) / 4 = 101.
        for (int y = y0 / 2; y < (y1 + 1) / 2; ++y) {
            for (int x = x0 / 2; x < (x1 + 1) / 2; ++x) {
                int su = 0, sv = 0;
                for (int k = 0; k < 4; ++k) {
                    const Yuv c = yuv(at(2 * x + (k & 1), 2 * y + (k >> 1)));
                    su += c.u;
                    sv += c.v;
                }
                u[std::size_t(y) * rowBytes_[1] + x] = std::uint8_t((su + 2) / 4);
                v[std::size_t(y) * rowBytes_[2] + x] = std::uint8_t((sv + 2) / 4);
            }
        }
        return;
    }
    // The bytes a row of the area covers: whole Y0 U Y1 V pairs in the 4:2:2 layout.
    const int xStart = bytesPerPixel_ == 2 ? (x0 & ~1) : x0;
    // With x0 3 and x1 8, the pairs run from pixel 2 to 8, which is bytes 4 through 15 of the row,
    // so the copies below cover every pair the drawing touches.
    const int xEnd = bytesPerPixel_ == 2 ? xStart + ((x1 - xStart + 1) & ~1) : x1;
    const std::size_t rowOffset = std::size_t(bytesPerPixel_) * std::size_t(xStart);
    const std::size_t rowLength =
        std::size_t(bytesPerPixel_) * std::size_t(std::max(0, xEnd - xStart));
    // Rows are keyed by the geometry's row class: the first row of each class is computed, and
    // each later row of that class copies its bytes within the area. The map lasts one call only.
    std::map<int, const std::uint8_t*> drawnRows;
    for (int y = y0; y < y1; ++y) {
        // Bottom-up formats store picture row y at memory row h - 1 - y.
        const int memoryRow = bottomUp_ ? h - 1 - y : y;
        std::uint8_t* row = base + std::size_t(memoryRow) * rowBytes_[0];
        const auto [same, first] = drawnRows.try_emplace(geometry_.RowClass(y), row);
        if (!first) {
            std::memcpy(row + rowOffset, same->second + rowOffset, rowLength);
            continue;
        }
        if (bytesPerPixel_ == 2) { // Y0 U Y1 V
            // Starts on the even pixel of the pair and writes both pixels, with U and V averaged
            // over the two and rounded up at .5.
            for (int x = x0 & ~1; x < x1; x += 2) {
                const Yuv a = yuv(at(x, y));
                const Yuv b = yuv(at(x + 1, y));
                std::uint8_t* p = row + 2 * x;
                p[0] = a.y;
                p[1] = std::uint8_t((a.u + b.u + 1) / 2);
                p[2] = b.y;
                p[3] = std::uint8_t((a.v + b.v + 1) / 2);
            }
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const Rgba8 c = at(x, y);
            std::uint8_t* p = row + 4 * x;
            if (format_ == kPixelFormatVUYA_601 || format_ == kPixelFormatVUYA_709) {
                const Yuv v = yuv(c);
                p[0] = v.v;
                p[1] = v.u;
                p[2] = v.y;
                p[3] = c.a;
            } else {
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
                // BGRX always stores opaque alpha; linear BGRA uses the same byte order as BGRA.
                p[3] = format_ == kPixelFormatBGRX ? 255 : c.a;
            }
        }
    }
}

} // namespace tvx::pprohost
