/*
 * Checks the scalar, vector, angle and area helpers and EngMatrix against values worked out by
 * hand. Matrices are tested by what they do to points, through Transform, or element by element
 * through ExpectMatrixNear, with the single-axis rotations serving as the reference for the
 * combined ones. There is no fixture: a test that reads the log clears it and turns the time
 * prefix off and on itself, and the one that changes eng_main_orientation_alt sets it back to 0.
 * Elements are stored column by column, so the translation sits in e[12] to e[14].
 */
#include "EngTestFiles.h"
#include "EngMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "EngDebug.h"
#include "EngOrientation.h"

namespace {


// A tolerance of 0 demands equal elements, which some callers use to prove a matrix was left
// untouched.
void ExpectMatrixNear(const EngMatrix& a, const EngMatrix& b, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; i++) EXPECT_NEAR(a.e[i], b.e[i], tolerance) << "element " << i;
}

// Works on a copy, as TransformVectorByMatrix writes its result over the input. The result is
// already divided by w, which the projection tests rely on.
Vector3d Transform(const EngMatrix& m, float x, float y, float z) {
  Vector3d v{x, y, z};
  m.TransformVectorByMatrix(&v);
  return v;
}

}  // namespace

TEST(EngMath, RoundingTakesAnExactHalfTowardZero) {
  // Exact halves tell this rule from the usual ones: 2.5 gives 2 and -2.5 gives -2, while 2.5001
  // already gives 3. The float, double and long versions must agree on each row.
  struct {
    float in;
    EngInt32 out;
  } cases[] = {{2.5f, 2}, {-2.5f, -2}, {2.5001f, 3}, {2.6f, 3}, {-2.6f, -3},
               {0.5f, 0}, {-0.5f, 0},  {1.49f, 1},   {0.0f, 0}, {7.0f, 7}};
  for (auto& c : cases) {
    EXPECT_EQ(EngMathRound(c.in), c.out) << c.in;
    EXPECT_EQ(EngMathRoundDouble(c.in), c.out) << c.in;
    EXPECT_EQ(EngMathRoundLong(c.in), c.out) << c.in;
  }
  // Out of the 32-bit range the result saturates (NaN gives 0).
  EXPECT_EQ(EngMathRound(1e30f), 2147483647);
  // The minimum is written as a subtraction because 2147483648 does not fit a 32-bit int literal.
  EXPECT_EQ(EngMathRoundDouble(-1e300), -2147483647 - 1);
  EXPECT_EQ(EngMathRoundDouble(std::nan("")), 0);
  // Negative input gives 0 rather than wrapping to a huge unsigned value.
  EXPECT_EQ(EngMathRoundFloatToUnsignedLong(-3.7f), 0u);
  // 3.5 gives 3, which also rules out rounding halves to the even neighbour, as that would give 4.
  EXPECT_EQ(EngMathRoundFloatToUnsignedLong(3.5f), 3u);
  // Despite the name this rounds: 1234.56 becomes 1235 and is scaled back to 1.235.
  EXPECT_FLOAT_EQ(EngMathTruncateFloat(1.23456f, 3), 1.235f);
  EXPECT_FLOAT_EQ(EngMathTruncateFloat(0.0125f, 3), 0.012f);  // 12.5 rounds toward zero
}

// Numbers read from files: truncation and sums that cannot overflow, and the
// range check that refuses NaN and infinities.
TEST(EngMath, SaturatingConversionsSumsAndRanges) {
  const float inf = INFINITY;
  // 2147483520 is the largest float below 2^31, so it must pass through unsaturated.
  struct {
    float in;
    EngInt32 out;
  } truncations[] = {{2.9f, 2},           {-2.9f, -2},          {1e30f, 2147483647},     {-1e30f, -2147483647 - 1},
                     {inf, 2147483647},   {-inf, -2147483647 - 1}, {std::nanf(""), 0}, {2147483520.0f, 2147483520}};
  for (auto& c : truncations) EXPECT_EQ(EngMathTruncate(c.in), c.out) << c.in;
  EXPECT_EQ(EngMathAddSaturated(2147483000, 1000), 2147483647);
  EXPECT_EQ(EngMathAddSaturated(-2147483000, -1000), -2147483647 - 1);
  EXPECT_EQ(EngMathAddSaturated(5, -7), -2);
  // Plain unsigned addition would wrap to 0xF00 here.
  EXPECT_EQ(EngMathAddSaturatedUnsigned(0xFFFFFF00u, 0x1000u), 0xFFFFFFFFu);
  EXPECT_EQ(EngMathAddSaturatedUnsigned(3u, 4u), 7u);
  // The areas are tested against a 10x10 space. Touching the far edge is allowed (5 + 5), passing
  // it is not (5 + 6), and an empty area at (10, 10) still fits. The rows with 2147483647 would
  // overflow if position and size were added in 32 bits, and a negative size is refused.
  struct {
    EngInt32 x, y, w, h;
    bool inside;
  } areas[] = {{0, 0, 10, 10, true},         {5, 5, 5, 5, true},          {5, 5, 6, 5, false},
               {-1, 0, 2, 2, false},         {0, 0, -1, 2, false},        {2147483647, 0, 1, 1, false},
               {9, 9, 2147483647, 1, false}, {10, 10, 0, 0, true}};
  for (auto& a : areas) EXPECT_EQ(EngMathIsAreaInside(a.x, a.y, a.w, a.h, 10, 10) != 0, a.inside) << a.x << "," << a.w;
  EXPECT_TRUE(EngMathIsInRange(1.0f, -1.0f, 1.0f));
  // NaN fails all ordered comparisons, so the check has to ask whether the value is within the
  // bounds; asking whether it is below or above them would let NaN pass.
  for (float bad : {1.0001f, -2.0f, inf, -inf, std::nanf("")}) EXPECT_FALSE(EngMathIsInRange(bad, -1.0f, 1.0f)) << bad;
}

