// gl11_matrix.cpp: the model-view and projection stacks of our OpenGL 1.1
// layer, in single precision with Mesa's order of operations: a product
// sums its four terms from left to right, a rotation takes the sine and
// cosine in single precision of the angle converted in double, and
// gluPerspective builds its matrix in double and multiplies it in as floats.
// Main thread (the context's). A pop of the last matrix or a push beyond 32
// is ignored, as OpenGL ignores it (with an error).
#include <cmath>

#include "gles/gl11_internal.h"

// Keeps two stacks of column-major 4x4 matrices and two results derived from their tops:
// projection times model-view, and the normal matrix. The matrix calls work on the last element of
// the stack the mode selects, multiplying the new matrix in on the right, and then clear the
// validity flags, so that the derived matrices are rebuilt when next asked for. gl11_matrix_reset
// has to run first: both vectors start empty, and back() on an empty vector is undefined. After it
// the pop leaves at least one matrix on each stack.
std::vector<Gl11Matrix> gl11_modelview, gl11_projection;
GLenum gl11_matrix_mode_now = GL_MODELVIEW;

namespace {

const Gl11Matrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
constexpr size_t max_depth = 32;

// Each cache holds a usable result only while its flag below is true; code that writes to a
// stack's top must clear the flags through changed().
Gl11Matrix mvp_cache;
float normal_cache[9];
bool mvp_valid = false, normal_valid = false;

std::vector<Gl11Matrix>& stack() { return gl11_matrix_mode_now == GL_PROJECTION ? gl11_projection : gl11_modelview; }

// Call this while the mode still names the stack that was altered. Both stacks enter the product,
// but only the model-view enters the normal matrix, which therefore survives a projection change.
void changed()
{
    mvp_valid = false;
    if (gl11_matrix_mode_now != GL_PROJECTION) normal_valid = false;
}

// p = a * b.
Gl11Matrix multiply(const Gl11Matrix& a, const Gl11Matrix& b)
{
    Gl11Matrix p;
    for (int i = 0; i < 4; ++i) {
        // Row i of a, spread over its four columns. For i = 1 and j = 3 the sum below is p.m[13] =
        // a.m[1] * b.m[12] + a.m[5] * b.m[13] + a.m[9] * b.m[14] + a.m[13] * b.m[15].
        const float ai0 = a.m[i], ai1 = a.m[4 + i], ai2 = a.m[8 + i], ai3 = a.m[12 + i];
        for (int j = 0; j < 4; ++j)
            p.m[j * 4 + i] = ai0 * b.m[j * 4] + ai1 * b.m[j * 4 + 1] + ai2 * b.m[j * 4 + 2] + ai3 * b.m[j * 4 + 3];
    }
    return p;
}

void multiply_top(const Gl11Matrix& b)
{
    Gl11Matrix& top = stack().back();
    // multiply builds its result in a local, so top can be both operand and destination. With b on
    // the right, the newest transform is the first to act on a vertex.
    top = multiply(top, b);
    changed();
}

}  // namespace

void gl11_matrix_reset()
{
    gl11_modelview.assign(1, identity);
    gl11_projection.assign(1, identity);
    gl11_matrix_mode_now = GL_MODELVIEW;
    mvp_valid = normal_valid = false;
}

const Gl11Matrix& gl11_top_modelview() { return gl11_modelview.back(); }

// The reference is to the shared cache, whose contents change at the first call after a matrix has
// changed; copy it to keep a value.
const Gl11Matrix& gl11_modelview_projection()
{
    if (!mvp_valid) {
        mvp_cache = multiply(gl11_projection.back(), gl11_modelview.back());
        mvp_valid = true;
    }
    return mvp_cache;
}

const float* gl11_normal_matrix()
{
    if (normal_valid) return normal_cache;
    const float* m = gl11_modelview.back().m;
    // Upper 3x3, a(row, column) = m[column * 4 + row].
    const float a00 = m[0], a01 = m[4], a02 = m[8];
    const float a10 = m[1], a11 = m[5], a12 = m[9];
    const float a20 = m[2], a21 = m[6], a22 = m[10];
    // Cofactors: the inverse transpose is the cofactor matrix over the determinant.
    const float c00 = a11 * a22 - a12 * a21, c01 = a12 * a20 - a10 * a22, c02 = a10 * a21 - a11 * a20;
    const float c10 = a02 * a21 - a01 * a22, c11 = a00 * a22 - a02 * a20, c12 = a01 * a20 - a00 * a21;
    const float c20 = a01 * a12 - a02 * a11, c21 = a02 * a10 - a00 * a12, c22 = a00 * a11 - a01 * a10;
    const float det = a00 * c00 + a01 * c01 + a02 * c02;
    // A singular matrix, such as one scaled by (1, 1, 0), has no inverse; the factor 0 then gives
    // an all-zero normal matrix instead of infinities.
    const float inv = det != 0.0f ? 1.0f / det : 0.0f;
    // Stored row by row, unlike Gl11Matrix. For a scale by (2, 1, 1), c00 = 1, c11 = 2 and det =
    // 2, so the diagonal becomes 0.5, 1, 1.
    const float rows[9] = {c00 * inv, c01 * inv, c02 * inv, c10 * inv, c11 * inv,
                           c12 * inv, c20 * inv, c21 * inv, c22 * inv};
    for (int i = 0; i < 9; ++i) normal_cache[i] = rows[i];
    normal_valid = true;
    return normal_cache;
}

