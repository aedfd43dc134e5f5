#include "basiccomponents.h"

namespace basic {

component_base::ComponentModuleState& moduleState() {
  static component_base::ComponentModuleState state;
  return state;
}

BasicComponent::BasicComponent(const platform::Guid& clsid,
                               const automation::ControlCreateParams& params)
    : CQovBasicOle(clsid, params, moduleState()) {}

void BasicComponent::showEvent(QShowEvent* event) {
  CQovBasicOle::showEvent(event);
  makeFaceIfSeen();
}

void BasicComponent::makeFaceIfSeen() {
  if (isOperatorView() && !m_innerControl && isVisible()) buildFace();
}

int BasicComponent::createWithContact(const QString& name, const QString& contactName,
                                      const QString& hint, int side, int type, int valueKind,
                                      int faceWidth, int faceHeight) {
  if (CreateComponent(name) != 0) return -1;
  AddContact(1, contactName, hint, side == 1 ? 0.f : 1.f, 0.5f, side, type, valueKind, false,
             false);
  SetContactSides(side == 1, side == 2, false, false);
  SetDefaultSizes(62, 52, faceWidth, faceHeight, true);
  SetDefaultCaption(name);
  setModified(false);
  // A twin created on a shown page was shown before it was complete: its show event came too
  // early to make the face.
  makeFaceIfSeen();
  return 0;
}

}  // namespace basic
