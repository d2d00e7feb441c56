// The engine's single-precision geometry kit: plain vector, rectangle and
// plane records, the 4 x 4 column-major matrix EngMatrix and the EngMath
// free functions. Nothing here keeps state, allocates or locks, so every
// function may be called from any thread.
//
// Angles are radians unless a name says degrees. Pointer arguments must not be
// null unless a function's comment says it accepts null.
#pragma once

#include "EngTypes.h"

// Single-precision constants.
constexpr float ENG_MATH_PI = 3.1415927f;
constexpr float ENG_MATH_TWO_PI = 6.2831855f;
constexpr float ENG_MATH_HALF_PI = 1.5707964f;
constexpr float ENG_MATH_THREE_HALF_PI = 4.712389f;
constexpr float ENG_MATH_FOUR_PI = 12.566371f;
constexpr float ENG_MATH_DEG_TO_RAD = 0.017453292f;

struct Vector2d {
  float x, y;
};

struct Vector3d {
  float x, y, z;
};

struct Vector4d {
  float x, y, z, w;
};

// A second three-float vector type; only normalisation takes it.
struct EngVector {
  float x, y, z;
};

// An area: left edge, top edge, width and height.
struct Dimension {
  float x, y, width, height;
};

struct IDimension {
  EngInt32 x, y, width, height;
};

// Values derived from a Dimension by EngMathFillDimensionVars.
struct DimensionVars {
  float center_x, right, center_y, bottom, half_width, half_height;
};

struct IDimensionVars {
  EngInt32 center_x, right, center_y, bottom, half_width, half_height;
};

// Values derived from a Dimension by EngMathFillDimensionVars2.
struct DimensionVars2 {
  float left, center_x, right, top, center_y, bottom, width, height, half_width, half_height;
};

struct IDimensionVars2 {
  EngInt32 left, center_x, right, top, center_y, bottom, width, height, half_width, half_height;
};

// The plane a*x + b*y + c*z + d = 0.
struct EngMathPlane {
  float a, b, c, d;
};

// Random ranges per axis (see EngMathSetVector3dFromRange3Var).
struct EngMathRange3Var {
  float x_min, x_max, y_min, y_max, z_min, z_max;
};

// A matrix's 16 elements in the matrix's own order (an exchange record).
struct EngMatrixDxMatrix {
  float m[16];
};

// ---------------------------------------------------------------------------
// Scalars

int EngMathAbs(int x);
float EngMathFabs(float x);
double EngMathDabs(double x);

// The nearest integer; an exact half goes toward zero (2.5 -> 2, -2.5 -> -2,
// 2.6 -> 3): truncate, then step one away from zero when the dropped fraction
// exceeds one half.
EngInt32 EngMathRound(float x);
EngInt32 EngMathRoundDouble(double x);
EngInt32 EngMathRoundLong(double x);
// The same rounding; a negative result becomes 0.
EngUInt32 EngMathRoundFloatToUnsignedLong(float x);
// Truncation toward zero; values beyond the 32-bit range saturate and NaN
// gives 0, where a plain conversion would be undefined.
EngInt32 EngMathTruncate(float x);
// Whether min <= x <= max: false for NaN and for an infinity outside.
// The check for a number read from a file before it is used.
char EngMathIsInRange(float x, float min, float max);
// Whether the w x h area at (x, y) lies inside 0..width x 0..height (x, y,
// w and h not negative). Written with no sum that could overflow, so it holds
// for any values, however large.
char EngMathIsAreaInside(EngInt32 x, EngInt32 y, EngInt32 w, EngInt32 h, EngInt32 width, EngInt32 height);
// Sums that stop at the type's limits instead of wrapping, for counts added
// up from records of a file.
EngInt32 EngMathAddSaturated(EngInt32 a, EngInt32 b);
EngUInt32 EngMathAddSaturatedUnsigned(EngUInt32 a, EngUInt32 b);

float EngMathGetSignFloat(float x);            // -1, 0 or 1
char EngMathSameSignFloat(float a, float b);   // zero matches either sign
// Rounds to 3 decimal places; any other count is logged and x returned.
float EngMathTruncateFloat(float x, int places);
// max(x, min), then min(that, max): when min exceeds max the answer is max.
float EngMathClamp(float x, float min, float max);
int EngMathClamp(int x, int min, int max);
// The smallest power of two not below n, from 1 (0 and 1 give 1); n <= 2^31.
EngUInt32 EngMathGetClosestPowerOf2Max(EngUInt32 n);
// 0 for 0, else (e^x - 1) / (e - 1); values outside 0..1 are noted in the log
// and computed all the same.
float EngMathGetLogarithmicValueRangeZeroToOne(float x);
float EngMathGetDoubleLogarithmicValueRangeZeroToOne(float x);