TEST(EngMath, TruncateFloatRefusesOtherPlaceCounts) {
  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  // Only 3 places were accepted above; with 2 the value comes back unchanged and the refusal is
  // logged.
  EXPECT_FLOAT_EQ(EngMathTruncateFloat(1.23456f, 2), 1.23456f);
  EXPECT_NE(std::strstr(LastLogLine().c_str(), "Num decimal places = 2 not implemented yet"), nullptr);
  DebugAddTimeToLogs(1);
}

TEST(EngMath, ScalarHelpers) {
  EXPECT_FLOAT_EQ(EngMathClamp(5.0f, 10.0f, 2.0f), 2.0f);  // min above max answers max
  EXPECT_EQ(EngMathClamp(5, 10, 2), 2);
  EXPECT_EQ(EngMathClamp(-3, 0, 9), 0);
  EXPECT_EQ(EngMathClamp(4, 0, 9), 4);
  EXPECT_EQ(EngMathGetSignFloat(-0.1f), -1.0f);
  EXPECT_EQ(EngMathGetSignFloat(0.0f), 0.0f);
  // Zero counts as sharing a sign with either side.
  EXPECT_TRUE(EngMathSameSignFloat(0.0f, -1.0f));
  EXPECT_TRUE(EngMathSameSignFloat(0.0f, 1.0f));
  EXPECT_FALSE(EngMathSameSignFloat(-1.0f, 1.0f));
  EXPECT_EQ(EngMathAbs(-4), 4);
  EXPECT_EQ(EngMathDabs(-4.5), 4.5);

  // The two functions differ on purpose in this table. The first rounds up to the next power, so 5
  // gives 8 and 0 gives 1. The second never goes below 2 here and switches at the midpoint in the
  // lower rows: 5 gives 4, 6 gives 8, 1535 gives 1024 and 1536 gives 2048. The row for 20000 pins
  // 32768, although 16384 is nearer.
  struct {
    EngUInt32 n, max_form, table_form;
  } powers[] = {{0, 1, 2},     {1, 1, 2},          {2, 2, 4},         {5, 8, 4},
                {6, 8, 8},     {11, 16, 8},        {1024, 1024, 1024}, {1535, 2048, 1024},
                {1536, 2048, 2048}, {12287, 16384, 8192}, {12288, 16384, 16384},
                {20000, 32768, 32768}};
  for (auto& p : powers) {
    EXPECT_EQ(EngMathGetClosestPowerOf2Max(p.n), p.max_form) << p.n;
    EXPECT_EQ(EngMiscGetClosestPowerOf2(p.n), p.table_form) << p.n;
  }
  // The highest power that fits in 32 bits must return itself, as one more doubling would overflow
  // to 0.
  EXPECT_EQ(EngMathGetClosestPowerOf2Max(0x80000000u), 0x80000000u);
}

TEST(EngMath, LogarithmicCurveMapsZeroAndOneToThemselvesAndNotesOutOfRange) {
  EXPECT_EQ(EngMathGetLogarithmicValueRangeZeroToOne(0.0f), 0.0f);
  EXPECT_EQ(EngMathGetLogarithmicValueRangeZeroToOne(1.0f), 1.0f);
  // The curve is (e^v - 1) / (e - 1): for 0.5 that is 0.64872 / 1.71828, about 0.3775.
  EXPECT_NEAR(EngMathGetLogarithmicValueRangeZeroToOne(0.5f), 0.3775f, 1e-4f);
  // The double version applies the curve twice, so it equals the single curve taken at 0.3775407.
  EXPECT_NEAR(EngMathGetDoubleLogarithmicValueRangeZeroToOne(0.5f),
              EngMathGetLogarithmicValueRangeZeroToOne(0.3775407f), 1e-6f);
  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  // Out-of-range input is noted but not clamped: 2 gives about 3.718.
  float v = EngMathGetLogarithmicValueRangeZeroToOne(2.0f);
  EXPECT_NEAR(v, (std::exp(2.0f) - 1.0f) / 1.7182817f, 1e-5f);
  EXPECT_NE(std::strstr(LastLogLine().c_str(), "Warning: Value is > 1.0."), nullptr);
  EngMathGetLogarithmicValueRangeZeroToOne(-1.0f);
  EXPECT_NE(std::strstr(LastLogLine().c_str(), "Warning: Value is negative."), nullptr);
  EXPECT_EQ(DebugGetMessage(0)->code, DEBUG_MSG_NOTE);
  DebugAddTimeToLogs(1);
}