extern "C" {

void gl11_matrix_mode(unsigned int mode)
{
    if (mode == GL_MODELVIEW || mode == GL_PROJECTION) gl11_matrix_mode_now = mode;
}

void gl11_load_identity()
{
    stack().back() = identity;
    changed();
}

void gl11_load_matrixf(const float* m)
{
    Gl11Matrix& top = stack().back();
    for (int i = 0; i < 16; ++i) top.m[i] = m[i];
    changed();
}

void gl11_push_matrix()
{
    std::vector<Gl11Matrix>& s = stack();
    // The copy equals the old top, so the derived matrices stay valid and changed() is not needed.
    if (s.size() < max_depth) s.push_back(s.back());
}

void gl11_pop_matrix()
{
    std::vector<Gl11Matrix>& s = stack();
    if (s.size() > 1) {
        s.pop_back();
        changed();
    }
}

void gl11_translatef(float x, float y, float z)
{
    float* m = stack().back().m;
    // The top times a translation, done in place: only the last column differs. After a scale by
    // 2, a move by x = 3 adds 2 * 3 = 6 to m[12].
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
    changed();
}

void gl11_scalef(float x, float y, float z)
{
    float* m = stack().back().m;
    for (int i = 0; i < 4; ++i) {
        // Multiplying by a diagonal matrix on the right scales whole columns; the last column, the
        // translation, stays.
        m[i] *= x;
        m[4 + i] *= y;
        m[8 + i] *= z;
    }
    changed();
}

void gl11_rotatef(float angle, float x, float y, float z)
{
    const float radians = static_cast<float>(angle * M_PI / 180.0);
    float s = std::sin(radians), c = std::cos(radians);
    Gl11Matrix r = identity;
    float* m = r.m;
    // On a coordinate axis only the component's sign matters, so nothing is normalised and the
    // zeros and ones stay exact. For 90 degrees about (0, 0, -2), s becomes -1, giving m[1] = -1
    // and m[4] = 1.
    if (x == 0.0f && y == 0.0f) {
        if (z == 0.0f) return;
        if (z < 0.0f) s = -s;
        m[0] = c;
        m[5] = c;
        m[1] = s;
        m[4] = -s;
    } else if (x == 0.0f && z == 0.0f) {
        if (y < 0.0f) s = -s;
        m[0] = c;
        m[10] = c;
        m[8] = s;
        m[2] = -s;
    } else if (y == 0.0f && z == 0.0f) {
        if (x < 0.0f) s = -s;
        m[5] = c;
        m[10] = c;
        m[6] = s;
        m[9] = -s;
    } else {
        const float length = std::sqrt(x * x + y * y + z * z);
        // An axis too short to normalise leaves the stack as it was, as the zero axis does above.
        if (length <= 1.0e-4f) return;
        x /= length;
        y /= length;
        z /= length;
        const float xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s, one_c = 1.0f - c;
        // m[column * 4 + row]
        m[0] = (one_c * xx) + c;
        m[4] = (one_c * xy) - zs;
        m[8] = (one_c * zx) + ys;
        m[1] = (one_c * xy) + zs;
        m[5] = (one_c * yy) + c;
        m[9] = (one_c * yz) - xs;
        m[2] = (one_c * zx) - ys;
        m[6] = (one_c * yz) + xs;
        m[10] = (one_c * zz) + c;
    }
    multiply_top(r);
}

void gl11_mult_matrixf(const float* m)
{
    Gl11Matrix b;
    for (int i = 0; i < 16; ++i) b.m[i] = m[i];
    multiply_top(b);
}

void gl11_mult_matrixd(const double* m)
{
    Gl11Matrix b;
    for (int i = 0; i < 16; ++i) b.m[i] = static_cast<float>(m[i]);
    multiply_top(b);
}

void glu11_perspective(double fovy, double aspect, double z_near, double z_far)
{
    const double radians = fovy / 2 * M_PI / 180;
    const double depth = z_far - z_near;
    const double sine = std::sin(radians);
    // Each of these would end in a division by zero below; the current matrix is then left alone.
    if (depth == 0 || sine == 0 || aspect == 0) return;
    const double cotangent = std::cos(radians) / sine;
    double m[16] = {0};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    // With fovy 90, aspect 2, z_near 1 and z_far 3: m[0] = 0.5, m[5] = 1, m[10] = -2, m[14] = -3.
    // A point at z = -1 gets depth (2 - 3) / 1 = -1 and one at z = -3 gets (6 - 3) / 3 = 1, the
    // two ends of the clip range.
    m[10] = -(z_far + z_near) / depth;
    m[11] = -1;
    m[14] = -2 * z_near * z_far / depth;
    gl11_mult_matrixd(m);
}

}  // extern "C"
