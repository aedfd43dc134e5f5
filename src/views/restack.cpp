#include "views/restack.h"

#include <QHash>
#include <QWidget>
#include <unordered_map>

#include "platform/widgets/windowops.h"

namespace views {

namespace {

// The longest start of `wanted` that already lies above every other widget child, in order, stays
// where it is; the rest is raised in order, which gives the same stack as raising every one.
void restackChildren(QWidget* parent, const std::vector<QWidget*>& wanted) {
  QHash<const QObject*, int> position;
  position.reserve(static_cast<qsizetype>(wanted.size()));
  for (QWidget* w : wanted) position.insert(w, -1);
  const QObjectList& children = parent->children();  // bottom to top
  int topmostOther = -1;
  for (int i = 0; i < children.size(); ++i) {
    auto found = position.find(children[i]);
    if (found != position.end())
      *found = i;
    else if (children[i]->isWidgetType())
      topmostOther = i;
  }
  size_t inPlace = 0;
  for (int below = topmostOther; inPlace < wanted.size(); ++inPlace) {
    const int at = position.value(wanted[inPlace]);
    if (at <= below) break;
    below = at;
  }
  for (size_t i = inPlace; i < wanted.size(); ++i) wanted[i]->raise();
}

}  // namespace

void restackWindows(const std::vector<platform::HWND>& bottomToTop) {
  std::vector<QWidget*> parents;
  std::unordered_map<QWidget*, std::vector<QWidget*>> byParent;
  for (platform::HWND handle : bottomToTop) {
    QWidget* w = platform::widgetFromHandle(handle);
    if (!w) continue;
    QWidget* parent = w->parentWidget();
    if (!parent) {
      w->raise();
      continue;
    }
    auto [entry, added] = byParent.try_emplace(parent);
    if (added) parents.push_back(parent);
    entry->second.push_back(w);
  }
  for (QWidget* parent : parents) restackChildren(parent, byParent[parent]);
}

}  // namespace views