TEST(EngMath, VectorAlgebra) {
  Vector3d a{1, 2, 3}, b{4, 5, 6}, out{};
  EXPECT_FLOAT_EQ(EngMathDotProduct(&a, &b), 32.0f);
  // The components are 2*6 - 3*5, 3*4 - 1*6 and 1*5 - 2*4.
  EngMathGetVectorCrossProduct(&out, &a, &b);
  EXPECT_FLOAT_EQ(out.x, -3.0f);
  EXPECT_FLOAT_EQ(out.y, 6.0f);
  EXPECT_FLOAT_EQ(out.z, -3.0f);
  // With the output aliasing an input, all components must be computed before any is stored. If x
  // were already -3, y would come out as 3*4 + 3*6 = 30 instead of 6.
  EngMathGetVectorCrossProduct(&a, &a, &b);  // in place
  EXPECT_FLOAT_EQ(a.x, -3.0f);
  EXPECT_FLOAT_EQ(a.y, 6.0f);
  EXPECT_FLOAT_EQ(a.z, -3.0f);

  Vector3d p{0, 0, 0}, q{3, 4, 12};
  EXPECT_FLOAT_EQ(EngMathGetLineLength3D(&p, &q), 13.0f);
  // A null point gives length 0 instead of a crash.
  EXPECT_EQ(EngMathGetLineLength3D(nullptr, &q), 0.0f);
  EXPECT_FLOAT_EQ(EngMathGetVectorMagnitudeSquared(&q), 169.0f);
  Vector2d u{1, 1}, w{4, 5};
  EXPECT_FLOAT_EQ(EngMathGetLineLength2D(&u, &w), 5.0f);
  EXPECT_FLOAT_EQ(EngMathGetLineLength2D(1.0f, 1.0f, 4.0f, 5.0f), 5.0f);
  // The two-argument form takes the differences directly, not two points.
  EXPECT_FLOAT_EQ(EngMathGetLineLength2D(3.0f, 4.0f), 5.0f);
  EXPECT_EQ(EngMathGetLineLength2D(&u, nullptr), 0.0f);

  EngMathUnifyNormal(&q);
  EXPECT_FLOAT_EQ(q.x, 3.0f / 13.0f);
  EXPECT_FLOAT_EQ(q.z, 12.0f / 13.0f);
  // Dividing by its zero length would turn the components into NaN.
  EngVector zero{0, 0, 0};
  EngMathUnifyNormal(&zero);  // a zero vector stays as it is
  EXPECT_EQ(zero.x, 0.0f);
  EngMathUnifyNormal(static_cast<Vector3d*>(nullptr));
}

TEST(EngMath, PlanesAndSides) {
  Vector3d p1{0, 0, 5}, p2{1, 0, 5}, p3{0, 1, 5};
  EngMathPlane plane;
  // The normal follows the point order: (p2 - p1) x (p3 - p1) is +z here, so swapping two points
  // would flip the signs of c and d.
  EngMathGetPlaneFromThreePoints(&p1, &p2, &p3, &plane);
  EXPECT_FLOAT_EQ(plane.c, 1.0f);
  EXPECT_FLOAT_EQ(plane.d, -5.0f);
  Vector3d above{3, 3, 7};
  // With a unit normal this is the signed distance: 7 - 5 = 2.
  EXPECT_FLOAT_EQ(EngMathGetPlanePointDotProduct(&plane, &above), 2.0f);
  EXPECT_EQ(EngMathGetPlanePointDotProduct(nullptr, &above), 0.0f);
  EngMathPlane big{0, 0, 4, -20};
  // d has to be divided by the normal's length along with c, or the plane would move: -20 / 4
  // keeps it at z = 5.
  EngMathNormalisePlane(&big);
  EXPECT_FLOAT_EQ(big.c, 1.0f);
  EXPECT_FLOAT_EQ(big.d, -5.0f);
  Vector3d n;
  EngMathPlane tilted{3, 0, 4, 0};
  EngMathGetPlaneNormal(&tilted, &n);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);

  Vector2d a{0, 0}, b{10, 0}, left{5, 2}, right{5, -3}, on{20, 0};
  EXPECT_GT(EngMathGetSideOfLineAPointIsOn2D(&left, &a, &b), 0.0f);
  EXPECT_LT(EngMathGetSideOfLineAPointIsOn2D(&right, &a, &b), 0.0f);
  EXPECT_EQ(EngMathGetSideOfLineAPointIsOn2D(&on, &a, &b), 0.0f);
  // The EngMisc version has the opposite sign convention, so the two are not interchangeable.
  EXPECT_FLOAT_EQ(EngMiscGetSideOfLinePointIsOn2D(&left, &a, &b),
                  -EngMathGetSideOfLineAPointIsOn2D(&left, &a, &b));
  EXPECT_FLOAT_EQ(EngMathGetDistanceAndSideOfPointFromLine2D(&right, &a, &b), -3.0f);
  // Two equal points define no direction; the answer is 0 even for a point away from them, which
  // avoids dividing by a zero length.
  EXPECT_FLOAT_EQ(EngMathGetDistanceAndSideOfPointFromLine2D(&left, &a, &a), 0.0f);
  Vector2d off{1, 1};
  EXPECT_FLOAT_EQ(EngMathGetDistanceAndSideOfPointFromLine2D(&off, &a, &a), 0.0f);
  // This measures along the line and not across it: the dot product of (5, 2) with (10, 0) is 50.
  // The sign tells on which side of the perpendicular through a the point lies.
  EXPECT_FLOAT_EQ(EngMiscGetSideOfLinePointIsOn2DPerp(&left, &a, &b), 50.0f);
  Vector2d behind{-1, 7};
  EXPECT_LT(EngMiscGetSideOfLinePointIsOn2DPerp(&behind, &a, &b), 0.0f);
  // The XZ forms must ignore y, so the line is placed at y = 9 and the point at 0.
  Vector3d pa{0, 9, 0}, pb{10, 9, 0}, pleft{5, 0, 2};
  EXPECT_FLOAT_EQ(EngMiscGetSideOfLinePointIsOn2DXZ(&pleft, &pa, &pb), -20.0f);
  EXPECT_FLOAT_EQ(EngMiscGetSideOfLinePointIsOn2DPerpXZ(&pleft, &pa, &pb), 50.0f);
}

TEST(EngMath, PointInTriangleCountsEdgesAsInside) {
  Vector3d a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
  // (2, 2) lies on the slanted edge x + y = 4 and counts as inside; (3, 3) lies beyond it.
  struct {
    Vector3d p;
    bool inside;
  } cases[] = {{{1, 1, 0}, true}, {{2, 0, 0}, true}, {{2, 2, 0}, true},
               {{0, 0, 0}, true}, {{3, 3, 0}, false}, {{-0.1f, 1, 0}, false}};
  for (auto& t : cases) {
    EXPECT_EQ(EngMathIsPointInTriangle(&t.p, &a, &b, &c) != 0, t.inside) << t.p.x << "," << t.p.y;
  }
}

