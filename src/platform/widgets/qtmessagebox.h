#pragma once
// Real message boxes for the desktop program.

#include "platform/messagebox.h"

namespace platform {

class QtMessageBoxPresenter : public MessageBoxPresenter {
 public:
  int present(const MessageBoxRecord& box) override;
};

}  // namespace platform