// ---------------------------------------------------------------------------
// Vectors

float EngMathGetVectorMagnitudeSquared(const Vector3d* v);
float EngMathGetVectorMagnitude(const Vector3d* v);
float EngMathGetLineLength3D(const Vector3d* a, const Vector3d* b);  // 0 for a null pointer
float EngMathGetLineLength2D(float x1, float y1, float x2, float y2);
float EngMathGetLineLength2D(float dx, float dy);
float EngMathGetLineLength2D(const Vector2d* a, const Vector2d* b);  // 0 for a null pointer
float EngMathDotProduct(const Vector3d* a, const Vector3d* b);
float EngMathDotProduct2D(const Vector2d* a, const Vector2d* b);
// out = a x b; nothing when any pointer is null. out may be a or b.
void EngMathGetVectorCrossProduct(Vector3d* out, const Vector3d* a, const Vector3d* b);
// Scales to unit length (computed in double); a zero vector is left as it is.
// The record forms ignore a null pointer.
void EngMathUnifyNormal(float* x, float* y, float* z);
void EngMathUnifyNormal(Vector3d* v);
void EngMathUnifyNormal(EngVector* v);

// ---------------------------------------------------------------------------
// Planes, sides and intersections

// (a, b, c) = (p2 - p1) x (p3 - p1), not normalised; nothing for a null pointer.
void EngMathGetPlaneFromThreePoints(const Vector3d* p1, const Vector3d* p2, const Vector3d* p3,
                                    EngMathPlane* plane);
void EngMathNormalisePlane(EngMathPlane* plane);
void EngMathGetPlaneNormal(const EngMathPlane* plane, Vector3d* out);
float EngMathGetPlanePointDotProduct(const EngMathPlane* plane, const Vector3d* p);  // 0 for null

// Positive when p lies counter-clockwise of the direction from a to b, 0 on the line.
float EngMathGetSideOfLineAPointIsOn2D(float px, float py, float ax, float ay, float bx, float by);
float EngMathGetSideOfLineAPointIsOn2D(const Vector2d* p, const Vector2d* a, const Vector2d* b);
// The same value divided by |b - a| (a signed distance); when a equals b the
// value times 100000.
float EngMathGetDistanceAndSideOfPointFromLine2D(const Vector2d* p, const Vector2d* a,
                                                  const Vector2d* b);
// In 3D; a point on the line counts as the same side.
char EngMathArePointsOnSameSideOfLine(const Vector3d* p1, const Vector3d* p2, const Vector3d* a,
                                      const Vector3d* b);
// p is taken to lie in the triangle's plane; points on an edge are inside.
char EngMathIsPointInTriangle(const Vector3d* p, const Vector3d* a, const Vector3d* b,
                              const Vector3d* c);
// Moller-Trumbore against a line (no culling, no sign test on t). Stores u,
// then v, then t as far as the test gets; the hit is origin + t * direction.
char EngMathDoesLineIntersectTriangle(const Vector3d* origin, const Vector3d* direction,
                                      const Vector3d* c0, const Vector3d* c1, const Vector3d* c2,
                                      float* t, float* u, float* v);

// ---------------------------------------------------------------------------
// Angles

float EngMathGetAngleFromDirection(float dx, float dy);  // [0, 2pi), counter-clockwise from +x
float EngMathGetAngleBetweenTwoPoints(float x1, float y1, float x2, float y2);
void EngMathKeepAngleBetween0AndTwoPi(float* a);
void EngMathKeepAngleBetweenMinusPiAndPi(float* a);
void EngMathKeepAngleBetween0And360(float* a);
void EngMathKeepAngleBetweenMinus180And180(float* a);
float EngMathGetDifferenceBetweenAnglesCenterPiRad(float a, float b);
// The mean of two angles in [0, 2pi), taken across zero where that is shorter.
float EngMathAverage2AngsRad(float a, float b);
// a to b the short way; the answer lies in [-pi, pi).
float EngMathInterpolateTwoAnglesRad(float a, float b, float t);

// ---------------------------------------------------------------------------
// Interpolation (t = 0 gives a, 1 gives b; other values extrapolate)