TEST(EngMath, LineAgainstTriangle) {
  Vector3d c0{0, 0, 0}, c1{1, 0, 0}, c2{0, 1, 0};
  Vector3d down{0, 0, -1}, origin{0.25f, 0.25f, 5};
  float t = 0, u = 0, v = 0;
  // t is measured in multiples of the direction vector, and u and v are the weights towards c1 and
  // c2.
  ASSERT_TRUE(EngMathDoesLineIntersectTriangle(&origin, &down, &c0, &c1, &c2, &t, &u, &v));
  EXPECT_FLOAT_EQ(t, 5.0f);
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(v, 0.25f);

  // A line, not a ray: the triangle behind the origin is hit at a negative t.
  Vector3d below{0.25f, 0.25f, -2};
  ASSERT_TRUE(EngMathDoesLineIntersectTriangle(&below, &down, &c0, &c1, &c2, &t, &u, &v));
  EXPECT_FLOAT_EQ(t, -2.0f);

  // Missing on the far side of the hypotenuse; u is stored before v fails.
  Vector3d outside{0.75f, 0.75f, 5};
  // t is preset to 99 to prove that a miss does not write it. Here u + v = 1.5, beyond the limit
  // of 1.
  t = 99;
  EXPECT_FALSE(EngMathDoesLineIntersectTriangle(&outside, &down, &c0, &c1, &c2, &t, &u, &v));
  EXPECT_FLOAT_EQ(u, 0.75f);
  EXPECT_FLOAT_EQ(v, 0.75f);
  EXPECT_EQ(t, 99.0f);

  // Parallel to the plane.
  Vector3d along{1, 0, 0};
  EXPECT_FALSE(EngMathDoesLineIntersectTriangle(&origin, &along, &c0, &c1, &c2, &t, &u, &v));
}

TEST(EngMath, AnglesOfDirections) {
  // Angles run counterclockwise from +x and stay within 0 to two pi, so (-1, -1) gives 5 pi / 4
  // where atan2 would give -3 pi / 4. The zero direction is defined as 0.
  struct {
    float dx, dy, angle;
  } cases[] = {{0, 0, 0},
               {0, 1, ENG_MATH_HALF_PI},
               {0, -1, ENG_MATH_THREE_HALF_PI},
               {1, 0, 0},
               {-1, 0, ENG_MATH_PI},
               {1, 1, ENG_MATH_PI / 4},
               {-1, 1, 3 * ENG_MATH_PI / 4},
               {-1, -1, 5 * ENG_MATH_PI / 4},
               {1, -1, 7 * ENG_MATH_PI / 4}};
  for (auto& c : cases) {
    EXPECT_NEAR(EngMathGetAngleFromDirection(c.dx, c.dy), c.angle, 1e-6f) << c.dx << "," << c.dy;
  }
  // The direction runs from the first point to the second: (0, -1).
  EXPECT_NEAR(EngMathGetAngleBetweenTwoPoints(1, 1, 1, 0), ENG_MATH_THREE_HALF_PI, 1e-6f);
}

TEST(EngMath, AngleRangesIncludeTheLowerBoundOnly) {
  // The upper bound wraps to the lower one, so pi becomes -pi and 360 becomes 0. The row with -730
  // needs three full turns added to reach 350, so one correction step is not enough.
  struct {
    void (*keep)(float*);
    float in, out;
  } cases[] = {{EngMathKeepAngleBetween0AndTwoPi, ENG_MATH_TWO_PI, 0.0f},
               {EngMathKeepAngleBetween0AndTwoPi, -1.0f, ENG_MATH_TWO_PI - 1.0f},
               {EngMathKeepAngleBetween0AndTwoPi, 0.0f, 0.0f},
               {EngMathKeepAngleBetweenMinusPiAndPi, ENG_MATH_PI, -ENG_MATH_PI},
               {EngMathKeepAngleBetweenMinusPiAndPi, -ENG_MATH_PI, -ENG_MATH_PI},
               {EngMathKeepAngleBetween0And360, 360.0f, 0.0f},
               {EngMathKeepAngleBetween0And360, -730.0f, 350.0f},
               {EngMathKeepAngleBetweenMinus180And180, 180.0f, -180.0f},
               {EngMathKeepAngleBetweenMinus180And180, 539.0f, 179.0f}};
  for (auto& c : cases) {
    float a = c.in;
    c.keep(&a);
    EXPECT_NEAR(a, c.out, 1e-5f) << c.in;
  }
}

TEST(EngMath, AngleAveragesAndInterpolationTakeTheShortWay) {
  // 0.2 is taken as 0.2 + two pi = 6.4832, and the mean with 6.0 is 6.2416. A plain mean of 3.1
  // would point the opposite way.
  EXPECT_NEAR(EngMathAverage2AngsRad(6.0f, 0.2f), 6.2415929f, 1e-5f);
  EXPECT_NEAR(EngMathAverage2AngsRad(0.2f, 6.0f), 6.2415929f, 1e-5f);
  EXPECT_NEAR(EngMathAverage2AngsRad(1.0f, 2.0f), 1.5f, 1e-6f);
  // The short way from 3 to -3 crosses pi. The midpoint is pi itself, which the half-open range
  // reports as -pi.
  EXPECT_FLOAT_EQ(EngMathInterpolateTwoAnglesRad(3.0f, -3.0f, 0.5f), -3.1415927f);
  EXPECT_NEAR(EngMathInterpolateTwoAnglesRad(0.0f, 1.0f, 0.25f), 0.25f, 1e-6f);
  // Equal inputs come back without being wrapped, so the result can lie outside the usual range.
  EXPECT_EQ(EngMathInterpolateTwoAnglesRad(7.0f, 7.0f, 0.5f), 7.0f);  // equal: unchanged
  // The result is first minus second, taken the short way: 0.1 - 6.2 = -6.1, and adding two pi
  // gives about 0.183. Swapping the arguments flips the sign.
  EXPECT_NEAR(EngMathGetDifferenceBetweenAnglesCenterPiRad(0.1f, 6.2f), 0.1f + ENG_MATH_TWO_PI - 6.2f,
              1e-5f);
  EXPECT_NEAR(EngMathGetDifferenceBetweenAnglesCenterPiRad(6.2f, 0.1f), 6.2f - ENG_MATH_TWO_PI - 0.1f,
              1e-5f);
  EXPECT_FLOAT_EQ(EngMathGetDifferenceBetweenAnglesCenterPiRad(1.0f, 0.5f), 0.5f);
}

