// How WebKit draws the program's pages: composited with OpenGL where a GPU
// renders it, painted directly where only a software rasteriser would. Decided
// once per process, before the first web context exists.
#pragma once

namespace vantor {

// Decides, on the first call, whether pages are composited, and tells WebKit
// before it looks at OpenGL: WebKit probes OpenGL as its first web context is
// made (a GL context through GTK, an EGL display), which on a machine without
// a GPU loads and starts Mesa's software rasteriser, the largest piece of work
// of the whole start. Call it before the first WebKit object is made; later
// calls give the same answer.
bool use_compositing();

}  // namespace vantor
