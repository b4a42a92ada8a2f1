// Glyph outlines: flattened to polylines, tessellated with the GLU
// tessellator, and compiled into OpenGL display lists.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "platform/debug.h"
#include "platform/fonts.h"
#include "platform/fonts_face.h"

namespace plat {

namespace {

using Contour = std::vector<double>;  // x, y pairs in font units

// A curve is cut into enough equal steps that no step strays further than
// the tolerance from it; a cap keeps absurd control points from exploding.
constexpr int kMaxCurveSteps = 64;

// Receives an outline from FT_Outline_Decompose, which passes this object as user to the four
// static callbacks. MoveTo opens a contour and must come before the others, since Point appends to
// the last one. Point also records where the pen stands, which is the start point of the next
// curve. The callbacks return 0 because any other value would stop the decomposition.
struct Flattener {
    double tolerance = 1.0;  // font units
    std::vector<Contour> contours;
    double lastX = 0;
    double lastY = 0;

    void Point(double x, double y)
    {
        contours.back().push_back(x);
        contours.back().push_back(y);
        lastX = x;
        lastY = y;
    }

    int Steps(double secondDifference) const
    {
        // A chord over a step of 1/n strays at most secondDifference / (8 n²) from the curve,
        // which is solved here for n. A second derivative of 200 with tolerance 1 gives sqrt(25) =
        // 5 steps; a curve that is really a straight, even line gives 0 and is raised to 1.
        const double steps = std::ceil(std::sqrt(secondDifference / (8.0 * tolerance)));
        return std::clamp(static_cast<int>(steps), 1, kMaxCurveSteps);
    }

    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        self->contours.emplace_back();
        self->Point(to->x, to->y);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        static_cast<Flattener*>(user)->Point(to->x, to->y);
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        const double x0 = self->lastX, y0 = self->lastY;
        const double x1 = control->x, y1 = control->y;
        const double x2 = to->x, y2 = to->y;
        // The second derivative of a quadratic is 2 (P0 − 2 P1 + P2).
        const double d = 2.0 * std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2);
        const int n = self->Steps(d);
        // Starts at 1 because the curve's first point is already stored. The last step has t = 1
        // and u = 0, so it lands exactly on the end point, and the exact comparison that later
        // drops a repeated closing point can work.
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1 - t;
            self->Point(u * u * x0 + 2 * u * t * x1 + t * t * x2, u * u * y0 + 2 * u * t * y1 + t * t * y2);
        }
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<Flattener*>(user);
        const double x0 = self->lastX, y0 = self->lastY;
        const double x1 = c1->x, y1 = c1->y, x2 = c2->x, y2 = c2->y, x3 = to->x, y3 = to->y;
        // The second derivative of a cubic is bounded by 6 max |Pi − 2 Pi+1 + Pi+2|.
        const double d = 6.0 * std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                                        std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
        const int n = self->Steps(d);
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, u = 1 - t;
            const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
            self->Point(a * x0 + b * x1 + c * x2 + e * x3, a * y0 + b * y1 + c * y2 + e * y3);
        }
        return 0;
    }
};

// The GLU tessellator's output, gathered as plain triangles.
struct Tessellation {
    std::vector<double> triangles;        // x, y per vertex
    // A deque, because appending to it leaves existing elements in place: the tessellator holds
    // pointers to these vertices until the polygon ends.
    std::deque<std::array<double, 3>> made;  // vertices the tessellator combined

    static void Vertex(void* vertex, void* user)
    {
        const auto* v = static_cast<const double*>(vertex);
        auto* self = static_cast<Tessellation*>(user);
        self->triangles.push_back(v[0]);
        self->triangles.push_back(v[1]);
    }
    // Called where contours cross or points coincide. Only the position matters here, so the
    // neighbouring vertices and their weights are ignored.
    static void Combine(double coords[3], void*[4], float[4], void** out, void* user)
    {
        auto* self = static_cast<Tessellation*>(user);
        self->made.push_back({coords[0], coords[1], 0.0});
        *out = self->made.back().data();
    }
    // Its presence makes the tessellator emit separate triangles only.
    static void EdgeFlag(GLboolean, void*) {}
    static void Begin(GLenum, void*) {}
    static void End(void*) {}
};