TEST(EngMath, Interpolation) {
  EXPECT_EQ(EngMathInterpolateTwoFloats(2.0f, 2.0f, 100.0f), 2.0f);
  // The factor is not limited to 0..1: 2 + 1.5 * 2 extrapolates to 5.
  EXPECT_FLOAT_EQ(EngMathInterpolateTwoFloats(2.0f, 4.0f, 1.5f), 5.0f);
  Vector3d a{0, 10, 1}, b{10, 20, 1}, out;
  EXPECT_TRUE(EngMathInterpolateTwoVector3ds(&a, &b, 0.5f, &out));
  EXPECT_FLOAT_EQ(out.x, 5.0f);
  EXPECT_FLOAT_EQ(out.y, 15.0f);
  EXPECT_FALSE(EngMathInterpolateTwoVector3ds(&a, &b, 0.5f, nullptr));
  Dimension da{0, 0, 10, 10}, db{10, 10, 30, 30}, dout;
  EXPECT_TRUE(EngMathInterpolateTwoDimensions(&da, &db, 0.25f, &dout));
  // 10 + 0.25 * 20.
  EXPECT_FLOAT_EQ(dout.width, 15.0f);
  ColourRGBA ca{1, 0, 0, 1}, cb{0, 0, 1, 0}, cout;
  EXPECT_TRUE(EngMathInterpolateTwoColourRGBAs(&ca, &cb, 0.5f, &cout));
  EXPECT_FLOAT_EQ(cout.b, 0.5f);
  EXPECT_FLOAT_EQ(cout.a, 0.5f);

  EngMatrix m1, m2, m;
  m1.SetIdentityMatrix();
  m2.SetScaleMatrix(3.0f);
  EXPECT_EQ(EngMatrixLinearInterpolateTwoMatrices(&m1, &m2, 0.5f, &m), &m);
  // Elements are blended one by one: e[0] is the mean of 1 and 3, and e[15] is 1 in both inputs.
  EXPECT_FLOAT_EQ(m.e[0], 2.0f);
  EXPECT_FLOAT_EQ(m.e[15], 1.0f);
  EXPECT_EQ(EngMatrixLinearInterpolateTwoMatrices(&m1, nullptr, 0.5f, &m), nullptr);
}

TEST(EngMath, AreasIncludeLeftAndTopEdgesOnly) {
  Dimension d{10, 20, 100, 50};
  // The right edge is at 110 and the bottom at 70; both are excluded, so adjoining areas do not
  // share a point.
  struct {
    float x, y;
    bool in;
  } cases[] = {{10, 20, true}, {109.9f, 69.9f, true}, {110, 30, false}, {50, 70, false},
               {9.9f, 30, false}};
  for (auto& c : cases) {
    EXPECT_EQ(EngMathIsPointInArea(c.x, c.y, &d) != 0, c.in) << c.x << "," << c.y;
    Vector2d p{c.x, c.y};
    EXPECT_EQ(EngMathIsPointInArea(&p, &d) != 0, c.in);
  }
  DimensionVars v;
  ASSERT_TRUE(EngMathFillDimensionVars(&d, &v));
  EXPECT_FLOAT_EQ(v.center_x, 60.0f);
  EXPECT_FLOAT_EQ(v.right, 110.0f);
  EXPECT_FLOAT_EQ(v.center_y, 45.0f);
  EXPECT_FLOAT_EQ(v.bottom, 70.0f);
  // Odd sizes in integer form: 5 / 2 gives 2, and the centre is the left edge plus that half, -10
  // + 2 = -8.
  IDimension id{-10, 0, 5, 7};
  IDimensionVars iv;
  ASSERT_TRUE(EngMathFillDimensionVars(&id, &iv));
  EXPECT_EQ(iv.half_width, 2);
  EXPECT_EQ(iv.center_x, -8);
  EXPECT_EQ(iv.half_height, 3);
  IDimensionVars2 iv2;
  ASSERT_TRUE(EngMathFillDimensionVars2(&id, &iv2));
  EXPECT_EQ(iv2.left, -10);
  EXPECT_EQ(iv2.right, -5);
  EXPECT_EQ(iv2.height, 7);
  DimensionVars2 v2;
  ASSERT_TRUE(EngMathFillDimensionVars2(&d, &v2));
  EXPECT_FLOAT_EQ(v2.top, 20.0f);
  EXPECT_FLOAT_EQ(v2.half_width, 50.0f);

  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  // The cast picks the Dimension overload; a bare nullptr would be ambiguous with the IDimension
  // one.
  EXPECT_FALSE(EngMathFillDimensionVars(static_cast<const Dimension*>(nullptr), &v));
  EXPECT_NE(std::strstr(LastLogLine().c_str(), "Bad parameters."), nullptr);
  // The next failure logs the same text, so the log is emptied to keep the earlier line from
  // satisfying the check.
  DebugClearLog(0);
  EXPECT_FALSE(EngMathIsPointInArea(1.0f, 1.0f, nullptr));
  EXPECT_NE(std::strstr(LastLogLine().c_str(), "Bad parameters."), nullptr);
  DebugAddTimeToLogs(1);
}

