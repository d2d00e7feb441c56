/*
 * Provides the engine's arithmetic on scalars, angles, vectors, planes, rectangles and 4x4
 * matrices, mostly as functions that keep no state and write into the caller's storage. Rounding
 * to integers funnels through RoundHalfTowardZero and angle folding through KeepBetween, so a
 * change to either reaches many callers. Matrices are stored column by column; the set functions
 * usually overwrite the whole matrix, and MultiplyByMatrix or PreMultiplyByMatrix then decides
 * whether another transform acts after or before it. SetOrientationMatrix also reads the global
 * screen orientation, and the range filler draws random numbers.
 */
#include "EngMath.h"

#include <cmath>
#include <cstring>

#include "EngDebug.h"
#include "EngOrientation.h"
#include "EngRandom.h"

// Element (row, column) sits at e[4 * column + row], so a translation occupies e[12] to e[14].
const EngMatrix eng_math_identity_matrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

namespace {

// Trigonometry is computed in double from the float operand and rounded to
// float where it is stored.
float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

// Truncates, then steps one away from zero when the dropped fraction exceeds
// one half, so that an exact half goes toward zero.
EngInt32 RoundHalfTowardZero(double x) {
  // Values beyond the 32-bit range saturate (and NaN gives 0) instead of
  // converting out of range.
  if (!(x > -2147483648.0 && x < 2147483647.0)) {
    return x > 0 ? 2147483647 : (x < 0 ? -2147483647 - 1 : 0);
  }
  // The cast drops the fraction toward zero: 2.5 stays 2 and 2.6 becomes 3, while -2.5 stays -2
  // and -2.6 becomes -3. The bounds tested above leave room for the extra step, so it cannot
  // overflow.
  EngInt32 whole = static_cast<EngInt32>(x);
  double fraction = x - static_cast<double>(whole);
  if (fraction > 0.5) return whole + 1;
  if (fraction < -0.5) return whole - 1;
  return whole;
}

void Sub(const Vector3d* a, const Vector3d* b, Vector3d* out) {
  out->x = a->x - b->x;
  out->y = a->y - b->y;
  out->z = a->z - b->z;
}

void Cross(const Vector3d& a, const Vector3d& b, Vector3d* out) {
  // Built in a local so that out may be the same vector as a or b.
  Vector3d r;
  r.x = a.y * b.z - b.y * a.z;
  r.y = a.z * b.x - b.z * a.x;
  r.z = a.x * b.y - b.x * a.y;
  *out = r;
}

float Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Moves the value by whole turns into the range from low up to, but not including, low + turn:
// with 0 and 360, -90 becomes 270 and 360 becomes 0. The number of steps grows with the distance
// from the range.
void KeepBetween(float* a, float low, float turn) {
  if (!a) return;
  float high = low + turn;
  while (*a < low) *a += turn;
  while (*a >= high) *a -= turn;
}

float Clamp0To2Pi(float a) {
  KeepBetween(&a, 0.0f, ENG_MATH_TWO_PI);
  return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scalars

int EngMathAbs(int x) { return x < 0 ? -x : x; }
float EngMathFabs(float x) { return x < 0 ? -x : x; }
double EngMathDabs(double x) { return x < 0 ? -x : x; }

EngInt32 EngMathRound(float x) { return RoundHalfTowardZero(static_cast<double>(x)); }
// Both double forms give the same 32-bit result; the long form has no wider range.
EngInt32 EngMathRoundDouble(double x) { return RoundHalfTowardZero(x); }
EngInt32 EngMathRoundLong(double x) { return RoundHalfTowardZero(x); }

// Goes through the signed rounder, so negative values give 0 and large ones stop at 2147483647,
// not at the unsigned maximum.
EngUInt32 EngMathRoundFloatToUnsignedLong(float x) {
  EngInt32 r = EngMathRound(x);
  return r < 0 ? 0u : static_cast<EngUInt32>(r);
}

EngInt32 EngMathTruncate(float x) {
  const double d = static_cast<double>(x);
  // The bounds are exclusive and one step wider than the integer range at the low end, so
  // -2147483648 itself still converts. NaN fails both comparisons and gives 0.
  if (!(d > -2147483649.0 && d < 2147483648.0)) return d > 0 ? 2147483647 : (d < 0 ? -2147483647 - 1 : 0);
  return static_cast<EngInt32>(d);
}

char EngMathIsInRange(float x, float min, float max) { return x >= min && x <= max ? 1 : 0; }

char EngMathIsAreaInside(EngInt32 x, EngInt32 y, EngInt32 w, EngInt32 h, EngInt32 width, EngInt32 height) {
  // The size is compared with the room left, since x + w could overflow: x 10, w 2147483647 and
  // width 100 compares w with 90 and answers 0. The earlier tests make both differences zero or
  // more. An empty area on the far edge counts as inside.
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x <= width && y <= height && w <= width - x &&
                 h <= height - y
             ? 1
             : 0;
}

EngInt32 EngMathAddSaturated(EngInt32 a, EngInt32 b) {
  EngInt32 sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
  // which end was passed.
  return b > 0 ? 2147483647 : -2147483647 - 1;
}

EngUInt32 EngMathAddSaturatedUnsigned(EngUInt32 a, EngUInt32 b) {
  EngUInt32 sum;
  return __builtin_add_overflow(a, b, &sum) ? 0xFFFFFFFFu : sum;
}

float EngMathGetSignFloat(float x) {
  if (x > 0) return 1.0f;
  if (x < 0) return -1.0f;
  return 0.0f;
}

char EngMathSameSignFloat(float a, float b) {
  // Zero belongs to both signs, so 0 matches 5 as well as -5.
  return ((a <= 0 && b <= 0) || (a >= 0 && b >= 0)) ? 1 : 0;
}

float EngMathTruncateFloat(float x, int places) {
  // Rounds to the nearest thousandth and does not cut off: 1.23456 becomes 1234.56, then 1235,
  // then 1.235. Magnitudes above about 2147483 saturate in the rounder. Other place counts are
  // logged and x comes back unchanged.
  if (places == 3) return static_cast<float>(EngMathRound(x * 1000.0f)) / 1000.0f;
  DebugErrorAlt(__PRETTY_FUNCTION__, "Num decimal places = %d not implemented yet", places);
  return x;
}

// The upper limit is applied last, so max wins when min is greater than max. A NaN x fails the
// first comparison and is replaced by min.
float EngMathClamp(float x, float min, float max) {
  float r = x > min ? x : min;
  return r < max ? r : max;
}

int EngMathClamp(int x, int min, int max) {
  int r = x > min ? x : min;
  return r < max ? r : max;
}

// Answers the smallest power of two not below n: 5 gives 8, 8 gives 8, and 0 gives 1. The second
// loop condition stops at the top bit; without it a larger n would shift p to 0 and loop forever.
EngUInt32 EngMathGetClosestPowerOf2Max(EngUInt32 n) {
  EngUInt32 p = 1;
  while (p < n && p < 0x80000000u) p <<= 1;
  return p;
}

// The curve is (e^x - 1) / (e - 1), which keeps 0 and 1 in place and pulls the values between them
// down: 0.5 gives about 0.38. Values outside 0 to 1 are logged but still computed.
float EngMathGetLogarithmicValueRangeZeroToOne(float x) {
  if (x == 0.0f) return 0.0f;
  if (x < 0.0f) DebugNoteAlt(0, __PRETTY_FUNCTION__, "Warning: Value is negative.");
  if (x > 1.0f) DebugNoteAlt(0, __PRETTY_FUNCTION__, "Warning: Value is > 1.0.");
  // Single-precision e - 1, so that 1 maps to exactly 1.
  return (std::exp(x) - 1.0f) / 1.7182817f;
}

// Applies the curve twice for a stronger bend: 0.5 goes to about 0.38 and then to about 0.27.
float EngMathGetDoubleLogarithmicValueRangeZeroToOne(float x) {
  return EngMathGetLogarithmicValueRangeZeroToOne(EngMathGetLogarithmicValueRangeZeroToOne(x));
}

// ---------------------------------------------------------------------------
// Vectors

float EngMathGetVectorMagnitudeSquared(const Vector3d* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }

float EngMathGetVectorMagnitude(const Vector3d* v) {
  return std::sqrt(EngMathGetVectorMagnitudeSquared(v));
}

float EngMathGetLineLength3D(const Vector3d* a, const Vector3d* b) {
  if (!a || !b) return 0.0f;
  Vector3d d;
  Sub(b, a, &d);
  return EngMathGetVectorMagnitude(&d);
}

float EngMathGetLineLength2D(float x1, float y1, float x2, float y2) {
  return EngMathGetLineLength2D(x2 - x1, y2 - y1);
}

float EngMathGetLineLength2D(float dx, float dy) { return std::sqrt(dx * dx + dy * dy); }

float EngMathGetLineLength2D(const Vector2d* a, const Vector2d* b) {
  if (!a || !b) return 0.0f;
  return EngMathGetLineLength2D(b->x - a->x, b->y - a->y);
}

float EngMathDotProduct(const Vector3d* a, const Vector3d* b) { return Dot(*a, *b); }

float EngMathDotProduct2D(const Vector2d* a, const Vector2d* b) { return a->x * b->x + a->y * b->y; }

void EngMathGetVectorCrossProduct(Vector3d* out, const Vector3d* a, const Vector3d* b) {
  if (!out || !a || !b) return;
  Cross(*a, *b, out);
}

void EngMathUnifyNormal(float* x, float* y, float* z) {
  // Worked in double because the square of a large or tiny float can overflow or vanish in single
  // precision.
  double dx = *x, dy = *y, dz = *z;
  double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A zero vector has no direction and stays zero; dividing would fill it with NaN.
  if (length == 0.0) return;
  *x = static_cast<float>(dx / length);
  *y = static_cast<float>(dy / length);
  *z = static_cast<float>(dz / length);
}

void EngMathUnifyNormal(Vector3d* v) {
  if (v) EngMathUnifyNormal(&v->x, &v->y, &v->z);
}

void EngMathUnifyNormal(EngVector* v) {
  if (v) EngMathUnifyNormal(&v->x, &v->y, &v->z);
}

// ---------------------------------------------------------------------------
// Planes, sides and intersections

void EngMathGetPlaneFromThreePoints(const Vector3d* p1, const Vector3d* p2, const Vector3d* p3,
                                    EngMathPlane* plane) {
  if (!p1 || !p2 || !p3 || !plane) return;
  Vector3d e1, e2, n;
  // The normal is the cross product of the two edges leaving p1, so swapping p2 and p3 turns it
  // round. Its length is not 1 in general; EngMathNormalisePlane does that. Points on one line
  // give a zero normal.
  Sub(p2, p1, &e1);
  Sub(p3, p1, &e2);
  Cross(e1, e2, &n);
  plane->a = n.x;
  plane->b = n.y;
  plane->c = n.z;
  // Chosen so that p1 itself evaluates to 0: the points (0,0,5), (1,0,5) and (0,1,5) give the
  // normal (0,0,1) and d = -5.
  plane->d = -(n.x * p1->x + n.y * p1->y + n.z * p1->z);
}

void EngMathNormalisePlane(EngMathPlane* plane) {
  if (!plane) return;
  double a = plane->a, b = plane->b, c = plane->c;
  double length = std::sqrt(a * a + b * b + c * c);
  if (length == 0.0) return;
  plane->a = static_cast<float>(a / length);
  plane->b = static_cast<float>(b / length);
  plane->c = static_cast<float>(c / length);
  // d is divided by the same length, so the plane stays where it is and
  // EngMathGetPlanePointDotProduct then answers a signed distance.
  plane->d = static_cast<float>(plane->d / length);
}

void EngMathGetPlaneNormal(const EngMathPlane* plane, Vector3d* out) {
  if (!plane || !out) return;
  out->x = plane->a;
  out->y = plane->b;
  out->z = plane->c;
  EngMathUnifyNormal(out);
}

// Positive on the side the normal points to, and 0 on the plane. A null argument also gives 0,
// which a caller cannot tell from a point on the plane. The result is a distance only for a
// normalised plane.
float EngMathGetPlanePointDotProduct(const EngMathPlane* plane, const Vector3d* p) {
  if (!plane || !p) return 0.0f;
  return plane->a * p->x + plane->b * p->y + plane->c * p->z + plane->d;
}

// This is the 2D cross product of the line and the vector from a to p. For a = (0,0), b = (1,0)
// and p = (0,1) it is +1. Its size is the distance from the line times the line's length, which is
// why the distance form divides by that length.
float EngMathGetSideOfLineAPointIsOn2D(float px, float py, float ax, float ay, float bx, float by) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

float EngMathGetSideOfLineAPointIsOn2D(const Vector2d* p, const Vector2d* a, const Vector2d* b) {
  return EngMathGetSideOfLineAPointIsOn2D(p->x, p->y, a->x, a->y, b->x, b->y);
}

float EngMathGetDistanceAndSideOfPointFromLine2D(const Vector2d* p, const Vector2d* a,
                                                  const Vector2d* b) {
  float side = EngMathGetSideOfLineAPointIsOn2D(p, a, b);
  float length = EngMathGetLineLength2D(a, b);
  // When a and b coincide the side is 0 too, so this answers 0 where the division would give NaN.
  if (length == 0.0f) return side * 100000.0f;
  return side / length;
}

char EngMathArePointsOnSameSideOfLine(const Vector3d* p1, const Vector3d* p2, const Vector3d* a,
                                      const Vector3d* b) {
  Vector3d ab, ap1, ap2, c1, c2;
  Sub(b, a, &ab);
  Sub(p1, a, &ap1);
  Sub(p2, a, &ap2);
  Cross(ab, ap1, &c1);
  Cross(ab, ap2, &c2);
  // Both cross products are perpendicular to the line; they point the same way when the points
  // share a side. A point on the line gives a zero product and counts as being on either side.
  return Dot(c1, c2) >= 0.0f ? 1 : 0;
}

char EngMathIsPointInTriangle(const Vector3d* p, const Vector3d* a, const Vector3d* b,
                              const Vector3d* c) {
  // Tests p against each edge together with the corner opposite that edge. Points on an edge count
  // as inside. Only the component along the triangle's normal affects the result, so the height of
  // p above the triangle's plane is ignored and a caller that cares must check it.
  return (EngMathArePointsOnSameSideOfLine(p, c, a, b) &&
          EngMathArePointsOnSameSideOfLine(p, b, a, c) &&
          EngMathArePointsOnSameSideOfLine(p, a, b, c))
             ? 1
             : 0;
}

char EngMathDoesLineIntersectTriangle(const Vector3d* origin, const Vector3d* direction,
                                      const Vector3d* c0, const Vector3d* c1, const Vector3d* c2,
                                      float* t, float* u, float* v) {
  Vector3d e1, e2, p, s, q;
  Sub(c1, c0, &e1);
  Sub(c2, c0, &e2);
  Cross(*direction, e2, &p);
  float det = Dot(e1, p);
  // A determinant near zero means the line runs parallel to the triangle or the triangle has no
  // area. Its sign is not used otherwise, so both faces can be hit.
  if (det > -0.000001f && det < 0.000001f) return 0;
  Sub(origin, c0, &s);
  float uu = Dot(s, p) / det;
  // u is written before its range test and v likewise below, so they may change even when the
  // answer is 0; t is written only on a hit.
  if (u) *u = uu;
  if (uu < 0.0f || uu > 1.0f) return 0;
  Cross(s, e1, &q);
  float vv = Dot(*direction, q) / det;
  if (v) *v = vv;
  if (vv < 0.0f || uu + vv > 1.0f) return 0;
  // t counts in lengths of direction and may be negative, meaning a hit behind the origin. From
  // (0.25, 0.25, -2) along (0,0,1), the triangle (0,0,0), (1,0,0), (0,1,0) gives t = 2 with u = v
  // = 0.25, the weights of c1 and c2.
  if (t) *t = Dot(e2, q) / det;
  return 1;
}

// ---------------------------------------------------------------------------
// Angles

float EngMathGetAngleFromDirection(float dx, float dy) {
  // Directions along an axis are answered with exact constants, which also keeps dx = 0 out of the
  // division below. A zero direction gives angle 0.
  if (dx == 0.0f) {
    if (dy > 0.0f) return ENG_MATH_HALF_PI;
    if (dy < 0.0f) return ENG_MATH_THREE_HALF_PI;
    return 0.0f;
  }
  if (dy == 0.0f) return dx > 0.0f ? 0.0f : ENG_MATH_PI;
  // The arctangent covers only the right half, from -90 to 90 degrees, so the left half gets half
  // a turn added and the lower right quarter a full turn. For (-1,-1) it gives 45 degrees, and
  // adding 180 makes 225.
  float a = static_cast<float>(std::atan(static_cast<double>(dy / dx)));
  if (dx < 0.0f) {
    a += ENG_MATH_PI;
  } else if (dy < 0.0f) {
    a += ENG_MATH_TWO_PI;
  }
  // A tiny negative angle plus a full turn can round to exactly two pi, which this folds back to
  // 0.
  return Clamp0To2Pi(a);
}

float EngMathGetAngleBetweenTwoPoints(float x1, float y1, float x2, float y2) {
  return EngMathGetAngleFromDirection(x2 - x1, y2 - y1);
}

void EngMathKeepAngleBetween0AndTwoPi(float* a) { KeepBetween(a, 0.0f, ENG_MATH_TWO_PI); }
void EngMathKeepAngleBetweenMinusPiAndPi(float* a) { KeepBetween(a, -ENG_MATH_PI, ENG_MATH_TWO_PI); }
void EngMathKeepAngleBetween0And360(float* a) { KeepBetween(a, 0.0f, 360.0f); }
void EngMathKeepAngleBetweenMinus180And180(float* a) { KeepBetween(a, -180.0f, 360.0f); }

// Gives the short way round from b to a: 0.1 and 6.2 differ by -6.1, which becomes about 0.18. At
// most one turn is added or taken, so both angles should already lie within the same turn.
float EngMathGetDifferenceBetweenAnglesCenterPiRad(float a, float b) {
  float d = a - b;
  if (EngMathFabs(d) < ENG_MATH_PI) return d;
  if (d >= ENG_MATH_PI) return (a - ENG_MATH_TWO_PI) - b;
  return (a + ENG_MATH_TWO_PI) - b;
}

float EngMathAverage2AngsRad(float a, float b) {
  // Expects angles between 0 and a full turn. When they lie more than half a turn apart, the
  // smaller one is raised by a turn so that the mean falls on the short arc: 350 and 10 degrees
  // become 350 and 370, whose mean 360 folds to 0 and not to 180.
  if (a >= ENG_MATH_PI && b <= ENG_MATH_PI && a - b > ENG_MATH_PI) {
    b += ENG_MATH_TWO_PI;
  } else if (a <= ENG_MATH_PI && b >= ENG_MATH_PI && b - a > ENG_MATH_PI) {
    a += ENG_MATH_TWO_PI;
  }
  return Clamp0To2Pi(a + (b - a) * 0.5f);
}

float EngMathInterpolateTwoAnglesRad(float a, float b, float t) {
  // Equal angles come back as given, without being folded into the range from -pi to pi.
  if (a == b) return a;
  EngMathKeepAngleBetweenMinusPiAndPi(&a);
  EngMathKeepAngleBetweenMinusPiAndPi(&b);
  float d = b - a;
  // After folding, the angles differ by less than a full turn, so one correction is enough to take
  // the short way. From 170 to -170 degrees, b becomes 190 and d becomes 20; halfway is 180, which
  // folds to -180.
  if (EngMathFabs(d) >= ENG_MATH_PI) {
    b = d >= ENG_MATH_PI ? b - ENG_MATH_TWO_PI : b + ENG_MATH_TWO_PI;
    d = b - a;
  }
  float r = a + d * t;
  EngMathKeepAngleBetweenMinusPiAndPi(&r);
  return r;
}

// ---------------------------------------------------------------------------
// Interpolation

float EngMathInterpolateTwoFloats(float a, float b, float t) {
  // Returning early also keeps two equal infinities from becoming NaN. t is not limited here, so
  // values outside 0 to 1 extrapolate.
  if (a == b) return a;
  return a + (b - a) * t;
}

namespace {
// Interpolates n floats component-wise, copying a when all are equal.
void InterpolateFloats(const float* a, const float* b, float t, float* out, int n) {
  bool equal = true;
  for (int i = 0; i < n; i++) equal = equal && a[i] == b[i];
  for (int i = 0; i < n; i++) out[i] = equal ? a[i] : a[i] + (b[i] - a[i]) * t;
}
}  // namespace

// The inputs are copied into arrays before out is written, so out may be a or b. Only out is
// checked for null; a and b must be valid. The rectangle and colour forms below work the same way.
char EngMathInterpolateTwoVector3ds(const Vector3d* a, const Vector3d* b, float t, Vector3d* out) {
  if (!out) return 0;
  const float fa[3] = {a->x, a->y, a->z}, fb[3] = {b->x, b->y, b->z};
  float r[3];
  InterpolateFloats(fa, fb, t, r, 3);
  *out = {r[0], r[1], r[2]};
  return 1;
}

char EngMathInterpolateTwoDimensions(const Dimension* a, const Dimension* b, float t, Dimension* out) {
  if (!out) return 0;
  const float fa[4] = {a->x, a->y, a->width, a->height}, fb[4] = {b->x, b->y, b->width, b->height};
  float r[4];
  InterpolateFloats(fa, fb, t, r, 4);
  *out = {r[0], r[1], r[2], r[3]};
  return 1;
}

char EngMathInterpolateTwoColourRGBAs(const ColourRGBA* a, const ColourRGBA* b, float t,
                                      ColourRGBA* out) {
  if (!out) return 0;
  const float fa[4] = {a->r, a->g, a->b, a->a}, fb[4] = {b->r, b->g, b->b, b->a};
  float r[4];
  InterpolateFloats(fa, fb, t, r, 4);
  *out = {r[0], r[1], r[2], r[3]};
  return 1;
}

// ---------------------------------------------------------------------------
// Rectangles

char EngMathFillDimensionVars(const Dimension* d, DimensionVars* out) {
  if (!d || !out) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  out->half_width = d->width * 0.5f;
  out->half_height = d->height * 0.5f;
  out->center_x = d->x + out->half_width;
  out->center_y = d->y + out->half_height;
  // right and bottom are the first coordinates past the rectangle, matching the exclusive far
  // edges in EngMathIsPointInArea.
  out->right = d->x + d->width;
  out->bottom = d->y + d->height;
  return 1;
}

char EngMathFillDimensionVars(const IDimension* d, IDimensionVars* out) {
  if (!d || !out) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  out->half_width = d->width / 2;
  out->half_height = d->height / 2;
  out->center_x = d->x + out->half_width;
  out->center_y = d->y + out->half_height;
  out->right = d->x + d->width;
  out->bottom = d->y + d->height;
  return 1;
}

// The braced list fills out by position, so it must follow the field order of DimensionVars2;
// reordering that struct would silently mix up the values. The integer form has the same tie to
// IDimensionVars2.
char EngMathFillDimensionVars2(const Dimension* d, DimensionVars2* out) {
  DimensionVars v;
  if (!d || !out || !EngMathFillDimensionVars(d, &v)) {
    if (d && !out) DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  *out = {d->x, v.center_x, v.right, d->y, v.center_y, v.bottom,
          d->width, d->height, v.half_width, v.half_height};
  return 1;
}

char EngMathFillDimensionVars2(const IDimension* d, IDimensionVars2* out) {
  IDimensionVars v;
  if (!d || !out || !EngMathFillDimensionVars(d, &v)) {
    if (d && !out) DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  *out = {d->x, v.center_x, v.right, d->y, v.center_y, v.bottom,
          d->width, d->height, v.half_width, v.half_height};
  return 1;
}

char EngMathIsPointInArea(float x, float y, const Dimension* d) {
  if (!d) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  // The near edges are inside and the far edges outside, so touching rectangles do not both claim
  // a point on the shared edge. With x 10 and width 5, 10 is in and 15 is out; a zero width holds
  // nothing.
  return (x >= d->x && x < d->x + d->width && y >= d->y && y < d->y + d->height) ? 1 : 0;
}

char EngMathIsPointInArea(const Vector2d* p, const Dimension* d) {
  if (!p || !d) {
    DebugStandardError(__PRETTY_FUNCTION__, BAPA);
    return 0;
  }
  return EngMathIsPointInArea(p->x, p->y, d);
}

char EngMathCheckIfRange3VarActive(const EngMathRange3Var* r) {
  // A range of 0 to 0 counts as unset and a reversed one as inactive, while 5 to 5 is active as a
  // fixed value. One active axis is enough.
  auto active = [](float lo, float hi) { return lo <= hi && !(lo == 0.0f && hi == 0.0f); };
  return (active(r->x_min, r->x_max) || active(r->y_min, r->y_max) ||
          active(r->z_min, r->z_max))
             ? 1
             : 0;
}

void EngMathSetVector3dFromRange3Var(Vector3d* out, const EngMathRange3Var* r) {
  if (!out || !r) return;
  out->x = EngMiscRandRangeFloat(r->x_min, r->x_max, 0);
  out->y = EngMiscRandRangeFloat(r->y_min, r->y_max, 0);
  out->z = EngMiscRandRangeFloat(r->z_min, r->z_max, 0);
}

// ---------------------------------------------------------------------------
// EngMisc companions

float EngMiscGetSideOfLinePointIsOn2D(const Vector2d* p, const Vector2d* a, const Vector2d* b) {
  // The sign is opposite to that of EngMathGetSideOfLineAPointIsOn2D: for a = (0,0), b = (1,0) and
  // p = (0,1) this gives -1 where that gives +1. The two cannot be exchanged without turning the
  // caller's comparison round.
  return (b->x - a->x) * (a->y - p->y) - (b->y - a->y) * (a->x - p->x);
}

float EngMiscGetSideOfLinePointIsOn2DXZ(const Vector3d* p, const Vector3d* a, const Vector3d* b) {
  return (b->x - a->x) * (a->z - p->z) - (b->z - a->z) * (a->x - p->x);
}

// The dot product of a to p with a to b, so its sign tells the side of the line that crosses a at
// a right angle, positive toward b. For a = (0,0), b = (10,0) and p = (3,7) it is 30; divided by
// the squared length 100, that is 0.3 of the way along.
float EngMiscGetSideOfLinePointIsOn2DPerp(const Vector2d* p, const Vector2d* a, const Vector2d* b) {
  return (p->x - a->x) * (b->x - a->x) + (p->y - a->y) * (b->y - a->y);
}

float EngMiscGetSideOfLinePointIsOn2DPerpXZ(const Vector3d* p, const Vector3d* a,
                                            const Vector3d* b) {
  return (p->x - a->x) * (b->x - a->x) + (p->z - a->z) * (b->z - a->z);
}

EngUInt32 EngMiscGetClosestPowerOf2(EngUInt32 n) {
  // Each power p answers the values from 0.75 p up to 1.5 p.
  if (n < 2) return 2;
  // The halfway point goes to the larger power: 5 gives 4, 6 gives 8, 11 gives 8 and 12 gives 16.
  for (EngUInt32 p = 4; p <= 8192; p <<= 1) {
    if (n < p + p / 2) return p;
  }
  // From 12288 on the answer is the next power up and no longer the nearest, so 20000 gives 32768.
  return EngMathGetClosestPowerOf2Max(n);
}

// ---------------------------------------------------------------------------
// EngMatrix

EngMatrix* EngMatrix::SetIdentityMatrix() {
  *this = eng_math_identity_matrix;
  return this;
}

EngMatrix* EngMatrix::SetTranslateMatrix(float x, float y, float z) {
  SetIdentityMatrix();
  e[12] = x;
  e[13] = y;
  e[14] = z;
  return this;
}

EngMatrix* EngMatrix::SetTranslateMatrix(const Vector3d* v) {
  return v ? SetTranslateMatrix(v->x, v->y, v->z) : SetIdentityMatrix();
}

EngMatrix* EngMatrix::SetScaleMatrix(float x, float y, float z) {
  SetIdentityMatrix();
  e[0] = x;
  e[5] = y;
  e[10] = z;
  return this;
}

EngMatrix* EngMatrix::SetScaleMatrix(float s) { return SetScaleMatrix(s, s, s); }

EngMatrix* EngMatrix::SetScaleMatrix(const Vector3d* v) {
  return v ? SetScaleMatrix(v->x, v->y, v->z) : SetIdentityMatrix();
}

// A positive quarter turn takes (0,1,0) to (0,0,1).
EngMatrix* EngMatrix::SetRotateXMatrix(float a) {
  float c = Cos(a), s = Sin(a);
  SetIdentityMatrix();
  e[5] = c;
  e[6] = s;
  e[9] = -s;
  e[10] = c;
  return this;
}

// The sine signs sit the other way round than in the X and Z forms, which keeps the cyclic order:
// a positive quarter turn takes (0,0,1) to (1,0,0).
EngMatrix* EngMatrix::SetRotateYMatrix(float a) {
  float c = Cos(a), s = Sin(a);
  SetIdentityMatrix();
  e[0] = c;
  e[2] = -s;
  e[8] = s;
  e[10] = c;
  return this;
}

EngMatrix* EngMatrix::SetRotateZMatrix(float a) {
  float c = Cos(a), s = Sin(a);
  SetIdentityMatrix();
  e[0] = c;
  e[1] = s;
  e[4] = -s;
  e[5] = c;
  return this;
}

EngMatrix* EngMatrix::SetRotateXMatrixDeg(float a) { return SetRotateXMatrix(a * ENG_MATH_DEG_TO_RAD); }
EngMatrix* EngMatrix::SetRotateYMatrixDeg(float a) { return SetRotateYMatrix(a * ENG_MATH_DEG_TO_RAD); }
EngMatrix* EngMatrix::SetRotateZMatrixDeg(float a) { return SetRotateZMatrix(a * ENG_MATH_DEG_TO_RAD); }

// The product written out: a vector is turned about x, then y, then z. The signs of the sines are
// opposite to the single-axis matrices, so with x and y zero e[1] is -sin z where SetRotateZMatrix
// has +sin z, and equal angles turn the other way.
EngMatrix* EngMatrix::SetRotationXYZMatrix(float x, float y, float z) {
  float cx = Cos(x), sx = Sin(x), cy = Cos(y), sy = Sin(y), cz = Cos(z), sz = Sin(z);
  std::memset(e, 0, sizeof(e));
  e[0] = cy * cz;
  e[1] = -cy * sz;
  e[2] = sy;
  e[4] = cx * sz + sx * sy * cz;
  e[5] = cx * cz - sx * sy * sz;
  e[6] = -sx * cy;
  e[8] = sx * sz - cx * sy * cz;
  e[9] = sx * cz + cx * sy * sz;
  e[10] = cx * cy;
  e[15] = 1.0f;
  return this;
}

// Turns about z first, then y, then x, with the same direction of turning as SetRotationXYZMatrix
// and so opposite to the single-axis matrices.
EngMatrix* EngMatrix::SetRotationZYXMatrix(float x, float y, float z) {
  float cx = Cos(x), sx = Sin(x), cy = Cos(y), sy = Sin(y), cz = Cos(z), sz = Sin(z);
  std::memset(e, 0, sizeof(e));
  e[0] = cy * cz;
  e[1] = sx * sy * cz - cx * sz;
  e[2] = cx * sy * cz + sx * sz;
  e[4] = cy * sz;
  e[5] = sx * sy * sz + cx * cz;
  e[6] = cx * sy * sz - sx * cz;
  e[8] = -sy;
  e[9] = sx * cy;
  e[10] = cx * cy;
  e[15] = 1.0f;
  return this;
}

namespace {
typedef EngMatrix* (EngMatrix::*SingleAxisFunc)(float);

// Starts from the first axis' rotation and applies the second's and then the
// third's after it.
EngMatrix* RotateInOrder(EngMatrix* m, SingleAxisFunc f1, float a1, SingleAxisFunc f2, float a2,
                         SingleAxisFunc f3, float a3) {
  EngMatrix r;
  (m->*f1)(a1);
  (r.*f2)(a2);
  m->MultiplyByMatrix(&r);
  (r.*f3)(a3);
  m->MultiplyByMatrix(&r);
  return m;
}
}  // namespace

// The letters give the order in which the axes act, and angles turn as in the single-axis
// matrices. With three quarter turns, y takes (0,0,1) to (1,0,0), x leaves it there and z takes it
// to (0,1,0).
EngMatrix* EngMatrix::SetRotationYXZMatrix(float x, float y, float z) {
  return RotateInOrder(this, &EngMatrix::SetRotateYMatrix, y, &EngMatrix::SetRotateXMatrix, x,
                       &EngMatrix::SetRotateZMatrix, z);
}

EngMatrix* EngMatrix::SetRotationYZXMatrix(float x, float y, float z) {
  return RotateInOrder(this, &EngMatrix::SetRotateYMatrix, y, &EngMatrix::SetRotateZMatrix, z,
                       &EngMatrix::SetRotateXMatrix, x);
}

EngMatrix* EngMatrix::SetRotationXZYMatrix(float x, float y, float z) {
  return RotateInOrder(this, &EngMatrix::SetRotateXMatrix, x, &EngMatrix::SetRotateZMatrix, z,
                       &EngMatrix::SetRotateYMatrix, y);
}

EngMatrix* EngMatrix::SetRotationZXYMatrix(float x, float y, float z) {
  return RotateInOrder(this, &EngMatrix::SetRotateZMatrix, z, &EngMatrix::SetRotateXMatrix, x,
                       &EngMatrix::SetRotateYMatrix, y);
}

// The degree and vector forms of the six combined rotations.
#define ENG_MATRIX_ROTATION_FORMS(NAME)                                           \
  EngMatrix* EngMatrix::NAME##Deg(float x, float y, float z) {                    \
    return NAME(x * ENG_MATH_DEG_TO_RAD, y * ENG_MATH_DEG_TO_RAD,                 \
                z * ENG_MATH_DEG_TO_RAD);                                         \
  }                                                                               \
  EngMatrix* EngMatrix::NAME(const Vector3d* v) {                                 \
    return v ? NAME(v->x, v->y, v->z) : SetIdentityMatrix();                      \
  }                                                                               \
  EngMatrix* EngMatrix::NAME##Deg(const Vector3d* v) {                            \
    return v ? NAME##Deg(v->x, v->y, v->z) : SetIdentityMatrix();                 \
  }

ENG_MATRIX_ROTATION_FORMS(SetRotationXYZMatrix)
ENG_MATRIX_ROTATION_FORMS(SetRotationZYXMatrix)
ENG_MATRIX_ROTATION_FORMS(SetRotationYXZMatrix)
ENG_MATRIX_ROTATION_FORMS(SetRotationYZXMatrix)
ENG_MATRIX_ROTATION_FORMS(SetRotationXZYMatrix)
ENG_MATRIX_ROTATION_FORMS(SetRotationZXYMatrix)
#undef ENG_MATRIX_ROTATION_FORMS

EngMatrix* EngMatrix::MultiplyByMatrix(const EngMatrix* q) {
  if (!q) return this;
  // Computes q times this matrix, so q acts after what is already here: a scale by 2 followed by a
  // translation of 5 takes x = 1 to 7. The result is gathered in r because the old elements are
  // needed until the last sum, which also allows q to be this matrix.
  float r[16];
  for (int c = 0; c < 4; c++) {
    for (int row = 0; row < 4; row++) {
      float sum = 0.0f;
      for (int k = 0; k < 4; k++) sum += q->e[4 * k + row] * e[4 * c + k];
      r[4 * c + row] = sum;
    }
  }
  std::memcpy(e, r, sizeof(e));
  return this;
}

EngMatrix* EngMatrix::PreMultiplyByMatrix(const EngMatrix* q) {
  if (!q) return this;
  // Computes this matrix times q, so q acts first: the same scale and translation take x = 1 to 6
  // and then to 12.
  float r[16];
  for (int c = 0; c < 4; c++) {
    for (int row = 0; row < 4; row++) {
      float sum = 0.0f;
      for (int k = 0; k < 4; k++) sum += e[4 * k + row] * q->e[4 * c + k];
      r[4 * c + row] = sum;
    }
  }
  std::memcpy(e, r, sizeof(e));
  return this;
}

EngMatrix* EngMatrixMultiplyMatrixByMatrix(const EngMatrix* a, const EngMatrix* b, EngMatrix* out) {
  if (!a || !b || !out) return nullptr;
  // Copies keep the answer right when out is a or b.
  EngMatrix r = *a, q = *b;
  // The result is a times b, which transforms a vector by b first and then by a.
  r.PreMultiplyByMatrix(&q);
  *out = r;
  return out;
}

EngMatrix* EngMatrixLinearInterpolateTwoMatrices(const EngMatrix* a, const EngMatrix* b, float t,
                                                 EngMatrix* out) {
  if (!a || !b || !out) return nullptr;
  // Blends element by element, which does not keep a rotation rigid: halfway between 0 and 180
  // degrees about z, e[0] is 0 and the x axis collapses.
  for (int i = 0; i < 16; i++) out->e[i] = a->e[i] + (b->e[i] - a->e[i]) * t;
  return out;
}

Vector3d* EngMatrix::TransformVectorByMatrix3(float x, float y, float z, Vector3d* out) const {
  if (!out) return nullptr;
  float rx = e[0] * x + e[4] * y + e[8] * z + e[12];
  float ry = e[1] * x + e[5] * y + e[9] * z + e[13];
  float rz = e[2] * x + e[6] * y + e[10] * z + e[14];
  float w = e[3] * x + e[7] * y + e[11] * z + e[15];
  // w is 1 for plain rotations, scales and translations; a perspective matrix makes it depend on
  // depth, and the division brings the point back to ordinary coordinates. With w = 0 the
  // undivided values are returned.
  if (w != 0.0f) {
    rx /= w;
    ry /= w;
    rz /= w;
  }
  *out = {rx, ry, rz};
  return out;
}

Vector3d* EngMatrix::TransformVectorByMatrix(Vector3d* v) const {
  if (!v) return nullptr;
  // Works in place because the coordinates are passed by value before the result is written.
  return TransformVectorByMatrix3(v->x, v->y, v->z, v);
}

Vector3d* EngMatrix::TransformVectorByMatrix2(const Vector3d* in, Vector3d* out) const {
  if (!in || !out) return nullptr;
  return TransformVectorByMatrix3(in->x, in->y, in->z, out);
}

Vector2d* EngMatrix::TransformVector2dByMatrix2(const Vector2d* in, Vector2d* out) const {
  if (!in || !out) return nullptr;
  // Unlike the three-component forms, this one refuses to work in place: it logs and returns the
  // vector unchanged.
  if (in == out) {
    DebugStandardError(__PRETTY_FUNCTION__, NIMP);
    return out;
  }
  // The missing z counts as 0, so the third column plays no part.
  float x = e[0] * in->x + e[4] * in->y + e[12];
  float y = e[1] * in->x + e[5] * in->y + e[13];
  float w = e[3] * in->x + e[7] * in->y + e[15];
  if (w != 0.0f) {
    x /= w;
    y /= w;
  }
  out->x = x;
  out->y = y;
  return out;
}

EngMatrix* EngMatrix::GetInverseMatrix(EngMatrix* out, char* singular) const {
  if (!out) return nullptr;
  // Rows are read and written through (row, column) so that the elimination
  // reads like the textbook one.
  EngMatrix a = *this;
  EngMatrix inv = eng_math_identity_matrix;
  // Gauss-Jordan elimination: each step turns column j of a into the identity's column and repeats
  // the row operations on inv, which ends as the inverse. Taking the largest remaining entry as
  // pivot avoids dividing by zero or by a needlessly small number.
  for (int j = 0; j < 4; j++) {
    int pivot = j;
    float best = EngMathFabs(a(j, j));
    for (int r = j + 1; r < 4; r++) {
      if (EngMathFabs(a(r, j)) > best) {
        best = EngMathFabs(a(r, j));
        pivot = r;
      }
    }
    // No usable pivot means no inverse, and out becomes the identity. The limit is absolute, so a
    // uniform scale of 1e-9 is also treated this way.
    if (best < 1e-8f) {
      *out = eng_math_identity_matrix;
      if (singular) *singular = 0;
      return out;
    }
    if (pivot != j) {
      for (int c = 0; c < 4; c++) {
        float t = a(j, c);
        a(j, c) = a(pivot, c);
        a(pivot, c) = t;
        t = inv(j, c);
        inv(j, c) = inv(pivot, c);
        inv(pivot, c) = t;
      }
    }
    // The pivot is kept in a variable because the loop overwrites a(j, j) with 1 while the rest of
    // the row still needs the old value; f below is saved for the same reason.
    float p = a(j, j);
    for (int c = 0; c < 4; c++) {
      a(j, c) /= p;
      inv(j, c) /= p;
    }
    for (int r = 0; r < 4; r++) {
      if (r == j) continue;
      float f = a(r, j);
      if (EngMathFabs(f) <= 1e-8f) continue;
      for (int c = 0; c < 4; c++) {
        a(r, c) -= f * a(j, c);
        inv(r, c) -= f * inv(j, c);
      }
    }
  }
  *out = inv;
  return out;
}

EngMatrix* EngMatrix::SetOrthoMatrix(float left, float right, float bottom, float top,
                                     float near_z, float far_z) {
  // An empty range would divide by zero, so the matrix is left as it was.
  if (right == left || top == bottom || far_z == near_z) {
    DebugErrorAlt(__PRETTY_FUNCTION__, "Invalid parameters.");
    return this;
  }
  std::memset(e, 0, sizeof(e));
  // Maps the given box to -1 to 1 on each axis, with z = -near_z going to -1 and z = -far_z to 1.
  // With left 0 and right 800, x = 800 gives 2 - 1 = 1. A bottom greater than top flips y.
  e[0] = 2.0f / (right - left);
  e[5] = 2.0f / (top - bottom);
  e[10] = -2.0f / (far_z - near_z);
  e[12] = -(right + left) / (right - left);
  e[13] = -(top + bottom) / (top - bottom);
  e[14] = -(far_z + near_z) / (far_z - near_z);
  e[15] = 1.0f;
  return this;
}

EngMatrix* EngMatrix::SetFrustumMatrix(float left, float right, float bottom, float top,
                                       float near_z, float far_z) {
  // The bounds are not tested here, so the caller must keep each pair different.
  std::memset(e, 0, sizeof(e));
  e[0] = 2.0f * near_z / (right - left);
  e[5] = 2.0f * near_z / (top - bottom);
  e[8] = (right + left) / (right - left);
  e[9] = (top + bottom) / (top - bottom);
  e[10] = -(far_z + near_z) / (far_z - near_z);
  // Makes w equal to -z, so the later division shrinks distant points. With near 1 and far 3,
  // e[10] is -2 and e[14] is -3: z = -1 gives -1, z = -3 gives 1, and z = -2 already gives 0.5, so
  // depth is not linear.
  e[11] = -1.0f;
  e[14] = -2.0f * near_z * far_z / (far_z - near_z);
  return this;
}

EngMatrix* EngMatrix::SetPerspectiveMatrix(float fov_y_degrees, float aspect, float near_z,
                                           float far_z) {
  // Half the field of view in radians, hence 360 and not 180. At 90 degrees and near 1, h is 1,
  // and an aspect of 1.5 makes w 1.5.
  float half_angle = fov_y_degrees * ENG_MATH_PI / 360.0f;
  float h = static_cast<float>(std::tan(static_cast<double>(half_angle))) * near_z;
  float w = h * aspect;
  return SetFrustumMatrix(-w, w, -h, h, near_z, far_z);
}

EngMatrix* EngMatrix::SetLookAtMatrix(const Vector3d* eye, const Vector3d* target,
                                      const Vector3d* up) {
  if (!eye || !target || !up) return SetIdentityMatrix();
  Vector3d f, s, u;
  // Points from the target back to the eye, so what is looked at ends up at negative z: an eye at
  // (0,0,5) sees the origin at z = -5.
  Sub(eye, target, &f);
  EngMathUnifyNormal(&f);
  Cross(*up, f, &s);
  EngMathUnifyNormal(&s);
  // Recomputing the up axis makes the three axes perpendicular even when up is only roughly
  // upright. up must not be parallel to the view direction, since s and u would then be zero.
  Cross(f, s, &u);
  EngMathUnifyNormal(&u);
  SetIdentityMatrix();
  // The axes go into the rows, which makes this the inverse of a rotation holding them as columns:
  // it takes world coordinates to view coordinates.
  e[0] = s.x;
  e[4] = s.y;
  e[8] = s.z;
  e[1] = u.x;
  e[5] = u.y;
  e[9] = u.z;
  e[2] = f.x;
  e[6] = f.y;
  e[10] = f.z;
  EngMatrix t;
  t.SetTranslateMatrix(-eye->x, -eye->y, -eye->z);
  // The translation has to act before the rotation so that the eye lands on the origin, hence the
  // pre-multiplication.
  return PreMultiplyByMatrix(&t);
}

EngMatrix* EngMatrix::SetLookAtMatrixLH(const Vector3d* eye, const Vector3d* target,
                                        const Vector3d* up) {
  Vector3d f, s, u;
  Sub(target, eye, &f);
  EngMathUnifyNormal(&f);
  Cross(*up, f, &s);
  EngMathUnifyNormal(&s);
  // f and s are already unit length and perpendicular, so u needs no normalising.
  Cross(f, s, &u);
  std::memset(e, 0, sizeof(e));
  e[0] = -s.x;
  e[4] = -s.y;
  e[8] = -s.z;
  e[1] = -u.x;
  e[5] = -u.y;
  e[9] = -u.z;
  e[2] = -f.x;
  e[6] = -f.y;
  e[10] = -f.z;
  // The translation of a view matrix is minus each row times the eye. The rows here hold negated
  // axes, so the signs cancel and the plain dot products move the eye to the origin.
  e[12] = Dot(s, *eye);
  e[13] = Dot(u, *eye);
  e[14] = Dot(f, *eye);
  e[15] = 1.0f;
  return this;
}

void EngMatrix::GetRotationAngles(Vector3d* out) const {
  if (!out) return;
  double y0 = std::asin(static_cast<double>(e[2]));
  double c = std::cos(y0);
  // Near a quarter turn about y, within about 0.3 degrees, the x and z rotations share one axis
  // and cannot be told apart. The other branch then sets x to 0 and lets z carry the whole turn.
  if (std::fabs(c) > 0.005) {
    out->x = static_cast<float>(std::atan2(-e[6] / c, e[10] / c));
    out->z = static_cast<float>(std::atan2(-e[1] / c, e[0] / c));
  } else {
    out->x = 0.0f;
    out->z = static_cast<float>(std::atan2(static_cast<double>(e[4]), static_cast<double>(e[5])));
  }
  out->y = static_cast<float>(-y0);
}

EngMatrix* EngMatrix::SetOrientationMatrix() {
  float degrees;
  // Values 1, 2 and 3 select 180, 270 and 90 degrees about z, not a rising sequence. An unknown
  // value leaves the matrix untouched.
  switch (eng_main_orientation_alt) {
    case 0:
      return SetIdentityMatrix();
    case 1:
      degrees = 180.0f;
      break;
    case 2:
      degrees = 270.0f;
      break;
    case 3:
      degrees = 90.0f;
      break;
    default:
      return this;
  }
  float a = degrees * ENG_MATH_DEG_TO_RAD;
  // Single-precision cosine and sine of the float angle, as the screen turn
  // has always been computed.
  float c = std::cos(a), s = std::sin(a);
  SetIdentityMatrix();
  e[0] = c;
  e[1] = s;
  e[4] = -s;
  e[5] = c;
  return this;
}

EngMatrix* EngMatrix::GetDxMatrix() {
  for (int r = 0; r < 4; r++) {
    // Starting past the diagonal swaps each pair once; a full loop would swap them back.
    for (int c = r + 1; c < 4; c++) {
      float t = e[4 * c + r];
      e[4 * c + r] = e[4 * r + c];
      e[4 * r + c] = t;
    }
  }
  return this;
}

// Transposing twice restores the matrix, so the same step converts both ways.
EngMatrix* EngMatrix::ConvertFromDxMatrix() { return GetDxMatrix(); }

EngMatrixDxMatrix* EngMatrix::GetDxMatrix(EngMatrixDxMatrix* out) const {
  if (!out) return nullptr;
  // Copies the elements in stored order without the transpose done by the form that takes no
  // argument, so the two give different layouts.
  std::memcpy(out->m, e, sizeof(e));
  return out;
}

EngMatrix* EngMatrix::ConvertFromDxMatrix(const EngMatrixDxMatrix* in) {
  if (in) std::memcpy(e, in->m, sizeof(e));
  return this;
}
