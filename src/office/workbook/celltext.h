#pragma once
// The text of a number cell: integers without a fraction, others with up to 15 significant
// digits (what a double holds reliably).

#include <QString>

namespace office {

QString numberText(double value);

}  // namespace office
