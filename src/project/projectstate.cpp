/*
 * Keeps the state in one static object, created on the first call.
 */
#include "project/projectstate.h"

namespace project {

ProjectState& projectState() {
  static ProjectState state;
  return state;
}

}  // namespace project
