/*
 * Checks that restacking puts the listed windows on top in the wanted order with as few raises as
 * the case needs. Each case builds six sibling windows, counts the stacking events that reach the
 * listed ones, and then reads the result from the parent's child list, which Qt keeps from bottom
 * to top.
 */
#include <gtest/gtest.h>
#include <QEvent>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/widgets/window.h"
#include "views/restack.h"

namespace {

// Counts the stacking changes a widget is told about.
class ZOrderCounter : public QObject {
 public:
  int changes = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::ZOrderChange) ++changes;
    // Returning false lets the event go on to the widget, so counting changes nothing.
    return false;
  }
};

}  // namespace

TEST(Restack, WindowsEndInTheWantedOrderAndOnlyThoseOutOfPlaceAreRaised) {
  struct Case {
    const char* name;
    std::vector<int> wanted;  // child numbers, bottom to top
    bool otherOnTop;          // a child outside the list starts above them all
    // A window can stay only if no unlisted child lies above it. For {1, 3, 5}, child 2 lies above
    // 1, so 1 is raised, and then 3 and 5 must follow: 3 raises. Reversed, 5 stays and the other
    // five go over it.
    int raises;
  };
  const Case cases[] = {
      {"already in order", {0, 1, 2, 3, 4, 5}, false, 0},
      {"last two swapped", {0, 1, 2, 3, 5, 4}, false, 1},
      {"first moves to the top", {1, 2, 3, 4, 5, 0}, false, 1},
      {"reversed", {5, 4, 3, 2, 1, 0}, false, 5},
      {"the top three in order", {3, 4, 5}, false, 0},
      {"a subset below other children", {1, 3, 5}, false, 3},
      {"another child on top", {0, 1, 2, 3, 4, 5}, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    std::vector<platform::Window*> children;
    for (int i = 0; i < 6; ++i) children.push_back(new platform::Window(&parent));
    // Created last, so it starts above the six windows.
    QWidget* other = c.otherOnTop ? new QWidget(&parent) : nullptr;
    ZOrderCounter counter;
    std::vector<platform::HWND> order;
    for (int i : c.wanted) {
      children[static_cast<size_t>(i)]->installEventFilter(&counter);
      order.push_back(children[static_cast<size_t>(i)]->handle());
    }
    views::restackWindows(order);
    EXPECT_EQ(counter.changes, c.raises);
    // The wanted windows are the topmost children, in the wanted order.
    const QObjectList stack = parent.children();
    const qsizetype first = stack.size() - static_cast<qsizetype>(c.wanted.size());
    for (size_t k = 0; k < c.wanted.size(); ++k)
      EXPECT_EQ(stack[first + static_cast<qsizetype>(k)],
                static_cast<QObject*>(children[static_cast<size_t>(c.wanted[k])]));
    if (other) {
      // With seven children and six wanted, first is 1, so the other child must have ended at the
      // bottom.
      EXPECT_LT(stack.indexOf(other), first);
    }
  }
}