TEST(EngMath, VectorFromRandomRanges) {
  // A fixed seed makes the run repeatable.
  srand(3);
  // Minimum and maximum are paired per axis. The maximum is excluded, except that an empty range
  // such as 7 to 7 yields exactly 7.
  EngMathRange3Var r{1, 2, -5, -4, 7, 7};
  for (int i = 0; i < 100; i++) {
    Vector3d v{};
    EngMathSetVector3dFromRange3Var(&v, &r);
    EXPECT_GE(v.x, 1.0f);
    EXPECT_LT(v.x, 2.0f);
    EXPECT_GE(v.y, -5.0f);
    EXPECT_LT(v.y, -4.0f);
    EXPECT_EQ(v.z, 7.0f);
  }
}

TEST(EngMath, Range3VarActivity) {
  // One axis with its minimum below its maximum is enough to be active; equal or reversed bounds
  // do not count.
  EngMathRange3Var none{0, 0, 0, 0, 0, 0}, reversed{1, -1, 2, 0, 5, 4}, y_only{0, 0, -1, 1, 0, 0};
  EXPECT_FALSE(EngMathCheckIfRange3VarActive(&none));
  EXPECT_FALSE(EngMathCheckIfRange3VarActive(&reversed));
  EXPECT_TRUE(EngMathCheckIfRange3VarActive(&y_only));
}

TEST(EngMatrix, MultiplyAppliesAfterAndPreMultiplyBefore) {
  EngMatrix t, s;
  s.SetScaleMatrix(2.0f);
  t.SetTranslateMatrix(1, 2, 3);
  // pre becomes t * s, so the point is scaled first and then moved: 1*2 + 1 = 3.
  EngMatrix pre = t;
  pre.PreMultiplyByMatrix(&s);
  Vector3d p = Transform(pre, 1, 1, 1);
  EXPECT_FLOAT_EQ(p.x, 3.0f);
  EXPECT_FLOAT_EQ(p.y, 4.0f);
  EXPECT_FLOAT_EQ(p.z, 5.0f);
  // post moves first and scales afterwards: (1 + 1) * 2 = 4.
  EngMatrix post = t;
  post.MultiplyByMatrix(&s);
  p = Transform(post, 1, 1, 1);
  EXPECT_FLOAT_EQ(p.x, 4.0f);
  EXPECT_FLOAT_EQ(p.y, 6.0f);
  EXPECT_FLOAT_EQ(p.z, 8.0f);

  EngMatrix ab;
  EXPECT_EQ(EngMatrixMultiplyMatrixByMatrix(&t, &s, &ab), &ab);
  ExpectMatrixNear(ab, pre);
  EngMatrix alias = s;  // out is also b
  // Writing into b while still reading it would spoil the product, so the result must not be built
  // directly in the output.
  EngMatrixMultiplyMatrixByMatrix(&t, &alias, &alias);
  ExpectMatrixNear(alias, pre);
  EXPECT_EQ(EngMatrixMultiplyMatrixByMatrix(&t, nullptr, &ab), nullptr);

  EngMatrix unchanged = t;
  // A null operand leaves the matrix as it is and still returns it, which keeps the chain valid.
  unchanged.MultiplyByMatrix(nullptr)->PreMultiplyByMatrix(nullptr);
  ExpectMatrixNear(unchanged, t, 0.0f);
  EXPECT_EQ(t(0, 3), 1.0f);  // (row, column) reads the translation column
  EXPECT_EQ(t(2, 3), 3.0f);
}

TEST(EngMatrix, RotationsTurnCounterClockwise) {
  // Each quarter turn carries one axis to the next: x to y about Z, y to z about X, and z to x
  // about Y.
  EngMatrix r;
  r.SetRotateZMatrix(ENG_MATH_HALF_PI);
  Vector3d p = Transform(r, 1, 0, 0);
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
  r.SetRotateXMatrixDeg(90.0f);
  p = Transform(r, 0, 1, 0);
  EXPECT_NEAR(p.z, 1.0f, 1e-6f);
  r.SetRotateYMatrix(ENG_MATH_HALF_PI);
  p = Transform(r, 0, 0, 1);
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
}

TEST(EngMatrix, CombinedRotationsMatchSingleAxisOnes) {
  const float a = 0.7f;
  EngMatrix m, single;
  // The families differ in sign: XYZ and ZYX turn by the negated angle, while YXZ and ZXY turn by
  // the angle as given.
  m.SetRotationXYZMatrix(a, 0, 0);
  ExpectMatrixNear(m, *single.SetRotateXMatrix(-a));
  m.SetRotationXYZMatrix(0, 0, a);
  ExpectMatrixNear(m, *single.SetRotateZMatrix(-a));
  m.SetRotationZYXMatrix(0, a, 0);
  ExpectMatrixNear(m, *single.SetRotateYMatrix(-a));
  m.SetRotationYXZMatrix(0, a, 0);
  ExpectMatrixNear(m, *single.SetRotateYMatrix(a));
  m.SetRotationZXYMatrixDeg(0, 0, 40.0f);
  ExpectMatrixNear(m, *single.SetRotateZMatrixDeg(40.0f));

  // The axis named first turns first: YXZ is Z * X * Y.
  EngMatrix rx, ry, rz, expected;
  rx.SetRotateXMatrix(0.3f);
  ry.SetRotateYMatrix(0.5f);
  rz.SetRotateZMatrix(0.9f);
  expected = ry;
  // MultiplyByMatrix applies its operand afterwards, so this chain reads in turning order: Y, X,
  // Z.
  expected.MultiplyByMatrix(&rx)->MultiplyByMatrix(&rz);
  m.SetRotationYXZMatrix(0.3f, 0.5f, 0.9f);
  ExpectMatrixNear(m, expected);
  Vector3d angles{0.3f, 0.5f, 0.9f};
  m.SetRotationYXZMatrix(&angles);
  ExpectMatrixNear(m, expected);
  // A null angle vector gives the identity and does not keep the previous rotation.
  m.SetRotationXYZMatrix(static_cast<const Vector3d*>(nullptr));
  ExpectMatrixNear(m, eng_math_identity_matrix, 0.0f);

  // XYZ turns by -x about X, then -y about Y, then -z about Z.
  expected = *rx.SetRotateXMatrix(-0.3f);
  // The setters return their own matrix, so rx, ry and rz can be refilled with negated angles
  // inside the chain.
  expected.MultiplyByMatrix(ry.SetRotateYMatrix(-0.5f))->MultiplyByMatrix(rz.SetRotateZMatrix(-0.9f));
  m.SetRotationXYZMatrix(0.3f, 0.5f, 0.9f);
  ExpectMatrixNear(m, expected);
  expected = *rz.SetRotateZMatrix(-0.9f);
  expected.MultiplyByMatrix(ry.SetRotateYMatrix(-0.5f))->MultiplyByMatrix(rx.SetRotateXMatrix(-0.3f));
  m.SetRotationZYXMatrix(0.3f, 0.5f, 0.9f);
  ExpectMatrixNear(m, expected);
}

