#pragma once
// A named moment on the browser's performance timeline (performance.mark), where
// tools/web/measure-web.py reads where a start goes; nothing outside the browser.
namespace eng {
#ifdef __EMSCRIPTEN__
void webMark(const char* name);
#else
inline void webMark(const char*) {}
#endif
} // namespace eng
