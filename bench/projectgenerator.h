#pragma once
// Generated projects for the benchmarks.

#include <QString>

namespace bench {

bool writeGeneratedProject(const QString& path, int components);

// A project of N bundled basic components on one page, both twins of each: selectors and
// indicators in turn, and N links, each selector feeding its own indicator and the next one.
bool writeBasicProject(const QString& path, int components);

// A project of N empty pages and nothing else, written once into `folder` (pages-N.sdx); its
// path.
QString pagesProject(const QString& folder, int pages);

}  // namespace bench
