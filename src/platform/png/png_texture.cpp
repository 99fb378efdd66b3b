// png_texture.cpp: the PNG loader over libpng (see png_texture.h for what a
// texture holds).
//
// Main thread, with a current OpenGL context. Every failure ends in 0 without
// a word: libpng's error and warning handlers print nothing, its errors come
// back through longjmp into decode_png, which keeps nothing with a destructor
// alive and frees its own buffers. Headers are checked before any image
// buffer is allocated: a side above GL_MAX_TEXTURE_SIZE (after rounding up to
// a power of two), or more pixel data than the file could hold compressed
// (deflate packs at most 1032 bytes into one), is refused.
#include "platform/png/png_texture.h"

#include <png.h>
#include <sys/stat.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The colour png_stencil makes transparent; written by png_set_stencil_colour
// only (main thread).
static unsigned char stencil_red = 0;
static unsigned char stencil_green = 0;
static unsigned char stencil_blue = 0;

void png_set_stencil_colour(unsigned char red, unsigned char green, unsigned char blue)
{
    stencil_red = red;
    stencil_green = green;
    stencil_blue = blue;
}

// One decode, as plain data in the caller's frame, so that its fields keep
// their values across a longjmp out of libpng.
struct PngJob {
    FILE* file;
    double file_size;
    png_uint_32 max_side;
    png_bytep samples;  // malloc'ed, height rows of width * channels bytes
    png_bytepp rows;    // malloc'ed row pointers into samples
    png_uint_32 width, height;
    int channels;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA, 8 bits each
    bool has_gamma;
    double file_gamma;
};

[[noreturn]] static void silent_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

static void silent_warning(png_structp, png_const_charp) {}

static png_uint_32 next_power_of_two(png_uint_32 side)
{
    png_uint_32 power = 1;
    while (power < side) power *= 2;
    return power;
}

// Reads the whole file into job->samples; false (with nothing allocated) on
// any error. Palette and low-depth grey are expanded to 8 bits, 16-bit samples
// keep their high byte; alpha, if any, is still there.
static bool decode_png(PngJob* job)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, silent_error, silent_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(job->rows);
        std::free(job->samples);
        job->rows = nullptr;
        job->samples = nullptr;
        return false;
    }
    png_init_io(png, job->file);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || width > job->max_side || height > job->max_side ||
        next_power_of_two(width) > job->max_side || next_power_of_two(height) > job->max_side) {
        png_error(png, "too large");
    }
    // The least the file's compressed stream must inflate to: the bare pixels.
    double stored_bits = static_cast<double>(bit_depth) * png_get_channels(png, info);
    double least_data = static_cast<double>(width) * height * stored_bits / 8.0;
    if (least_data > 1032.0 * job->file_size + 65536.0) png_error(png, "more data than the file holds");

    if (png_get_gAMA(png, info, &job->file_gamma) && job->file_gamma > 0) job->has_gamma = true;

    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (bit_depth == 16) png_set_strip_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    int channels = png_get_channels(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    if (png_get_bit_depth(png, info) != 8 || channels < 1 || channels > 4 ||
        row_bytes != static_cast<size_t>(width) * static_cast<size_t>(channels)) {
        png_error(png, "unexpected layout");
    }
    job->samples = static_cast<png_bytep>(std::malloc(row_bytes * height));
    job->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!job->samples || !job->rows) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) job->rows[y] = job->samples + row_bytes * y;
    png_read_image(png, job->rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);

    std::free(job->rows);
    job->rows = nullptr;
    job->width = width;
    job->height = height;
    job->channels = channels;
    return true;
}

// Bilinear scaling of an RGB image to new_width x new_height: texel centres
// are mapped onto the source (x' + 0.5) * width / new_width - 0.5, clamped to
// the edge, and each channel rounded to nearest. Same-sized axes are copied.
// Where texel `to` of `to_size` falls in a source of `from_size` texels: the
// two neighbours and the weight of the second.
struct SourceSpan {
    int first, second;
    double weight;
};

static SourceSpan source_span(int to, int from_size, int to_size)
{
    double at = (to + 0.5) * from_size / to_size - 0.5;
    if (at < 0) at = 0;
    if (at > from_size - 1) at = from_size - 1;
    const int first = static_cast<int>(at);
    return {first, first + 1 < from_size ? first + 1 : first, at - first};
}

static std::vector<unsigned char> scale_rgb(const std::vector<unsigned char>& rgb, int width, int height, int new_width,
                                            int new_height)
{
    std::vector<unsigned char> out(static_cast<size_t>(new_width) * new_height * 3);
    for (int y = 0; y < new_height; ++y) {
        const SourceSpan row = source_span(y, height, new_height);
        const int y0 = row.first, y1 = row.second;
        const double fy = row.weight;
        for (int x = 0; x < new_width; ++x) {
            const SourceSpan column = source_span(x, width, new_width);
            const int x0 = column.first, x1 = column.second;
            const double fx = column.weight;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) {
                    return static_cast<double>(rgb[(static_cast<size_t>(py) * width + px) * 3 + c]);
                };
                double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
                double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
                double value = top * (1 - fy) + bottom * fy;
                out[(static_cast<size_t>(y) * new_width + x) * 3 + c] =
                    static_cast<unsigned char>(std::floor(value + 0.5));
            }
        }
    }
    return out;
}

