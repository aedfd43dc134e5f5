// The "RPC пинг" dialog: whether a computer's OPC discovery service answers, with the result's
// code and text. The check runs on the browser's worker under the wait cursor.
#pragma once

#include <QDialog>

#include "opc/ua/discoveryping.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace opc::browser {

class BrowserWorker;

class RpcPingDialog : public QDialog {
 public:
  enum class State { Unknown, Available, Unavailable };
  static constexpr int kDefaultTimeoutMs = 500;

  RpcPingDialog(BrowserWorker& worker, QWidget* parent = nullptr);
  ~RpcPingDialog() override;

  // "Проверить": reads the fields and starts the check; the fields show its result when it ends.
  void check();
  bool checking() const { return m_checking; }
  State state() const { return m_state; }
  const ua::PingResult& lastResult() const { return m_result; }

  QLineEdit& computerField() const { return *m_computer; }
  QLineEdit& timeoutField() const { return *m_timeout; }
  QLabel& statusLabel() const { return *m_status; }
  QLabel& statusIcon() const { return *m_icon; }
  QPlainTextEdit& details() const { return *m_details; }
  QPushButton& checkButton() const { return *m_check; }

 private:
  void showResult(const ua::PingResult& result);
  void setChecking(bool on);

  BrowserWorker& m_worker;
  QLineEdit* m_computer;
  QLineEdit* m_timeout;
  QLabel* m_icon;
  QLabel* m_status;
  QPlainTextEdit* m_details;
  QPushButton* m_check;
  bool m_checking = false;
  State m_state = State::Unknown;
  ua::PingResult m_result;
};

}  // namespace opc::browser