// Turns closed contours into triangles of six numbers each, x and y for three corners. The result
// is empty when there are no contours or no tessellator can be made.
std::vector<double> Tessellate(const std::vector<Contour>& contours)
{
    Tessellation result;
    GLUtesselator* tess = gluNewTess();
    if (tess == nullptr) {
        return {};
    }
    using Callback = void (*)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&Tessellation::Begin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&Tessellation::Vertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&Tessellation::End));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&Tessellation::Combine));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&Tessellation::EdgeFlag));
    // Non-zero winding fills overlapping contours of the same direction as one shape, while a
    // contour running the other way inside cuts a hole.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);

    // The tessellator keeps pointers to the input until the polygon ends.
    std::vector<std::array<double, 3>> input;
    size_t total = 0;
    for (const Contour& c : contours) {
        total += c.size() / 2;
    }
    // The exact vertex count is reserved so that no push_back below moves the array; a move would
    // leave the tessellator with dangling pointers.
    input.reserve(total);
    gluTessBeginPolygon(tess, &result);
    for (const Contour& c : contours) {
        gluTessBeginContour(tess);
        for (size_t i = 0; i + 1 < c.size(); i += 2) {
            input.push_back({c[i], c[i + 1], 0.0});
            gluTessVertex(tess, input.back().data(), input.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);

    // Front faces face +z: turn any triangle that came out clockwise.
    auto& t = result.triangles;
    for (size_t i = 0; i + 5 < t.size(); i += 6) {
        // Twice the signed area, negative for clockwise. Corners (0,0), (0,1), (1,0) give 0 - 1 =
        // -1, so the last two are swapped to (0,0), (1,0), (0,1).
        const double area = (t[i + 2] - t[i]) * (t[i + 5] - t[i + 1]) - (t[i + 4] - t[i]) * (t[i + 3] - t[i + 1]);
        if (area < 0) {
            std::swap(t[i + 2], t[i + 4]);
            std::swap(t[i + 3], t[i + 5]);
        }
    }
    return std::move(result.triangles);
}

}  // namespace

