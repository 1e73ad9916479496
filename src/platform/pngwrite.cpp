#include "platform/pngwrite.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/fdio.h"
#include "platform/outputfile.h"

namespace platform {
namespace {

// libpng hands its output over in pieces as small as one palette entry (a PNG of 256
// colours would take some 270 writes); pieces up to `small` bytes are gathered and go out
// together, before the next large piece and at the end.
struct sink {
    static constexpr size_t small = 64;
    int fd;
    int error;          // errno of the first failed write, 0 while all went well
    char message[200];  // libpng's own complaint, if it had one
    unsigned char gathered[1024];
    size_t ngathered;
};

void writegathered(sink* s) {
    if (s->error == 0 && s->ngathered > 0 && !writeall(s->fd, s->gathered, s->ngathered))
        s->error = errno;
    s->ngathered = 0;
}

void writedata(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<sink*>(png_get_io_ptr(png));
    if (length <= sink::small && s->ngathered + length <= sizeof s->gathered) {
        std::memcpy(s->gathered + s->ngathered, data, length);
        s->ngathered += length;
        return;
    }
    writegathered(s);
    if (length <= sink::small) {
        std::memcpy(s->gathered, data, length);
        s->ngathered = length;
    } else if (s->error == 0 && !writeall(s->fd, data, length)) {
        s->error = errno;
    }
    if (s->error != 0) png_error(png, "write failed");
}

void flushdata(png_structp png) { writegathered(static_cast<sink*>(png_get_io_ptr(png))); }

[[noreturn]] void onerror(png_structp png, png_const_charp message) {
    auto* s = static_cast<sink*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    png_longjmp(png, 1);
}

void onwarning(png_structp, png_const_charp) {}

int bitdepth(int16_t colours) {
    if (colours <= 2) return 1;
    if (colours <= 4) return 2;
    if (colours <= 16) return 4;
    return 8;
}

// Where the rows come from: the picture that fb makes, a row at a time into `row`
// (pic->width bytes), so that a large picture of blocks never needs more than one of its
// rows in memory.
struct rowsource {
    const framebuffer* fb;
    const picture* pic;
    uint8_t* row;
};

// Encodes the picture into s->fd. Only plain data lives in this frame, since libpng
// leaves it by longjmp on an error. Returns false on failure.
bool encode(sink* s, const rowsource* rows, const modeinfo* mode, const png_color* palette) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, s, onerror, onwarning);
    if (png == nullptr) {
        std::snprintf(s->message, sizeof s->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(s->message, sizeof s->message, "out of memory");
        return false;
    }
    // libpng reports an error only by longjmp back to here (its C frames cannot be left by
    // an exception), which is why this frame holds nothing that needs destroying.
    if (setjmp(png_jmpbuf(png)) != 0) {  // NOLINT(cert-err52-cpp)
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, s, writedata, flushdata);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows->pic->width),
                 static_cast<png_uint_32>(rows->pic->height), bitdepth(mode->colours),
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette, mode->colours);
    // The 256-colour cards compress by a third more with every row predicted by Paeth,
    // at the same speed (libpng's adaptive choice saves a few per cent more but takes half
    // as long again); at 1, 2 and 4 bits a pixel no filter is smallest.
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   bitdepth(mode->colours) == 8 ? PNG_FILTER_PAETH : PNG_FILTER_NONE);
    // Pixels per unit: a pixel xasp wide and yasp high has yasp of them per unit across
    // for every xasp down.
    png_set_pHYs(png, info, static_cast<png_uint_32>(mode->yasp),
                 static_cast<png_uint_32>(mode->xasp), PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    png_set_packing(png);  // one colour number per byte in, packed to the bit depth out
    for (int32_t y = 0; y < rows->pic->height; ++y)
        png_write_row(png, picturerow(*rows->pic, *rows->fb, y, rows->row));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    writegathered(s);
    return s->error == 0;
}

std::string reasonof(const sink& s) {
    if (s.error != 0) return std::strerror(s.error);
    return s.message[0] != '\0' ? s.message : "cannot encode the picture";
}

}  // namespace

bool writepng(const std::string& path, const framebuffer& fb, const picture& pic,
              const modeinfo& mode, std::string& reason) {
    std::vector<png_color> palette(static_cast<size_t>(mode.colours));
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint32_t c = mode.palette[i];
        palette[i] = png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                               static_cast<png_byte>(c)};
    }
    std::vector<uint8_t> row(static_cast<size_t>(pic.width));
    const rowsource rows{&fb, &pic, row.data()};

    outputfile out;
    if (!out.open(path, reason)) return false;
    sink s{};
    s.fd = out.fd();
    if (!encode(&s, &rows, &mode, palette.data())) {
        reason = reasonof(s);
        return false;
    }
    return out.commit(reason);
}

}  // namespace platform
