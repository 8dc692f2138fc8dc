#pragma once

// The window-manager atoms the framework looks up without creating them. A bare Xvfb server has no window
// manager, so they do not exist, and the framework then sets a property named by atom 0, which the server
// rejects and the X library answers by ending the process. Test programs create them first.
inline constexpr const char* windowManagerAtomNames[] = {"WM_PROTOCOLS",
                                                         "WM_TAKE_FOCUS",
                                                         "WM_DELETE_WINDOW",
                                                         "WM_CHANGE_STATE",
                                                         "WM_STATE",
                                                         "KWM_WIN_DECORATION",
                                                         "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                                                         "_MOTIF_WM_HINTS",
                                                         "_NET_FRAME_EXTENTS",
                                                         "_NET_WM_ALLOWED_ACTIONS",
                                                         "_NET_WM_PING",
                                                         "_NET_WM_USER_TIME",
                                                         "_NET_ACTIVE_WINDOW",
                                                         "_NET_WM_PID",
                                                         "_NET_WM_STATE",
                                                         "_NET_WM_STATE_FULLSCREEN",
                                                         "_NET_WM_STATE_HIDDEN",
                                                         "_NET_WM_WINDOW_TYPE",
                                                         "_NET_WM_WINDOW_TYPE_COMBO",
                                                         "_NET_WM_WINDOW_TYPE_NORMAL",
                                                         "_NET_WORKAREA",
                                                         "_WIN_HINTS"};
