/*
 * Drives one libmodbus TCP context and connects on demand. Both read and write call connect first,
 * so a request after a failure reconnects by itself on the kept context. Results are qualities:
 * zero for success, a positive exception code from the device, a negative value for a local fault.
 * A libmodbus call that returns an error ends in failure(), which decides whether the connection
 * survives: an exception answer keeps it, another error closes it.
 */
#include "devicesession.h"

#include <modbus/modbus.h>

#include <cerrno>

#include "quality.h"

namespace modbus {

namespace {
// libmodbus takes a timeout as seconds plus microseconds, so 1500 ms is passed as 1 and 500000.
// The setter is a parameter because the response and byte timeouts need the same split.
void setTimeout(modbus_t* ctx, int ms, int (*setter)(modbus_t*, uint32_t, uint32_t)) {
  setter(ctx, static_cast<uint32_t>(ms / 1000), static_cast<uint32_t>((ms % 1000) * 1000));
}
}  // namespace

DeviceSession::DeviceSession(Endpoint endpoint, Timeouts timeouts)
    : m_endpoint(std::move(endpoint)), m_timeouts(timeouts) {}

DeviceSession::~DeviceSession() {
  close();
  if (m_ctx) modbus_free(m_ctx);
}

// Keeps m_ctx, so the next connect() reuses the configured context; the flag makes a second call
// harmless.
void DeviceSession::close() {
  if (m_ctx && m_connected) modbus_close(m_ctx);
  m_connected = false;
}

int DeviceSession::connect() {
  if (m_connected) return quality::kGood;
  if (!m_ctx) {
    const QByteArray host = m_endpoint.host.toUtf8();
    const QByteArray port = QByteArray::number(m_endpoint.port);
    m_ctx = modbus_new_tcp_pi(host.constData(), port.constData());
    if (!m_ctx) {
      m_lastError = QString::fromLocal8Bit(modbus_strerror(errno));
      return quality::kNoConnection;
    }
    // Our own recovery: a timed-out request closes the connection, so a late answer can never
    // be taken for the next request's.
    modbus_set_error_recovery(m_ctx, MODBUS_ERROR_RECOVERY_NONE);
    // A context whose unit was refused is freed: if it stayed, the next connect() would skip this
    // block and go on without the unit set.
    if (modbus_set_slave(m_ctx, m_endpoint.unit) != 0) {
      m_lastError = QString::fromLocal8Bit(modbus_strerror(errno));
      modbus_free(m_ctx);
      m_ctx = nullptr;
      return quality::kNoConnection;
    }
  }
  // The response timeout does double duty: it holds the connect limit while modbus_connect runs
  // and gets the real response limit only afterwards.
  setTimeout(m_ctx, m_timeouts.connectMs, modbus_set_response_timeout);
  if (modbus_connect(m_ctx) != 0) {
    // Saved at once, because the calls that follow may overwrite errno.
    const int e = errno;
    m_lastError = QString::fromLocal8Bit(modbus_strerror(e));
    // modbus_connect leaves the socket open on failure in some versions.
    modbus_close(m_ctx);
    return e == ETIMEDOUT || e == EINPROGRESS ? quality::kTimeout : quality::kNoConnection;
  }
  setTimeout(m_ctx, m_timeouts.responseMs, modbus_set_response_timeout);
  setTimeout(m_ctx, m_timeouts.byteMs, modbus_set_byte_timeout);
  m_connected = true;
  return quality::kGood;
}

// Must follow the failed libmodbus call directly, since it reads errno. libmodbus numbers device
// exceptions upwards from MODBUS_ENOBASE, so an illegal data address comes out as 2.
int DeviceSession::failure() {
  const int e = errno;
  m_lastError = QString::fromLocal8Bit(modbus_strerror(e));
  if (e > MODBUS_ENOBASE && e <= EMBXGTAR) return e - MODBUS_ENOBASE;
  // Anything else leaves the stream in an unknown place: start again on a new connection.
  close();
  if (e == ETIMEDOUT) return quality::kTimeout;
  if (e == EMBBADDATA || e == EMBBADEXC || e == EMBUNKEXC || e == EMBMDATA || e == EMBBADSLAVE ||
      e == EMBBADCRC)
    return quality::kBadResponse;
  return quality::kNoConnection;
}

int DeviceSession::read(Table table, int start, int count, std::vector<std::uint16_t>& out) {
  if (int q = connect(); q != quality::kGood) return q;
  out.assign(static_cast<std::size_t>(count), 0);
  int n = -1;
  switch (table) {
    case Table::HoldingRegisters:
      n = modbus_read_registers(m_ctx, start, count, out.data());
      break;
    case Table::InputRegisters:
      n = modbus_read_input_registers(m_ctx, start, count, out.data());
      break;
    case Table::Coils:
    case Table::DiscreteInputs: {
      // libmodbus delivers one byte per bit, which is widened here to one word per bit so that
      // callers handle both kinds of table alike.
      std::vector<std::uint8_t> bits(static_cast<std::size_t>(count), 0);
      n = table == Table::Coils ? modbus_read_bits(m_ctx, start, count, bits.data())
                                : modbus_read_input_bits(m_ctx, start, count, bits.data());
      for (std::size_t i = 0; i < bits.size(); ++i) out[i] = bits[i] ? 1 : 0;
      break;
    }
  }
  if (n < 0) return failure();
  if (n != count) return quality::kBadResponse;
  return quality::kGood;
}

int DeviceSession::write(Table table, int start, std::span<const std::uint16_t> words,
                         bool multiple) {
  // Refused before connect(), so a pointless write opens no connection.
  if (!isWritable(table) || words.empty()) return quality::kBadResponse;
  if (int q = connect(); q != quality::kGood) return q;
  const int count = static_cast<int>(words.size());
  int n = -1;
  if (table == Table::HoldingRegisters) {
    if (count == 1 && !multiple)
      n = modbus_write_register(m_ctx, start, words[0]);
    else
      n = modbus_write_registers(m_ctx, start, count, words.data());
  } else {
    if (count == 1 && !multiple) {
      n = modbus_write_bit(m_ctx, start, words[0] ? 1 : 0);
    } else {
      std::vector<std::uint8_t> bits(words.begin(), words.end());
      for (auto& b : bits) b = b ? 1 : 0;
      n = modbus_write_bits(m_ctx, start, count, bits.data());
    }
  }
  if (n < 0) return failure();
  return quality::kGood;
}

}  // namespace modbus
