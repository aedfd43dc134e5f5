/*
 * Computes the language's operators on variants and returns an error number on failure, writing
 * out only on success. applyBinary first tries a shortcut for two 32-bit integers, then sends the
 * operands to joining, arithmetic, comparison, identity or bit logic. Arithmetic reads its
 * operands through toNumber into a Number, a 64-bit integer or a double, and fromInteger turns a
 * 64-bit result into a 32-bit integer or a double.
 */
#include "script/valueops.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "script/scripterror.h"

namespace script {

namespace {

using automation::Variant;

// isInt tells which of i and d holds the value. real() serves mixed operands; integers beyond 2^53
// may lose low digits there.
struct Number {
  bool isInt = true;
  std::int64_t i = 0;
  double d = 0;
  double real() const { return isInt ? static_cast<double>(i) : d; }
};

bool isTextValue(const Variant& v) {
  return v.bstr() != nullptr;
}

// Empty counts as 0. Unsigned 64-bit values become doubles because they may exceed the range of i.
// Text becomes a double even when it spells a whole number, so "2" * 3 gives the double 6.
int toNumber(const Variant& value, Number& n) {
  const Variant& v = value.value();
  switch (v.type()) {
    case automation::VT_EMPTY:
      n = {};
      return 0;
    case automation::VT_BOOL:
    case automation::VT_I2:
    case automation::VT_I4:
    case automation::VT_INT:
    case automation::VT_UI1:
    case automation::VT_UI2:
      n = {true, v.toInt(), 0};
      return 0;
    case automation::VT_I8:
    case automation::VT_UI4:
    case automation::VT_UINT:
      n = {true, v.toInt64(), 0};
      return 0;
    case automation::VT_UI8:
    case automation::VT_R4:
    case automation::VT_R8:
      n = {false, 0, v.toDouble()};
      return 0;
    case automation::VT_BSTR:
    case automation::VT_LPSTR:
    case automation::VT_LPWSTR: {
      Variant r;
      const automation::HRESULT h = v.changeType(automation::VT_R8, r);
      if (automation::failed(h)) return errorOfConversion(h);
      n = {false, 0, r.toDouble()};
      return 0;
    }
    default:
      return kTypeMismatch;
  }
}

// Results stay 32-bit integers while they fit: 2147483647 + 1 leaves as the double 2147483648.
Variant fromInteger(std::int64_t v) {
  if (v >= std::numeric_limits<std::int32_t>::min() &&
      v <= std::numeric_limits<std::int32_t>::max())
    return Variant::i4(static_cast<std::int32_t>(v));
  return Variant::r8(static_cast<double>(v));
}

// Integer division and Mod work on operands rounded to whole numbers.
int toWhole(const Number& n, std::int64_t& out) {
  if (n.isInt) return out = n.i, 0;
  // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
  const double r = std::nearbyint(n.d);
  // The negated range test makes NaN fail too; the bounds lie just inside the 64-bit range, so the
  // cast below is defined.
  if (!(r >= -9.2e18 && r <= 9.2e18)) return kOverflow;
  out = static_cast<std::int64_t>(r);
  return 0;
}

// Takes the signed and the unsigned 32-bit range and keeps the bit pattern: 4294967295 and -1 both
// give -1, while 4294967296 overflows.
int toBits(const Variant& v, std::int32_t& out) {
  Number n;
  if (const int e = toNumber(v, n)) return e;
  std::int64_t w = 0;
  if (const int e = toWhole(n, w)) return e;
  if (w < std::numeric_limits<std::int32_t>::min() || w > std::numeric_limits<std::uint32_t>::max())
    return kOverflow;
  out = static_cast<std::int32_t>(static_cast<std::uint32_t>(w));
  return 0;
}

int concat(const Variant& a, const Variant& b, Variant& out) {
  QString ta, tb;
  if (const int e = toText(a, ta)) return e;
  if (const int e = toText(b, tb)) return e;
  if (ta.size() + tb.size() > kMaxTextLength) return kOutOfMemory;
  out = Variant::text(ta + tb);
  return 0;
}

// Add, Subtract and Multiply try 64-bit integers first and fall back to doubles when an operand is
// not an integer or the result overflows.
int arithmetic(Op op, const Variant& a, const Variant& b, Variant& out) {
  Number x, y;
  if (const int e = toNumber(a, x)) return e;
  if (const int e = toNumber(b, y)) return e;
  const bool ints = x.isInt && y.isInt;
  std::int64_t r = 0;
  switch (op) {
    case Op::Add:
      if (ints && !__builtin_add_overflow(x.i, y.i, &r)) return out = fromInteger(r), 0;
      out = Variant::r8(x.real() + y.real());
      return 0;
    case Op::Subtract:
      if (ints && !__builtin_sub_overflow(x.i, y.i, &r)) return out = fromInteger(r), 0;
      out = Variant::r8(x.real() - y.real());
      return 0;
    case Op::Multiply:
      if (ints && !__builtin_mul_overflow(x.i, y.i, &r)) return out = fromInteger(r), 0;
      out = Variant::r8(x.real() * y.real());
      return 0;
    case Op::Divide:
      // 0 / 0 gives overflow and 1 / 0 division by zero. Without this test a double division would
      // yield NaN or infinity instead of an error.
      if (y.real() == 0) return x.real() == 0 ? kOverflow : kDivisionByZero;
      out = Variant::r8(x.real() / y.real());
      return 0;
    case Op::IntDivide:
    case Op::Mod: {
      std::int64_t p = 0, q = 0;
      if (const int e = toWhole(x, p)) return e;
      if (const int e = toWhole(y, q)) return e;
      if (q == 0) return kDivisionByZero;
      // INT64_MIN / -1 and its remainder are undefined in C++, so a divisor of -1 is handled apart
      // and that quotient is held at INT64_MAX.
      if (q == -1) {  // the one quotient that does not fit
        out = op == Op::Mod ? Variant::i4(0) : fromInteger(p == INT64_MIN ? INT64_MAX : -p);
        return 0;
      }
      out = fromInteger(op == Op::Mod ? p % q : p / q);
      return 0;
    }
    case Op::Power: {
      const double v = std::pow(x.real(), y.real());
      // Catches results that are too large and those with no real value, such as a square root of
      // a negative number.
      if (!std::isfinite(v)) return kOverflow;
      out = Variant::r8(v);
      return 0;
    }
    default:
      return kSyntaxError;
  }
}

// -1, 0 or 1, as the language compares: text with text, numbers with numbers, a number below
// any text that is not a number.
int compare(const Variant& av, const Variant& bv, int& order) {
  const Variant& a = av.value();
  const Variant& b = bv.value();
  if (a.type() == automation::VT_DISPATCH || b.type() == automation::VT_DISPATCH)
    return kTypeMismatch;
  const bool ta = isTextValue(a), tb = isTextValue(b);
  if (ta && tb) {
    const int c = a.bstr()->compare(*b.bstr());
    order = (c > 0) - (c < 0);
    return 0;
  }
  // Empty stands for "" beside a text, so it equals an empty text and sorts below any other.
  if ((ta && b.isEmpty()) || (tb && a.isEmpty())) {
    const int c = (ta ? *a.bstr() : QString()).compare(tb ? *b.bstr() : QString());
    order = (c > 0) - (c < 0);
    return 0;
  }
  Number x, y;
  const bool xs = toNumber(a, x) == 0;
  const bool ys = toNumber(b, y) == 0;
  // The side that cannot be read as a number is the greater: 5 against "abc" gives -1. Two texts
  // were settled above, so "10" and "9" compare as text, but "10" and 9 as numbers.
  if (!xs || !ys) {
    if (!xs && !ys) return kTypeMismatch;
    order = xs ? -1 : 1;
    return 0;
  }
  if (x.isInt && y.isInt)
    order = (x.i > y.i) - (x.i < y.i);
  else
    order = (x.real() > y.real()) - (x.real() < y.real());
  return 0;
}

}  // namespace

int errorOfConversion(automation::HRESULT h) {
  return h == automation::DISP_E_OVERFLOW ? kOverflow : kTypeMismatch;
}

int toText(const Variant& v, QString& out) {
  if (const QString* s = v.bstr()) return out = *s, 0;
  Variant r;
  const automation::HRESULT h = v.changeType(automation::VT_BSTR, r);
  if (automation::failed(h)) return errorOfConversion(h);
  out = *r.bstr();
  return 0;
}

int toCondition(const Variant& v, bool& out) {
  if (v.value().type() == automation::VT_BOOL) return out = v.toBool(), 0;
  Variant r;
  const automation::HRESULT h = v.changeType(automation::VT_BOOL, r);
  if (automation::failed(h)) return errorOfConversion(h);
  out = r.toBool();
  return 0;
}

// Two 32-bit integers, the common case of counters and loops, without the general conversions.
static bool applyToIntegers(Op op, std::int64_t x, std::int64_t y, Variant& out) {
  // The operands are 32-bit, so even the largest product, 2^62, fits and needs no overflow test.
  // False sends the operator on to the general path.
  switch (op) {
    case Op::Add:
      return out = fromInteger(x + y), true;
    case Op::Subtract:
      return out = fromInteger(x - y), true;
    case Op::Multiply:
      return out = fromInteger(x * y), true;
    case Op::Equal:
      return out = Variant::boolean(x == y), true;
    case Op::NotEqual:
      return out = Variant::boolean(x != y), true;
    case Op::Less:
      return out = Variant::boolean(x < y), true;
    case Op::LessEqual:
      return out = Variant::boolean(x <= y), true;
    case Op::Greater:
      return out = Variant::boolean(x > y), true;
    case Op::GreaterEqual:
      return out = Variant::boolean(x >= y), true;
    default:
      return false;
  }
}

int applyBinary(Op op, const Variant& a, const Variant& b, Variant& out) {
  if (a.type() == automation::VT_I4 && b.type() == automation::VT_I4 &&
      applyToIntegers(op, a.toInt(), b.toInt(), out))
    return 0;
  switch (op) {
    case Op::Add:
      // Two texts join, as do a text and Empty: "1" + "2" is "12". A text and a number add, so "1"
      // + 2 is 3, and Empty + Empty is 0.
      if ((isTextValue(a) || a.value().isEmpty()) && (isTextValue(b) || b.value().isEmpty()) &&
          (isTextValue(a) || isTextValue(b)))
        return concat(a, b, out);
      return arithmetic(op, a, b, out);
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
    case Op::IntDivide:
    case Op::Mod:
    case Op::Power:
      return arithmetic(op, a, b, out);
    case Op::Concat:
      return concat(a, b, out);
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual: {
      int order = 0;
      if (const int e = compare(a, b, order)) return e;
      const bool r = op == Op::Equal       ? order == 0
                     : op == Op::NotEqual  ? order != 0
                     : op == Op::Less      ? order < 0
                     : op == Op::LessEqual ? order <= 0
                     : op == Op::Greater   ? order > 0
                                           : order >= 0;
      out = Variant::boolean(r);
      return 0;
    }
    case Op::Is:
      if (a.value().type() != automation::VT_DISPATCH ||
          b.value().type() != automation::VT_DISPATCH)
        return kObjectRequired;
      out = Variant::boolean(a.toDispatch() == b.toDispatch());
      return 0;
    case Op::And:
    case Op::Or:
    case Op::Xor: {
      // Two Booleans give a Boolean; other pairs are combined bit by bit as 32-bit integers, so 6
      // And 3 is 2 and 6 Xor 3 is 5.
      if (a.value().type() == automation::VT_BOOL && b.value().type() == automation::VT_BOOL) {
        const bool x = a.toBool(), y = b.toBool();
        out = Variant::boolean(op == Op::And ? x && y : op == Op::Or ? x || y : x != y);
        return 0;
      }
      std::int32_t x = 0, y = 0;
      if (const int e = toBits(a, x)) return e;
      if (const int e = toBits(b, y)) return e;
      out = Variant::i4(op == Op::And ? x & y : op == Op::Or ? x | y : x ^ y);
      return 0;
    }
    default:
      return kSyntaxError;
  }
}

int applyUnary(Op op, const Variant& a, Variant& out) {
  if (op == Op::Not) {
    if (a.value().type() == automation::VT_BOOL) return out = Variant::boolean(!a.toBool()), 0;
    std::int32_t x = 0;
    if (const int e = toBits(a, x)) return e;
    // Inverts all 32 bits, so Not 5 is -6.
    out = Variant::i4(~x);
    return 0;
  }
  Number n;
  if (const int e = toNumber(a, n)) return e;
  // INT64_MIN has no positive counterpart in 64 bits, so it is negated as a double.
  if (n.isInt && n.i != INT64_MIN)
    out = fromInteger(-n.i);
  else
    out = Variant::r8(-n.real());
  return 0;
}

}  // namespace script
