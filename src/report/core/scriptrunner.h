#pragma once
// How a report runs its generated scripts: each is installed as the whole code of the report's
// script holder and one of its functions is run with an empty parameter. Errors are the
// holder's to show; a run while another is in progress does nothing.

#include <QString>

namespace report {

class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  virtual void run(const QString& code, const QString& function) = 0;
};

}  // namespace report
