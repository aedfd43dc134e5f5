/*
 * Holds the single UnitLists object, built on first use and shared by callers.
 */
#include "views/unitlists.h"

namespace views {

UnitLists& unitLists() {
  static UnitLists lists;
  return lists;
}

}  // namespace views
