// Hostile input for the decoders: lengths from the wire never allocate beyond what arrived,
// nesting is bounded, and a truncated message fails instead of reading past its end.

#include <gtest/gtest.h>

#include "opc/ua/binary.h"
#include "opc/ua/services.h"

namespace opc::ua {
namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

TEST(UaDecoderBounds, HostileLengthsAndMasksFail) {
  struct Case {
    const char* name;
    QByteArray input;
  };
  const Case cases[] = {
      {"string longer than the input", bytes({0x0C, 0x00, 0x00, 0x00, 0x10, 'a'})},
      {"string of 2 GB", bytes({0x0C, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"negative string length", bytes({0x0C, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"array of 2^31-1 doubles", bytes({0x8B, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0})},
      {"array of a million booleans in 9 bytes", bytes({0x81, 0x40, 0x42, 0x0F, 0x00, 1, 1, 1, 1})},
      {"negative array length", bytes({0x86, 0xFE, 0xFF, 0xFF, 0xFF})},
      {"unknown builtin type", bytes({0x1F, 0x00})},
      {"scalar variant of variant", bytes({0x18, 0x00})},
      {"dimensions on a scalar", bytes({0x46, 1, 0, 0, 0})},
      {"dimensions not matching",
       bytes({0xC6, 0x01, 0, 0, 0, 5, 0, 0, 0, 0x01, 0, 0, 0, 2, 0, 0, 0})},
      {"negative dimension", bytes({0xC6, 0x00, 0, 0, 0, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"unknown node id encoding", bytes({0x11, 0x07, 0x00})},
      {"expanded flags on a plain node id", bytes({0x11, 0x80, 0x00})},
      {"unknown extension object encoding", bytes({0x16, 0x00, 0x00, 0x03})},
      {"truncated guid", bytes({0x0E, 1, 2, 3})},
      {"localized text with unknown bits", bytes({0x15, 0x04})},
  };
  for (const Case& c : cases) {
    BinaryReader r(c.input);
    Variant v;
    EXPECT_FALSE(r.read(v)) << c.name;
    EXPECT_FALSE(r.ok()) << c.name;
  }
}

TEST(UaDecoderBounds, NestingDepthIsBounded) {
  // A variant array holding a variant array holding … 10 000 deep: fails at the depth limit
  // instead of recursing through the stack.
  QByteArray deep;
  for (int i = 0; i < 10000; ++i) deep.append(bytes({0x98, 0x01, 0x00, 0x00, 0x00}));
  deep.append(bytes({0x06, 1, 0, 0, 0}));
  BinaryReader r(deep);
  Variant v;
  EXPECT_FALSE(r.read(v));

  QByteArray diagnostics;
  for (int i = 0; i < 10000; ++i) diagnostics.append('\x40');
  diagnostics.append('\x00');
  BinaryReader d(diagnostics);
  DiagnosticInfo info;
  EXPECT_FALSE(d.read(info));

  // Within the limit the same shapes decode.
  QByteArray shallow;
  for (int i = 0; i < 8; ++i) shallow.append(bytes({0x98, 0x01, 0x00, 0x00, 0x00}));
  shallow.append(bytes({0x06, 1, 0, 0, 0}));
  BinaryReader s(shallow);
  EXPECT_TRUE(s.read(v));
}

TEST(UaDecoderBounds, EveryTruncationOfAResponseFails) {
  PublishResponse publish;
  publish.subscriptionId = 5;
  publish.sequenceNumber = 9;
  publish.availableSequenceNumbers = {9};
  for (std::uint32_t h = 1; h <= 3; ++h) {
    DataValue dv;
    dv.mask = DataValue::HasValue | DataValue::HasStatus | DataValue::HasSourceTimestamp;
    dv.value = h == 2 ? Variant::string("text") : Variant::doubleValue(h);
    dv.sourceTimestamp = currentDateTime();
    publish.dataChanges.push_back({h, dv});
  }
  publish.results = {status::Good};
  const QByteArray whole = encodeResponse(ResponseHeader{}, publish);
  ASSERT_EQ(decodeAnyResponse(whole), status::Good);
  for (qsizetype n = 0; n < whole.size(); ++n)
    EXPECT_NE(decodeAnyResponse(whole.left(n)), status::Good) << n;
}

TEST(UaDecoderBounds, LimitsApplyBelowTheBytesAvailable) {
  DecodeLimits tight;
  tight.maxStringLength = 4;
  tight.maxArrayLength = 2;
  QByteArray text;
  BinaryWriter(text).write(Variant::string("hello"));
  Variant v;
  EXPECT_FALSE(BinaryReader(text, tight).read(v));
  QByteArray list;
  Variant three;
  three.type = BuiltinType::Byte;
  three.isArray = true;
  three.values = {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}};
  BinaryWriter(list).write(three);
  EXPECT_FALSE(BinaryReader(list, tight).read(v));
  EXPECT_TRUE(BinaryReader(list).read(v));
}

TEST(UaDecoderBounds, TheElementBudgetCoversTheWholeMessage) {
  // Arrays each within the per-array limit, together beyond the message's budget: one byte per
  // boolean on the wire would be some hundred in memory.
  auto readWith = [](int arrays) {
    ReadResponse read;
    for (int i = 0; i < arrays; ++i) {
      DataValue dv;
      dv.mask = DataValue::HasValue;
      dv.value.type = BuiltinType::Boolean;
      dv.value.isArray = true;
      dv.value.values.assign(100000, true);
      read.results.push_back(dv);
    }
    return encodeResponse(ResponseHeader{}, read);
  };
  EXPECT_EQ(decodeAnyResponse(readWith(2)), status::Good);
  EXPECT_EQ(decodeAnyResponse(readWith(3)), status::BadDecodingError);

  // The same across the notification bodies nested in one Publish response.
  PublishResponse publish;
  publish.dataChanges.resize(100000);
  const QByteArray one = encodeResponse(ResponseHeader{}, publish);
  EXPECT_EQ(decodeAnyResponse(one), status::Good);
  // Three data change notifications of 100 000 items in one message.
  QByteArray body;
  BinaryWriter w(body);
  w.writeArray(publish.dataChanges, [](BinaryWriter& ww, const MonitoredItemNotification& n) {
    ww.write(n.clientHandle);
    ww.write(n.value);
  });
  w.writeNullArray();
  const ExtensionObject notification{NodeId::numericId(0, typeids::DataChangeNotification),
                                     ExtensionObject::Encoding::Binary, body};
  QByteArray three;
  BinaryWriter t(three);
  t.write(NodeId::numericId(0, typeids::PublishResponse));
  encodeResponseHeader(t, ResponseHeader{});
  t.write(std::uint32_t{1});  // subscription
  t.writeNullArray();         // available sequence numbers
  t.write(false);
  t.write(std::uint32_t{1});
  t.write(DateTime{0});
  t.writeArray(std::vector<ExtensionObject>(3, notification));
  t.writeNullArray();
  t.writeNullArray();
  EXPECT_EQ(decodeAnyResponse(three), status::BadDecodingError);
}

TEST(UaDecoderBounds, ServiceFaultAndWrongTypeAreNotSuccess) {
  ResponseHeader fault;
  fault.serviceResult = status::BadSessionIdInvalid;
  QByteArray body;
  BinaryWriter w(body);
  w.write(NodeId::numericId(0, typeids::ServiceFault));
  encodeResponseHeader(w, fault);
  ResponseHeader header;
  ReadResponse read;
  EXPECT_EQ(decodeResponse(body, header, read), status::BadSessionIdInvalid);

  // A fault that claims Good is still a fault.
  QByteArray goodFault;
  BinaryWriter g(goodFault);
  g.write(NodeId::numericId(0, typeids::ServiceFault));
  encodeResponseHeader(g, ResponseHeader{});
  EXPECT_TRUE(isBad(decodeResponse(goodFault, header, read)));

  // A write response where a read response was expected.
  QByteArray other = encodeResponse(ResponseHeader{}, ReadResponse{});
  other[2] = static_cast<char>(typeids::WriteResponse & 0xFF);  // four-byte node id: 01 00 lo hi
  other[3] = static_cast<char>(typeids::WriteResponse >> 8);
  EXPECT_EQ(decodeResponse(other, header, read), status::BadDecodingError);
}

}  // namespace
}  // namespace opc::ua
