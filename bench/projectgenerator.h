#pragma once
// Writes a project of N components (both twins of the test block) and N links between them.

#include <QString>

namespace bench {

bool writeGeneratedProject(const QString& path, int components);

}  // namespace bench
