#pragma once
// In the browser the sources play through the browser's own audio graph (src/platform/web/audio.js):
// a voice per source, addressed by a number of the source's own.
#ifdef __EMSCRIPTEN__
#include <string>

namespace eng::webaudio {

/// Whether the page has an audio graph (a browser, not node).
bool available();
/// Plays `file` (a path in the program's file system) on voice `id`, replacing what it played.
/// `stream`: a long file, played by a media element instead of decoded whole.
void play(int id, const std::string& file, bool loop, float volume, bool stream);
void stop(int id);
void pause(int id);
void resume(int id);
void volume(int id, float volume);
/// True once the voice has played to its end (or was never started).
bool ended(int id);

} // namespace eng::webaudio
#endif
