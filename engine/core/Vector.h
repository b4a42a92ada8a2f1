#pragma once
// The engine's vector value types. Every operation takes its operands by
// reference and returns its result by value; the ...Assign forms also store
// the result into their first operand.
#include <cmath>

struct Vector2D {
    float x, y;

    static const Vector2D Zero;
    static const Vector2D One;

    static Vector2D Make(float x, float y) { return {x, y}; }
    static Vector2D Add(const Vector2D& a, const Vector2D& b) { return {a.x + b.x, a.y + b.y}; }
    static Vector2D AddAssign(Vector2D& a, const Vector2D& b)
    {
        a = Add(a, b);
        return a;
    }
    static Vector2D Subtract(const Vector2D& a, const Vector2D& b) { return {a.x - b.x, a.y - b.y}; }
    static Vector2D Scale(const Vector2D& v, float s) { return {v.x * s, v.y * s}; }
    static float Length(const Vector2D& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
};

inline constexpr Vector2D Vector2D::Zero{0.0f, 0.0f};
inline constexpr Vector2D Vector2D::One{1.0f, 1.0f};

struct Vector3D {
    float x, y, z;

    static const Vector3D Zero;
    static const Vector3D One;
    static const Vector3D Huge;       // (1e30, 1e30, 1e30): a bound nothing exceeds
    static const Vector3D MinusHuge;  // (-1e30, -1e30, -1e30)

    static Vector3D Make(float x, float y, float z) { return {x, y, z}; }

    static Vector3D Add(const Vector3D& a, const Vector3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vector3D AddAssign(Vector3D& a, const Vector3D& b)
    {
        a = Add(a, b);
        return a;
    }
    static Vector3D Subtract(const Vector3D& a, const Vector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3D SubtractAssign(Vector3D& a, const Vector3D& b)
    {
        a = Subtract(a, b);
        return a;
    }
    static Vector3D Negate(const Vector3D& v) { return {-v.x, -v.y, -v.z}; }
    static Vector3D MultiplyComponents(const Vector3D& a, const Vector3D& b)
    {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }

    static Vector3D ScaleLeft(float s, const Vector3D& v) { return {s * v.x, s * v.y, s * v.z}; }
    static Vector3D Scale(const Vector3D& v, float s) { return ScaleLeft(s, v); }
    static Vector3D ScaleAssign(Vector3D& v, float s)
    {
        v = ScaleLeft(s, v);
        return v;
    }
    // Divides by multiplying with 1/s; a divisor of exactly 0 leaves v as it is.
    static Vector3D Divide(const Vector3D& v, float s)
    {
        if (s == 0.0f) {
            return v;
        }
        return ScaleLeft(1.0f / s, v);
    }

    static Vector3D Cross(const Vector3D& a, const Vector3D& b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static float LengthSquared(const Vector3D& v) { return Dot(v, v); }
    static float Length(const Vector3D& v) { return std::sqrt(LengthSquared(v)); }

    // 0, 1 or 2: the component of largest magnitude. Ties go to the later axis.
    static int MajorAxis(const Vector3D& v)
    {
        const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
        if (ax > ay && ax > az) {
            return 0;
        }
        if (ay >= ax && ay > az) {
            return 1;
        }
        return 2;
    }

    // The zero vector when the length is not above 0.
    static Vector3D Normalize(const Vector3D& v)
    {
        const float length = Length(v);
        if (!(length > 0.0f)) {
            return Zero;
        }
        return ScaleLeft(1.0f / length, v);
    }

    // A length estimate without a square root (max + 11/32 mid + 1/4 min of the
    // magnitudes), within about 9 % of the true length: enough for bounds and
    // culling.
    static float ApproxLength(const Vector3D& v);

    // v divided by ApproxLength; the zero vector when the estimate is not above 0.
    static Vector3D ApproxNormalize(const Vector3D& v)
    {
        const float length = ApproxLength(v);
        if (!(length > 0.0f)) {
            return Zero;
        }
        return ScaleLeft(1.0f / length, v);
    }

    // Normalize of each of count vectors; in and out may be the same array.
    static void NormalizeArray(const Vector3D* in, Vector3D* out, int count);
};

inline constexpr Vector3D Vector3D::Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3D Vector3D::One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3D Vector3D::Huge{1e30f, 1e30f, 1e30f};
inline constexpr Vector3D Vector3D::MinusHuge{-1e30f, -1e30f, -1e30f};

inline float Vector3D::ApproxLength(const Vector3D& v)
{
    float a = std::fabs(v.x), b = std::fabs(v.y), c = std::fabs(v.z);
    // Sort so that a >= b >= c.
    if (a < b) {
        const float t = a;
        a = b;
        b = t;
    }
    if (b < c) {
        const float t = b;
        b = c;
        c = t;
    }
    if (a < b) {
        const float t = a;
        a = b;
        b = t;
    }
    return a + 0.34375f * b + 0.25f * c;
}

// Shorthands for the geometry code that reads better as formulas.
inline Vector3D operator-(const Vector3D& a, const Vector3D& b)
{
    return Vector3D::Subtract(a, b);
}
inline Vector3D operator+(const Vector3D& a, const Vector3D& b)
{
    return Vector3D::Add(a, b);
}
inline Vector3D operator*(const Vector3D& v, float s)
{
    return Vector3D::Scale(v, s);
}

// Four components: a point with w, a colour with alpha, or a plane (a, b, c, d)
// whose signed distance of a point p is a*p.x + b*p.y + c*p.z + d. The
// arithmetic works on x, y, z; w is carried as each operation states.
struct Vector4D {
    float x, y, z, w;

    static const Vector4D Zero;
    static const Vector4D One;

    static Vector4D Make(float x, float y, float z, float w) { return {x, y, z, w}; }

    // a.xyz += b.xyz and a.w = b.w.
    static Vector4D AddAssign(Vector4D& a, const Vector4D& b)
    {
        a = {a.x + b.x, a.y + b.y, a.z + b.z, b.w};
        return a;
    }
    // (a.xyz - b.xyz, a.w).
    static Vector4D Subtract(const Vector4D& a, const Vector4D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w}; }
    // (s * v.xyz, v.w).
    static Vector4D ScaleLeft(float s, const Vector4D& v) { return {s * v.x, s * v.y, s * v.z, v.w}; }
    static Vector4D Scale(const Vector4D& v, float s) { return ScaleLeft(s, v); }
    static Vector4D ScaleAssign(Vector4D& v, float s)
    {
        v = ScaleLeft(s, v);
        return v;
    }

    static float PlaneDistance(const Vector4D& plane, const Vector3D& p)
    {
        return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
    }
    static float DistanceToPlane(const Vector3D& p, const Vector4D& plane) { return PlaneDistance(plane, p); }

    // This becomes the plane through p0, p1, p2 with normal (p1-p0) x (p2-p0),
    // normalised unless the points are collinear.
    void SetPlane(const Vector3D& p0, const Vector3D& p1, const Vector3D& p2);
};

inline constexpr Vector4D Vector4D::Zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4D Vector4D::One{1.0f, 1.0f, 1.0f, 1.0f};
