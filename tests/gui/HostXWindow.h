#pragma once

// Windows of a host's own on the X display, as a DAW makes one to embed a plug-in's view in: made, shown, hidden
// and destroyed through a connection of the host's (the test's own, through the library the framework loads; no
// X header here, they define names the framework uses). A DAW that "closes" a plug-in's window often only hides
// its own. X11 only. Message thread only.
namespace HostXWindow
{
bool isAvailable();
// The host's connection (a Display*).
void* display();

// A window of the given size at the top left of the screen, shown. 0 when there is no connection.
unsigned long make(int width, int height);
void show(unsigned long window);
void hide(unsigned long window);
void destroy(unsigned long window);
} // namespace HostXWindow
