// Fuzz target for the GUID renewal of paste and merge: any bytes as the clipboard file are pasted
// onto a page, and as another project merged into the open one, without a crash.

#include <QDir>
#include <QPoint>
#include <cstdint>

#include "fuzzhost.h"
#include "project/clipboard.h"
#include "project/merge.h"
#include "project/pagerecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzzsupport::FuzzHost& h = fuzzsupport::fuzzHost();
  const QString folder = h.frame->workingFolder();
  // Paste and merge write their files into the working folder, which setup would have made.
  static const bool made = QDir().mkpath(folder);
  if (!made || !h.frame->executeNewPage() || project::pageTable().empty()) return 0;
  if (h.write(folder + QLatin1String(project::kClipboardFileName), data, size)) {
    // Both interfaces, with and without a paste point, chosen by the input's size.
    project::PasteTarget target{project::pageTable().front().frame, size % 2 == 1, std::nullopt};
    if (size % 3 == 0) target.at = QPoint(-7, 40);
    project::PasteClipboardFile(*h.frame, folder, target);
  }
  const QString other = h.file("other.sdx");
  if (h.write(other, data, size)) project::MergeProjectFile(*h.frame, other, folder);
  h.reset();
  return 0;
}