float EngMathInterpolateTwoFloats(float a, float b, float t);
// out = a exactly when all components are equal; 0 only when out is null.
char EngMathInterpolateTwoVector3ds(const Vector3d* a, const Vector3d* b, float t, Vector3d* out);
char EngMathInterpolateTwoDimensions(const Dimension* a, const Dimension* b, float t, Dimension* out);
char EngMathInterpolateTwoColourRGBAs(const ColourRGBA* a, const ColourRGBA* b, float t,
                                      ColourRGBA* out);

// ---------------------------------------------------------------------------
// Rectangles and random ranges

// Null arguments log "Bad parameters." and answer 0. Integer halves truncate.
char EngMathFillDimensionVars(const Dimension* d, DimensionVars* out);
char EngMathFillDimensionVars(const IDimension* d, IDimensionVars* out);
char EngMathFillDimensionVars2(const Dimension* d, DimensionVars2* out);
char EngMathFillDimensionVars2(const IDimension* d, IDimensionVars2* out);
// Left and top edges inside, right and bottom edges outside; null arguments
// log "Bad parameters." and answer 0.
char EngMathIsPointInArea(const Vector2d* p, const Dimension* d);
char EngMathIsPointInArea(float x, float y, const Dimension* d);
// 1 when any axis has minimum <= maximum, not both zero.
char EngMathCheckIfRange3VarActive(const EngMathRange3Var* range);
// Each component drawn from its range (EngMiscRandRangeFloat, unsigned).
void EngMathSetVector3dFromRange3Var(Vector3d* out, const EngMathRange3Var* range);

// ---------------------------------------------------------------------------
// EngMisc companions (no null checks)

// The negative of EngMathGetSideOfLineAPointIsOn2D.
float EngMiscGetSideOfLinePointIsOn2D(const Vector2d* p, const Vector2d* a, const Vector2d* b);
float EngMiscGetSideOfLinePointIsOn2DXZ(const Vector3d* p, const Vector3d* a, const Vector3d* b);
// (p - a) . (b - a): positive ahead of a toward b.
float EngMiscGetSideOfLinePointIsOn2DPerp(const Vector2d* p, const Vector2d* a, const Vector2d* b);
float EngMiscGetSideOfLinePointIsOn2DPerpXZ(const Vector3d* p, const Vector3d* a,
                                            const Vector3d* b);
// A texture-size table: below 2 gives 2, then 4, 8 ... (each power p is chosen
// below 1.5 p); from 12288 on the smallest power of two not below n.
EngUInt32 EngMiscGetClosestPowerOf2(EngUInt32 n);

// ---------------------------------------------------------------------------
// EngMatrix: 4 x 4 floats, column-major as OpenGL loads them. Element (row r,
// column c) is e[4c + r]; the translation is in e12, e13, e14; points are
// column vectors multiplied on the right. Operations answer the matrix itself.
class EngMatrix {
 public:
  float e[16];

  float& operator()(int row, int column) { return e[4 * column + row]; }
  float operator()(int row, int column) const { return e[4 * column + row]; }
  // Copying (the implicit operator=) copies the 16 elements.

  EngMatrix* SetIdentityMatrix();
  EngMatrix* SetTranslateMatrix(float x, float y, float z);
  EngMatrix* SetTranslateMatrix(const Vector3d* v);  // identity for null
  EngMatrix* SetScaleMatrix(float x, float y, float z);
  EngMatrix* SetScaleMatrix(float s);
  EngMatrix* SetScaleMatrix(const Vector3d* v);  // identity for null

  // Single-axis rotations: a positive angle turns counter-clockwise seen from
  // the positive end of the axis.
  EngMatrix* SetRotateXMatrix(float a);
  EngMatrix* SetRotateXMatrixDeg(float a);
  EngMatrix* SetRotateYMatrix(float a);
  EngMatrix* SetRotateYMatrixDeg(float a);
  EngMatrix* SetRotateZMatrix(float a);
  EngMatrix* SetRotateZMatrixDeg(float a);