TEST(EngMatrix, RotationAnglesReadBack) {
  EngMatrix m;
  Vector3d out;
  m.SetRotationXYZMatrix(0.3f, 0.5f, 0.9f);
  // The angles do not round-trip unchanged: after SetRotationXYZMatrix, y comes back with its sign
  // reversed.
  m.GetRotationAngles(&out);
  EXPECT_NEAR(out.x, 0.3f, 1e-5f);
  EXPECT_NEAR(out.y, -0.5f, 1e-5f);
  EXPECT_NEAR(out.z, 0.9f, 1e-5f);
}

TEST(EngMatrix, InverseAndSingularMatrices) {
  EngMatrix scale, inv;
  scale.SetScaleMatrix(2.0f);
  char flag = 1;
  EXPECT_EQ(scale.GetInverseMatrix(&inv, &flag), &inv);
  EXPECT_EQ(flag, 1);
  EngMatrix half;
  ExpectMatrixNear(inv, *half.SetScaleMatrix(0.5f), 0.0f);

  // A general transform times its inverse is the identity; the pivot search
  // must swap rows here because e0 is 0.
  EngMatrix m;
  m.SetRotationXYZMatrix(0.4f, 1.1f, -0.6f);
  EngMatrix t;
  t.SetTranslateMatrix(5, -3, 2);
  m.MultiplyByMatrix(&t);
  m.e[0] = 0.0f;
  m.GetInverseMatrix(&inv, &flag);
  EXPECT_EQ(flag, 1);
  EngMatrix product;
  EngMatrixMultiplyMatrixByMatrix(&m, &inv, &product);
  ExpectMatrixNear(product, eng_math_identity_matrix, 1e-5f);

  EngMatrix singular;
  singular.SetIdentityMatrix();
  singular.e[4] = singular.e[5] = singular.e[6] = singular.e[7] = 0.0f;  // column 1 zero
  // The output is filled with another matrix first, to show that a singular input overwrites it
  // with the identity and clears the flag.
  inv.SetScaleMatrix(7.0f);
  singular.GetInverseMatrix(&inv, &flag);
  EXPECT_EQ(flag, 0);
  ExpectMatrixNear(inv, eng_math_identity_matrix, 0.0f);
  EXPECT_EQ(singular.GetInverseMatrix(nullptr, &flag), nullptr);
  singular.GetInverseMatrix(&inv, nullptr);  // the flag is optional
}

TEST(EngMatrix, TransformsDivideByW) {
  EngMatrix m;
  m.SetIdentityMatrix();
  // With w at 2, each transformed component is halved.
  m.e[15] = 2.0f;
  Vector3d in{2, 4, 6}, out;
  EXPECT_EQ(m.TransformVectorByMatrix2(&in, &out), &out);
  EXPECT_FLOAT_EQ(out.y, 2.0f);
  EXPECT_EQ(m.TransformVectorByMatrix2(nullptr, &out), nullptr);
  m.TransformVectorByMatrix3(8, 8, 8, &out);
  EXPECT_FLOAT_EQ(out.z, 4.0f);

  Vector2d p{2, 4}, q;
  // The translation is added before the division: (2 + 2) / 2 = 2 for x, and 4 / 2 = 2 for y.
  m.e[12] = 2.0f;
  EXPECT_EQ(m.TransformVector2dByMatrix2(&p, &q), &q);
  EXPECT_FLOAT_EQ(q.x, 2.0f);
  EXPECT_FLOAT_EQ(q.y, 2.0f);
  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  // The 2D form refuses to work in place: it logs, leaves the point alone and still returns the
  // output pointer.
  EXPECT_EQ(m.TransformVector2dByMatrix2(&p, &p), &p);
  EXPECT_FLOAT_EQ(p.x, 2.0f);  // unchanged
  EXPECT_NE(std::strstr(LastLogLine().c_str(), "Not implemented."), nullptr);
  DebugAddTimeToLogs(1);
}