std::vector<OutlineGlyph> Font::BuildOutlines(int first, int count, float deviation) const
{
    std::vector<OutlineGlyph> glyphs;
    FT_Face face = impl_->face;
    const double unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const double scale = 1.0 / unitsPerEm;
    // In font units, since the outlines are loaded unscaled: an em of 2048 gives 2048 / 24, cut to
    // 85.
    const FT_Pos boldStrength = impl_->emboldened ? static_cast<FT_Pos>(unitsPerEm / 24) : 0;

    FT_Outline_Funcs funcs{};
    funcs.move_to = &Flattener::MoveTo;
    funcs.line_to = &Flattener::LineTo;
    funcs.conic_to = &Flattener::ConicTo;
    funcs.cubic_to = &Flattener::CubicTo;

    for (int code = first; code < first + count; ++code) {
        OutlineGlyph glyph;
        // A code outside one byte, or one without an outline, still adds an empty entry. The
        // result thus always holds entry i for code first + i, which UseFontOutlines depends on
        // when indexing. FT_LOAD_NO_SCALE gives design units, so the result does not depend on the
        // font's pixel height.
        if (code < 0 || code > 255 ||
            FT_Load_Glyph(face, impl_->GlyphIndex(static_cast<uint8_t>(code)), FT_LOAD_NO_SCALE) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            glyphs.push_back(std::move(glyph));
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        FT_Outline& outline = slot->outline;
        if (impl_->slanted) {
            // A 16.16 matrix that adds about 0.2126 of y to x: a point 1000 units up moves some
            // 213 units right, while the baseline stays put.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            FT_Outline_Transform(&outline, &shear);
        }
        if (boldStrength > 0) {
            FT_Outline_Embolden(&outline, boldStrength);
        }
        Flattener flat;
        // From em units to font units: 0.001 with an em of 2048 is 2.048. The fallback of 1 also
        // keeps Steps from dividing by zero.
        flat.tolerance = deviation > 0 ? deviation * unitsPerEm : 1.0;
        FT_Outline_Decompose(&outline, &funcs, &flat);
        // Read from the slot's outline, so it must be taken before another glyph is loaded.
        const bool trueTypeOrder = FT_Outline_Get_Orientation(&outline) == FT_ORIENTATION_TRUETYPE;

        // Reversed extremes let the first point set all four bounds. They are used only when a
        // contour survives, so these starting values never reach the metrics.
        double minX = std::numeric_limits<double>::max(), minY = minX;
        double maxX = std::numeric_limits<double>::lowest(), maxY = maxX;
        std::vector<Contour> contours;
        for (Contour& c : flat.contours) {
            // The closing point repeats the first.
            if (c.size() >= 4 && c[c.size() - 2] == c[0] && c.back() == c[1]) {
                // Later steps close each contour themselves; keeping the repeat would add an edge
                // of no length.
                c.resize(c.size() - 2);
            }
            // Six numbers are three points; anything shorter encloses no area and is left out of
            // the bounds too.
            if (c.size() < 6) {
                continue;
            }
            for (size_t i = 0; i + 1 < c.size(); i += 2) {
                minX = std::min(minX, c[i]);
                maxX = std::max(maxX, c[i]);
                minY = std::min(minY, c[i + 1]);
                maxY = std::max(maxY, c[i + 1]);
            }
            contours.push_back(std::move(c));
        }
        for (double v : Tessellate(contours)) {
            glyph.triangles.push_back(static_cast<float>(v * scale));
        }
        for (const Contour& c : contours) {
            std::vector<float> line;
            line.reserve(c.size());
            // TrueType fills to the right of its contours; turn them so the
            // filled side is on the left.
            const size_t points = c.size() / 2;
            for (size_t k = 0; k < points; ++k) {
                // Walks the points backwards while keeping each x, y pair in order: with 4 points,
                // k = 0 reads index 6 and k = 3 reads index 0.
                const size_t i = trueTypeOrder ? (points - 1 - k) * 2 : k * 2;
                line.push_back(static_cast<float>(c[i] * scale));
                line.push_back(static_cast<float>(c[i + 1] * scale));
            }
            glyph.contours.push_back(std::move(line));
        }
        GlyphMetricsFloat& m = glyph.metrics;
        // A glyph without contours, such as a space, keeps a zero box but still gets its advance
        // below.
        if (!contours.empty()) {
            m.blackBoxX = static_cast<float>((maxX - minX) * scale);
            m.blackBoxY = static_cast<float>((maxY - minY) * scale);
            m.originX = static_cast<float>(minX * scale);
            m.originY = static_cast<float>(maxY * scale);
        }
        // The advance grows with the emboldening: 1024 + 85 units in an em of 2048 give about
        // 0.5415.
        m.cellIncX = static_cast<float>((slot->metrics.horiAdvance + boldStrength) * scale);
        m.cellIncY = 0;
        glyphs.push_back(std::move(glyph));
    }
    return glyphs;
}

bool UseFontOutlines(const Font* font, int first, int count, uint32_t listBase, float deviation, float extrusion,
                     GlyphMetricsFloat* metrics)
{
    // OpenGL never gives out list name 0; glGenLists returns it on failure.
    if (font == nullptr || listBase == 0 || count <= 0) {
        DebugOutput("UseFontOutlines: no font or no display lists\n");
        return false;
    }
    const std::vector<OutlineGlyph> glyphs = font->BuildOutlines(first, count, deviation);
    for (int i = 0; i < count; ++i) {
        const OutlineGlyph& g = glyphs[static_cast<size_t>(i)];
        if (metrics != nullptr) {
            metrics[i] = g.metrics;
        }
        // A list is compiled even for an empty glyph. Calling it then draws nothing but still
        // moves on, so spacing holds for characters without a shape.
        glNewList(listBase + static_cast<GLuint>(i), GL_COMPILE);
        const auto& t = g.triangles;
        glBegin(GL_TRIANGLES);
        glNormal3f(0, 0, 1);
        for (size_t v = 0; v + 1 < t.size(); v += 2) {
            glVertex3f(t[v], t[v + 1], 0);
        }
        if (extrusion > 0) {
            glNormal3f(0, 0, -1);
            // The back face winds the other way so that it faces −z.
            for (size_t v = 0; v + 5 < t.size(); v += 6) {
                glVertex3f(t[v], t[v + 1], -extrusion);
                glVertex3f(t[v + 4], t[v + 5], -extrusion);
                glVertex3f(t[v + 2], t[v + 3], -extrusion);
            }
        }
        glEnd();
        if (extrusion > 0) {
            glBegin(GL_QUADS);
            for (const auto& c : g.contours) {
                const size_t n = c.size() / 2;
                for (size_t k = 0; k < n; ++k) {
                    const float ax = c[2 * k], ay = c[2 * k + 1];
                    // The modulo joins the last point to the first: with 4 points, k = 3 pairs
                    // point 3 with point 0.
                    const float bx = c[2 * ((k + 1) % n)], by = c[2 * ((k + 1) % n) + 1];
                    const float dx = bx - ax, dy = by - ay;
                    const float length = std::hypot(dx, dy);
                    // An edge of no length has no direction, and the normal would divide by zero.
                    if (length <= 0) {
                        continue;
                    }
                    // The filled side is on the left, so outwards is right.
                    glNormal3f(dy / length, -dx / length, 0);
                    // Down to the back at a, across to b and up again winds counter-clockwise seen
                    // from outside. For an edge along +x the normal is (0, -1, 0), and the corners
                    // turn the same way.
                    glVertex3f(ax, ay, 0);
                    glVertex3f(ax, ay, -extrusion);
                    glVertex3f(bx, by, -extrusion);
                    glVertex3f(bx, by, 0);
                }
            }
            glEnd();
        }
        // Compiled into the list, so it runs at each call and accumulates: consecutive lists lay
        // out a line of text, and a caller wanting the old origin back must save the matrix.
        glTranslatef(g.metrics.cellIncX, g.metrics.cellIncY, 0);
        glEndList();
    }
    return true;
}

}  // namespace plat