  // Turns by -x about X, then -y about Y, then -z about Z.
  EngMatrix* SetRotationXYZMatrix(float x, float y, float z);
  EngMatrix* SetRotationXYZMatrixDeg(float x, float y, float z);
  EngMatrix* SetRotationXYZMatrix(const Vector3d* v);
  EngMatrix* SetRotationXYZMatrixDeg(const Vector3d* v);
  // Turns by -z about Z, then -y about Y, then -x about X.
  EngMatrix* SetRotationZYXMatrix(float x, float y, float z);
  EngMatrix* SetRotationZYXMatrixDeg(float x, float y, float z);
  EngMatrix* SetRotationZYXMatrix(const Vector3d* v);
  EngMatrix* SetRotationZYXMatrixDeg(const Vector3d* v);
  // The axis named first turns first, each by its own (positive) angle.
  EngMatrix* SetRotationYXZMatrix(float x, float y, float z);
  EngMatrix* SetRotationYXZMatrixDeg(float x, float y, float z);
  EngMatrix* SetRotationYXZMatrix(const Vector3d* v);
  EngMatrix* SetRotationYXZMatrixDeg(const Vector3d* v);
  EngMatrix* SetRotationYZXMatrix(float x, float y, float z);
  EngMatrix* SetRotationYZXMatrixDeg(float x, float y, float z);
  EngMatrix* SetRotationYZXMatrix(const Vector3d* v);
  EngMatrix* SetRotationYZXMatrixDeg(const Vector3d* v);
  EngMatrix* SetRotationXZYMatrix(float x, float y, float z);
  EngMatrix* SetRotationXZYMatrixDeg(float x, float y, float z);
  EngMatrix* SetRotationXZYMatrix(const Vector3d* v);
  EngMatrix* SetRotationXZYMatrixDeg(const Vector3d* v);
  EngMatrix* SetRotationZXYMatrix(float x, float y, float z);
  EngMatrix* SetRotationZXYMatrixDeg(float x, float y, float z);
  EngMatrix* SetRotationZXYMatrix(const Vector3d* v);
  EngMatrix* SetRotationZXYMatrixDeg(const Vector3d* v);

  // this = q * this: the result applies this matrix first and q after it.
  EngMatrix* MultiplyByMatrix(const EngMatrix* q);
  // this = this * q: the result applies q first and this matrix after it.
  EngMatrix* PreMultiplyByMatrix(const EngMatrix* q);

  // Transforms a point; x, y, z are divided by w when w is not 0.
  Vector3d* TransformVectorByMatrix(Vector3d* v) const;
  Vector3d* TransformVectorByMatrix2(const Vector3d* in, Vector3d* out) const;  // null for null
  Vector3d* TransformVectorByMatrix3(float x, float y, float z, Vector3d* out) const;
  // The 2D form; in and out must differ (the same vector logs "Not implemented.").
  Vector2d* TransformVector2dByMatrix2(const Vector2d* in, Vector2d* out) const;

  // Gauss-Jordan with partial pivoting. A singular matrix gives identity and
  // sets *singular to 0; the flag is not written otherwise. Null for a null out.
  EngMatrix* GetInverseMatrix(EngMatrix* out, char* singular) const;

  // Logs "Invalid parameters." and changes nothing for an empty range.
  EngMatrix* SetOrthoMatrix(float left, float right, float bottom, float top, float near_z,
                            float far_z);
  EngMatrix* SetFrustumMatrix(float left, float right, float bottom, float top, float near_z,
                              float far_z);
  EngMatrix* SetPerspectiveMatrix(float fov_y_degrees, float aspect, float near_z, float far_z);
  // Right-handed (the classic OpenGL look-at); identity for a null argument.
  EngMatrix* SetLookAtMatrix(const Vector3d* eye, const Vector3d* target, const Vector3d* up);
  EngMatrix* SetLookAtMatrixLH(const Vector3d* eye, const Vector3d* target, const Vector3d* up);
  // The angles read back from the rotation part.
  void GetRotationAngles(Vector3d* out) const;
  // The screen rotation for the turn eng_main_orientation_alt (0 identity;
  // 1, 2, 3 rotate by 180, 270, 90 degrees about Z; others change nothing).
  EngMatrix* SetOrientationMatrix();

  // Transpose in place.
  EngMatrix* GetDxMatrix();
  EngMatrix* ConvertFromDxMatrix();
  // Copy the elements unchanged into, or from, an exchange record.
  EngMatrixDxMatrix* GetDxMatrix(EngMatrixDxMatrix* out) const;  // null for null
  EngMatrix* ConvertFromDxMatrix(const EngMatrixDxMatrix* in);    // nothing for null
};

extern const EngMatrix eng_math_identity_matrix;

// out = a * b; null when any pointer is null. out may be b but not a.
EngMatrix* EngMatrixMultiplyMatrixByMatrix(const EngMatrix* a, const EngMatrix* b, EngMatrix* out);
// Element-wise a + (b - a) * t; null when any pointer is null.
EngMatrix* EngMatrixLinearInterpolateTwoMatrices(const EngMatrix* a, const EngMatrix* b, float t,
                                                 EngMatrix* out);
