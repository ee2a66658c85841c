// Pictures of frames: replays the drawing calls of a pass onto the same in-memory picture
// the window shows, and writes it as a PNG (zlib for the deflate stream and the checksums).
#include "sdl/sdl_draw_shot.h"

#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "sdl/sdl_draw.h"

namespace {

// Appends the most significant byte first, the order PNG uses for its integers: 640 (0x280) goes
// out as 00 00 02 80.
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// Appends one PNG chunk: data length, four-letter type, data, then checksum. With a size of 0, as
// for IEND, `data` may be null and the length field is 0.
void chunk(std::vector<unsigned char>& out, const char type[4], const unsigned char* data, std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    // The checksum covers the type and the data but not the length, so `start` is taken after the
    // length is written and the span is size + 4.
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
    put32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool write_png(const SDL_Surface* picture, const std::string& path, std::string& error) {
    // The pixel loop reads each pixel as a 32-bit 0x00RRGGBB value, so a surface in another format
    // is refused.
    if (picture == nullptr || picture->format->format != SDL_PIXELFORMAT_RGB888) {
        error = "no picture to write";
        return false;
    }
    const int w = picture->w, h = picture->h;
    // Each row: filter type 0, then red, green, blue per pixel.
    std::vector<unsigned char> raw;
    // For a 640 x 480 picture this is 480 * (1 + 1920) = 922080 bytes.
    raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * static_cast<std::size_t>(w)));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        // The pitch counts bytes and may exceed w * 4, so the row offset is added before the cast
        // to Uint32.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
        for (int x = 0; x < w; ++x) {
            raw.push_back(static_cast<unsigned char>(row[x] >> 16));
            raw.push_back(static_cast<unsigned char>(row[x] >> 8));
            raw.push_back(static_cast<unsigned char>(row[x]));
        }
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packed_size);
    // On entry packed_size is the buffer's capacity, on success the compressed length; `packed`
    // itself keeps its worst-case size, so IDAT must take packed_size.
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        error = "cannot compress the picture";
        return false;
    }
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    put32(header, static_cast<std::uint32_t>(w));
    put32(header, static_cast<std::uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter choice, not interlaced
    chunk(png, "IHDR", header.data(), header.size());
    chunk(png, "IDAT", packed.data(), packed_size);
    chunk(png, "IEND", nullptr, 0);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Kept because fclose may overwrite errno before the message is built.
    const int write_errno = errno;
    // fclose comes first in the test so that the file is closed even after a short write; its own
    // failure counts too, since buffered bytes may only reach the disk there.
    if (std::fclose(f) != 0 || !written) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : write_errno);
        return false;
    }
    return true;
}

void paint_frame(Canvas& canvas, const std::vector<DrawCall>& calls) {
    // The canvas outlives a frame, so the last picture is wiped first; calls then paint in list
    // order, later ones over earlier ones.
    canvas.clear();
    for (const DrawCall& c : calls) {
        const Color color = make_color(c.r, c.g, c.b);
        if (c.kind == DrawCall::Box) {
            canvas.fill_box(c.x1, c.y1, c.x2, c.y2, color);
        } else {
            canvas.draw_text(c.x1, c.y1, c.text.c_str(), color, c.size);
        }
    }
}

bool write_frame_png(const std::vector<DrawCall>& calls, const std::string& path, std::string& error) {
    // One picture for every shot of a run: the font and the rendered texts carry over.
    static Canvas canvas;
    // A failed open leaves the canvas closed, so the next shot tries again.
    if (!canvas.is_open() && !canvas.open(error)) return false;
    paint_frame(canvas, calls);
    return write_png(canvas.picture(), path, error);
}