TEST(EngMatrix, ProjectionMatrices) {
  EngMatrix m;
  m.SetOrthoMatrix(0, 640, 0, 480, -1, 1);
  Vector3d p = Transform(m, 640, 480, 0);
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 1.0f);
  p = Transform(m, 0, 0, 0);
  EXPECT_FLOAT_EQ(p.x, -1.0f);
  EngMatrix before = m;
  DebugClearLog(0);
  DebugAddTimeToLogs(0);
  // Equal left and right bounds would divide by zero, so the call is refused and the earlier
  // matrix has to survive.
  m.SetOrthoMatrix(1, 1, 0, 480, -1, 1);
  EXPECT_NE(std::strstr(LastLogLine().c_str(), "Invalid parameters."), nullptr);
  DebugAddTimeToLogs(1);
  ExpectMatrixNear(m, before, 0.0f);

  // A 90 degree field of view: a point at depth 10 on the upper edge maps to y = 1.
  m.SetPerspectiveMatrix(90.0f, 2.0f, 1.0f, 100.0f);
  // e[5] is 1 / tan(45 degrees), and e[0] is that value divided by the aspect of 2.
  EXPECT_NEAR(m.e[5], 1.0f, 1e-6f);
  EXPECT_NEAR(m.e[0], 0.5f, 1e-6f);
  // This element puts -z into w, which makes the later division shrink distant points.
  EXPECT_EQ(m.e[11], -1.0f);
  // At depth 10, w is 10, so x is 0.5 * 20 / 10 and y is 10 / 10.
  p = Transform(m, 20, 10, -10);
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  p = Transform(m, 0, 0, -1);
  EXPECT_NEAR(p.z, -1.0f, 1e-5f);  // near plane
  p = Transform(m, 0, 0, -100);
  EXPECT_NEAR(p.z, 1.0f, 1e-5f);  // far plane
}

TEST(EngMatrix, LookAtMatrices) {
  // The eye looks along +y from 10 units away with z as up, so world x stays the view's x and
  // world z becomes its y.
  Vector3d eye{0, -10, 0}, target{0, 0, 0}, up{0, 0, 1};
  EngMatrix m;
  m.SetLookAtMatrix(&eye, &target, &up);
  // The target lies straight ahead (negative z in view space), up is +y.
  Vector3d p = Transform(m, 0, 0, 0);
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.y, 0.0f, 1e-6f);
  EXPECT_NEAR(p.z, -10.0f, 1e-5f);
  p = Transform(m, 0, 0, 1);
  EXPECT_NEAR(p.y, 1.0f, 1e-6f);
  p = Transform(m, 1, 0, 0);
  EXPECT_NEAR(p.x, 1.0f, 1e-6f);
  m.SetLookAtMatrix(nullptr, &target, &up);
  ExpectMatrixNear(m, eng_math_identity_matrix, 0.0f);

  m.SetLookAtMatrixLH(&eye, &target, &up);
  p = Transform(m, 0, 0, 0);
  EXPECT_NEAR(p.z, -10.0f, 1e-5f);
  EXPECT_NEAR(m.e[13], 0.0f, 1e-6f);
  // Transforming the world origin reads the translation column directly, so e[14] matches the z
  // checked above.
  EXPECT_NEAR(m.e[14], -10.0f, 1e-5f);
  p = Transform(m, 0, -10, 0);  // the eye is the view origin
  EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(p.z, 0.0f, 1e-6f);
  EXPECT_EQ(m.e[15], 1.0f);
}

TEST(EngMatrix, OrientationMatrixFollowsTheTurn) {
  EngMatrix m;
  // Turn 1 is a half turn, and turns 2 and 3 are quarter turns in opposite directions. The tiny
  // values are rounding residue near zero; EXPECT_FLOAT_EQ allows only a few units in the last
  // place, so a plain 0 would not match them.
  struct {
    int turn;
    float e0, e1, e4;
  } cases[] = {{0, 1.0f, 0.0f, 0.0f},
               {1, -1.0f, -8.742278e-8f, 8.742278e-8f},
               {2, 1.1924881e-8f, -1.0f, 1.0f},
               {3, -4.371139e-8f, 1.0f, -1.0f}};
  for (auto& c : cases) {
    eng_main_orientation_alt = c.turn;
    m.SetOrientationMatrix();
    EXPECT_FLOAT_EQ(m.e[0], c.e0) << c.turn;
    EXPECT_FLOAT_EQ(m.e[5], c.e0) << c.turn;
    EXPECT_FLOAT_EQ(m.e[1], c.e1) << c.turn;
    EXPECT_FLOAT_EQ(m.e[4], c.e4) << c.turn;
  }
  m.SetScaleMatrix(3.0f);
  // A turn outside 0 to 3 leaves the matrix untouched, so the scale of 3 remains.
  eng_main_orientation_alt = 7;
  m.SetOrientationMatrix();
  EXPECT_EQ(m.e[0], 3.0f);
  eng_main_orientation_alt = 0;
}

TEST(EngMatrix, DxExchangeTransposesOrCopies) {
  EngMatrix m;
  // Each element holds its own index, so a moved element shows where it came from.
  for (int i = 0; i < 16; i++) m.e[i] = static_cast<float>(i);
  EngMatrixDxMatrix dx;
  // With a target the elements are copied in the same order; the form without arguments transposes
  // the matrix itself, swapping e[3] and e[12] and leaving the diagonal.
  EXPECT_EQ(m.GetDxMatrix(&dx), &dx);
  EXPECT_EQ(dx.m[12], 12.0f);
  EXPECT_EQ(m.GetDxMatrix(nullptr), nullptr);
  m.GetDxMatrix();
  EXPECT_EQ(m.e[3], 12.0f);
  EXPECT_EQ(m.e[12], 3.0f);
  EXPECT_EQ(m.e[5], 5.0f);
  // Transposing again restores the order, so the two calls without arguments must be used in
  // pairs.
  m.ConvertFromDxMatrix();
  EXPECT_EQ(m.e[12], 12.0f);
  dx.m[0] = 42.0f;
  m.ConvertFromDxMatrix(&dx);
  EXPECT_EQ(m.e[0], 42.0f);
  // A null source is ignored and does not fall back to the transposing form.
  m.ConvertFromDxMatrix(nullptr);
  EXPECT_EQ(m.e[0], 42.0f);
  EngMatrix& self = m;
  m = self;  // self-assignment keeps the elements
  EXPECT_EQ(m.e[0], 42.0f);
}
