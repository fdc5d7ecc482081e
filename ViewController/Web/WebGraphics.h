#pragma once

// The drawing context that the log-in pages' engine shares with the window, made when
// the first page needs it rather than at start-up.
//
// Merely linking the web engine makes the application create that context while it
// starts, which loads the system's OpenGL driver and its threads (a software
// renderer: a JIT compiler and two pools of one thread per core). The screens
// before a social log-in page draw without OpenGL, so until then the context only
// costs memory and threads. The engine skips its own context when one is already
// named the shared one; an empty context is named before the application starts and
// filled in by `makeWebGraphics`.
//
// Main thread only.

// Before the application object; once.
void deferWebGraphics();

// Before the first page or profile of the engine; later calls do nothing. The pages
// draw in software where the context cannot be made (no OpenGL).
void makeWebGraphics();
