#pragma once
// Script names of linked partners: a caption spelt in Latin letters, so scripts can name it.

#include <QString>

namespace component_base {

// Lowered as the Cyrillic 8-bit code page lowers (characters it lacks become '?'), then spelt by
// the letter table: a space is "_" (dropped first), a leading digit gets "m" before it, ъ and ь
// go, й and ы are "i" unless the result is empty or ends in "i" already.
QString scriptIdentifierOf(const QString& caption);

}  // namespace component_base
