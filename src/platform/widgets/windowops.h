#pragma once
// Window operations by handle, for targets that are widgets. All of them do nothing (and return
// false, 0 or null) for a handle that is not a live widget window. User-interface thread only.

#include <QRect>

#include "platform/wintypes.h"

class QWidget;

namespace platform {

QWidget* widgetFromHandle(HWND handle);
// The handle of the nearest widget (itself or an ancestor) that owns one; 0 when none does.
HWND handleOfWidget(const QWidget* widget);

HWND getParent(HWND handle);
bool isChild(HWND parent, HWND handle);  // any depth, as the system tests it
int getDlgCtrlID(HWND handle);
bool showWindow(HWND handle, bool show);
bool isWindowVisible(HWND handle);
bool enableWindow(HWND handle, bool enable);
bool isWindowEnabled(HWND handle);
bool moveWindow(HWND handle, int x, int y, int width, int height, bool repaint = true);
QRect windowRect(HWND handle);  // in the parent's coordinates
bool bringWindowToTop(HWND handle);

}  // namespace platform
