#include "opc/ua/types.h"

#include <QDateTime>
#include <QUuid>

namespace opc::ua {

namespace {
// 100 ns ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000LL;

// Compares what the pointers refer to, since shared_ptr's own equality compares addresses. Two
// nulls are equal; a null and a non-null are not.
template <typename T>
bool samePointee(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

bool sameScalar(const Scalar& a, const Scalar& b) {
  // Equal indexes mean both sides hold the same alternative, which the unchecked-looking std::get
  // calls on b below rely on to not throw.
  if (a.index() != b.index()) return false;
  if (auto p = std::get_if<std::shared_ptr<const DataValue>>(&a))
    return samePointee(*p, std::get<std::shared_ptr<const DataValue>>(b));
  if (auto p = std::get_if<std::shared_ptr<const Variant>>(&a))
    return samePointee(*p, std::get<std::shared_ptr<const Variant>>(b));
  if (auto p = std::get_if<std::shared_ptr<const DiagnosticInfo>>(&a))
    return samePointee(*p, std::get<std::shared_ptr<const DiagnosticInfo>>(b));
  return a == b;
}
}  // namespace

DateTime currentDateTime() {
  return QDateTime::currentMSecsSinceEpoch() * 10000 + kUnixEpochTicks;
}

std::int64_t dateTimeToUnixMs(DateTime t) {
  // Zero is kept apart as the null time; run through the formula it would become a large negative
  // number. Ticks below a millisecond are dropped.
  return t == 0 ? 0 : (t - kUnixEpochTicks) / 10000;
}

bool DiagnosticInfo::operator==(const DiagnosticInfo& o) const {
  return symbolicId == o.symbolicId && namespaceUri == o.namespaceUri &&
         localizedText == o.localizedText && locale == o.locale &&
         additionalInfo == o.additionalInfo && hasInnerStatusCode == o.hasInnerStatusCode &&
         innerStatusCode == o.innerStatusCode && samePointee(inner, o.inner);
}

bool Variant::operator==(const Variant& o) const {
  if (type != o.type || isArray != o.isArray || dimensions != o.dimensions ||
      values.size() != o.values.size())
    return false;
  // Elements are compared one by one because the vector's own equality would compare nested values
  // by address. A NaN element makes a Variant unequal even to itself.
  for (size_t i = 0; i < values.size(); ++i)
    if (!sameScalar(values[i], o.values[i])) return false;
  return true;
}

// The caller must pass the alternative that belongs to the type: toText picks its std::get by type
// alone, and a mismatch would throw.
Variant Variant::scalar(BuiltinType type, Scalar value) {
  Variant v;
  v.type = type;
  v.values.push_back(std::move(value));
  return v;
}
Variant Variant::boolean(bool v) {
  return scalar(BuiltinType::Boolean, v);
}
Variant Variant::int16(std::int16_t v) {
  return scalar(BuiltinType::Int16, std::int64_t{v});
}
Variant Variant::int32(std::int32_t v) {
  return scalar(BuiltinType::Int32, std::int64_t{v});
}
Variant Variant::uint32(std::uint32_t v) {
  return scalar(BuiltinType::UInt32, std::uint64_t{v});
}
Variant Variant::floatValue(float v) {
  return scalar(BuiltinType::Float, double{v});
}
Variant Variant::doubleValue(double v) {
  return scalar(BuiltinType::Double, v);
}
Variant Variant::string(const QString& v) {
  return scalar(BuiltinType::String, v.toUtf8());
}

bool Variant::toDouble(double& out) const {
  out = 0;
  if (!isScalar()) return false;
  const Scalar& s = values.front();
  if (auto b = std::get_if<bool>(&s))
    out = *b ? 1 : 0;
  else if (auto i = std::get_if<std::int64_t>(&s))
    out = static_cast<double>(*i);
  else if (auto u = std::get_if<std::uint64_t>(&s))
    out = static_cast<double>(*u);
  else if (auto d = std::get_if<double>(&s))
    out = *d;
  else
    return false;
  // DateTime and StatusCode sit in the same integer alternatives as plain numbers, so only the
  // type can rule them out.
  return type != BuiltinType::DateTime && type != BuiltinType::StatusCode;
}

QString Variant::toText() const {
  if (!isScalar()) return {};
  const Scalar& s = values.front();
  if (type == BuiltinType::String) return QString::fromUtf8(std::get<QByteArray>(s));
  if (type == BuiltinType::LocalizedText) return QString::fromUtf8(std::get<LocalizedText>(s).text);
  if (type == BuiltinType::Boolean) return std::get<bool>(s) ? "True" : "False";
  double d = 0;
  // 17 significant digits are enough for a double to survive being printed and parsed again.
  if (toDouble(d)) return QString::number(d, 'g', 17);
  return {};
}

// Builds the result in a local and assigns it only at the end, so a failed parse leaves out
// untouched. "ns=2;s=Pump.1" gives namespace 2, then kind 's' with the text "Pump.1"; without the
// prefix the namespace is 0.
bool parseNodeId(const QString& text, NodeId& out) {
  NodeId id;
  QStringView rest(text);
  if (rest.startsWith(u"ns=")) {
    // Splits at the first semicolon, so later ones stay part of a string identifier.
    const qsizetype semi = rest.indexOf(u';');
    if (semi < 0) return false;
    bool ok = false;
    const uint ns = rest.mid(3, semi - 3).toUInt(&ok);
    if (!ok || ns > 0xFFFF) return false;
    id.namespaceIndex = static_cast<std::uint16_t>(ns);
    rest = rest.mid(semi + 1);
  }
  if (rest.size() < 2 || rest[1] != u'=') return false;
  const QStringView value = rest.mid(2);
  switch (rest[0].unicode()) {
    case 'i': {
      bool ok = false;
      id.numeric = value.toUInt(&ok);
      if (!ok) return false;
      break;
    }
    case 's':
      id.kind = NodeId::Kind::String;
      id.text = value.toUtf8();
      break;
    case 'g': {
      const QUuid u(value.toString());
      // QUuid turns malformed text into the null id, so a null result is accepted only when the
      // zeros were spelled out.
      if (u.isNull() && value.toString() != "00000000-0000-0000-0000-000000000000") return false;
      id.kind = NodeId::Kind::Guid;
      id.guid.data1 = u.data1;
      id.guid.data2 = u.data2;
      id.guid.data3 = u.data3;
      for (int i = 0; i < 8; ++i) id.guid.data4[i] = u.data4[i];
      break;
    }
    case 'b': {
      auto decoded =
          QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded) return false;
      id.kind = NodeId::Kind::ByteString;
      id.text = *decoded;
      break;
    }
    default:
      return false;
  }
  out = id;
  return true;
}

QString nodeIdToString(const NodeId& id) {
  // Namespace 0 gets no prefix, matching the default parseNodeId uses when the prefix is absent.
  QString s = id.namespaceIndex ? QStringLiteral("ns=%1;").arg(id.namespaceIndex) : QString();
  switch (id.kind) {
    case NodeId::Kind::Numeric:
      return s + QStringLiteral("i=%1").arg(id.numeric);
    case NodeId::Kind::String:
      return s + "s=" + QString::fromUtf8(id.text);
    case NodeId::Kind::Guid: {
      const QUuid u(id.guid.data1, id.guid.data2, id.guid.data3, id.guid.data4[0], id.guid.data4[1],
                    id.guid.data4[2], id.guid.data4[3], id.guid.data4[4], id.guid.data4[5],
                    id.guid.data4[6], id.guid.data4[7]);
      // Without braces, the form in which parseNodeId recognises the all-zero id.
      return s + "g=" + u.toString(QUuid::WithoutBraces);
    }
    case NodeId::Kind::ByteString:
      return s + "b=" + QString::fromLatin1(id.text.toBase64());
  }
  return s;
}

}  // namespace opc::ua