// VIEWING_GAMMA as a positive finite number, or 0 when unset or not one.
static double viewing_gamma()
{
    const char* text = std::getenv("VIEWING_GAMMA");
    if (!text || !*text) return 0;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (*end != '\0' || !std::isfinite(value) || value <= 0) return 0;
    return value;
}

// Opens and decodes the file into job (job->samples malloc'ed, the caller
// frees them); false, with nothing left open or allocated, for a file that
// cannot be opened, is not a regular file or not a PNG, or fails to decode
// (a side above max_size included).
static bool read_png_file(const char* path, GLint max_size, PngJob* job)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    struct stat status {};
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return false;
    }
    job->file = file;
    job->file_size = static_cast<double>(status.st_size);
    job->max_side = static_cast<png_uint_32>(max_size);
    unsigned char signature[8] = {};
    bool is_png = std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0 &&
        std::fseek(file, 0, SEEK_SET) == 0;
    bool decoded = is_png && decode_png(job);
    std::fclose(file);
    job->file = nullptr;
    return decoded;
}

// The decoded samples as RGB, the file's alpha dropped, grey copied into all
// three; frees job->samples.
static std::vector<unsigned char> rgb_of(PngJob* job)
{
    const size_t count = static_cast<size_t>(job->width) * job->height;
    std::vector<unsigned char> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = job->samples + i * static_cast<size_t>(job->channels);
        bool grey = job->channels < 3;
        rgb[i * 3 + 0] = p[0];
        rgb[i * 3 + 1] = grey ? p[0] : p[1];
        rgb[i * 3 + 2] = grey ? p[0] : p[2];
    }
    std::free(job->samples);
    job->samples = nullptr;
    return rgb;
}

// The gamma correction's table of output values: VIEWING_GAMMA against the
// file's own gamma, the identity where either is missing.
static void gamma_curve(const PngJob& job, unsigned char curve[256])
{
    double gamma = viewing_gamma();
    for (int v = 0; v < 256; ++v) {
        double exponent = job.has_gamma && gamma > 0 ? 1.0 / (gamma * job.file_gamma) : 1.0;
        curve[v] = static_cast<unsigned char>(std::floor(255.0 * std::pow(v / 255.0, exponent) + 0.5));
    }
}

// The texels of a width x height RGB picture: colour through the curve, alpha
// by the alpha mode from the uncorrected colour (none for png_solid), rows
// padded to OpenGL's default unpack alignment of 4.
static std::vector<unsigned char> texels_of(const std::vector<unsigned char>& rgb, int width, int height,
                                            int alpha_mode, const unsigned char curve[256])
{
    const int components = alpha_mode == png_solid ? 3 : 4;
    const size_t texels = static_cast<size_t>(width) * height;
    const size_t stride = (static_cast<size_t>(width) * components + 3) / 4 * 4;
    std::vector<unsigned char> image(stride * height);
    for (size_t i = 0; i < texels; ++i) {
        const unsigned char* from = &rgb[i * 3];
        unsigned char* to = &image[(i / width) * stride + (i % width) * components];
        to[0] = curve[from[0]];
        to[1] = curve[from[1]];
        to[2] = curve[from[2]];
        if (alpha_mode == png_stencil) {
            bool clear = from[0] == stencil_red && from[1] == stencil_green && from[2] == stencil_blue;
            to[3] = clear ? 0 : 255;
        } else if (alpha_mode == png_blend3) {
            to[3] = static_cast<unsigned char>((from[0] + from[1] + from[2]) / 3);
        }
    }
    return image;
}

// A new texture name bound with the image as its level 0 (RGB or RGBA by
// `components`); 0, with the name deleted and the previous binding back,
// when OpenGL did not take the image.
static GLuint upload_texture(const std::vector<unsigned char>& image, int width, int height, int components, GLint wrap,
                             GLint min_filter, GLint mag_filter)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag_filter);
    GLenum format = components == 3 ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                 image.data());
    GLint uploaded_width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &uploaded_width);
    if (uploaded_width != width) {
        glDeleteTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        return 0;
    }
    return name;
}

GLuint png_load_texture(const char* path, int alpha_mode, GLint wrap, GLint min_filter, GLint mag_filter)
{
    if (alpha_mode != png_solid && alpha_mode != png_stencil && alpha_mode != png_blend3) return 0;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (max_size <= 0) return 0;
    PngJob job{};
    if (!read_png_file(path, max_size, &job)) return 0;

    const int width = static_cast<int>(job.width), height = static_cast<int>(job.height);
    std::vector<unsigned char> rgb = rgb_of(&job);
    const int tex_width = static_cast<int>(next_power_of_two(job.width));
    const int tex_height = static_cast<int>(next_power_of_two(job.height));
    if (tex_width != width || tex_height != height) rgb = scale_rgb(rgb, width, height, tex_width, tex_height);

    unsigned char curve[256];
    gamma_curve(job, curve);
    const std::vector<unsigned char> image = texels_of(rgb, tex_width, tex_height, alpha_mode, curve);
    return upload_texture(image, tex_width, tex_height, alpha_mode == png_solid ? 3 : 4, wrap, min_filter, mag_filter);
}
