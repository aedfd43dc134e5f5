#pragma once
// Reading a program's arguments one by one: options with a fixed number of values, refused with
// one line of reason when a value is missing or not a number. The program and stendor-render parse
// their command lines with it, so both answer bad arguments alike.

#include <QString>
#include <QStringList>
#include <initializer_list>

namespace app {

class ArgumentReader {
 public:
  // arguments[0] is the program and is skipped.
  explicit ArgumentReader(const QStringList& arguments) : m_arguments(arguments) {}

  bool atEnd() const { return m_next >= m_arguments.size() || !m_error.isEmpty(); }
  // The next argument (an option or a positional one).
  const QString& take() { return m_arguments[m_next++]; }
  // Everything not yet taken.
  QStringList rest() const { return m_arguments.mid(m_next); }

  // The value after the option just taken; false (and the reason) when there is none.
  bool text(QString& out, const QString& reason) {
    if (m_next >= m_arguments.size()) return fail(reason);
    out = m_arguments[m_next++];
    return true;
  }
  // A whole number from 0.
  bool count(int& out, const QString& reason) {
    QString value;
    bool ok = false;
    if (text(value, reason)) out = value.toInt(&ok);
    return ok && out >= 0 ? true : fail(reason);
  }
  // A fixed number of numbers after the option just taken.
  bool numbers(std::initializer_list<float*> out, const QString& reason) {
    for (float* value : out) {
      QString word;
      bool ok = false;
      if (text(word, reason)) *value = word.toFloat(&ok);
      if (!ok) return fail(reason);
    }
    return true;
  }

  bool fail(const QString& reason) {
    if (m_error.isEmpty()) m_error = reason;
    return false;
  }
  const QString& error() const { return m_error; }

 private:
  const QStringList& m_arguments;
  qsizetype m_next = 1;
  QString m_error;
};

}  // namespace app
