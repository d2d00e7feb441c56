// Presents a rectangle (window pixels, from the bottom left) of the current
// GLX context's back buffer and leaves the back buffer as it is; 0 when the
// context is not GLX's or the display lacks GLX_MESA_copy_sub_buffer.
#pragma once

char EngGLXPresentRect(int x, int y, int width, int height);
