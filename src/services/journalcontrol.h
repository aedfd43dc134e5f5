#pragma once
// The journal: method 1 (level, code, text) appends one line to config/journal.log (and echoes it
// to stderr in headless runs) through platform::JournalFile, which keeps the file open, lets every
// line reach it as it is written, so a crash loses nothing, and rotates it at its size limit. A
// run of identical entries is written kWrittenRepeats times; the rest are only counted, and one
// line gives their number when a different entry comes or at close.
// Called on the user-interface thread only.

#include <optional>

#include "automation/widgets/controlbase.h"
#include "platform/journalfile.h"

namespace services {

class JournalControl : public automation::ControlBase {
 public:
  static constexpr int kWrittenRepeats = 100;

  JournalControl(const platform::Guid& clsid, const automation::ControlCreateParams& params);
  ~JournalControl() override;

 private:
  struct Entry {
    int level = 0;
    unsigned code = 0;
    QString text;
    bool operator==(const Entry&) const = default;
  };

  void onClose() override;
  void write(const Entry& entry);
  void writeLine(const Entry& entry);
  void reportUnwrittenRepeats();

  platform::JournalFile m_log;
  std::optional<Entry> m_last;
  int m_lastCount = 0;  // how often m_last came in a row
};

}  // namespace services
