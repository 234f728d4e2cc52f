/*
 * Forwards each voice call through an EM_JS function to Module.webAudio, the page's JavaScript
 * object that does the playing. Builds without Emscripten get none of it. Call available() first:
 * it alone checks that the object exists, and the others would throw without it.
 */
#include "platform/audio/WebAudio.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace eng::webaudio {
namespace {
// clang-format off
EM_JS(int, web_audio_available, (), { return Module.webAudio && Module.webAudio.available() ? 1 : 0; });
// JavaScript receives `file` as a heap address, so UTF8ToString copies the text out; !! turns the
// int flags into booleans.
EM_JS(void, web_audio_play, (int id, const char* file, int loop, float volume, int stream), {
    Module.webAudio.play(id, UTF8ToString(file), !!loop, volume, !!stream);
});
EM_JS(void, web_audio_stop, (int id), { Module.webAudio.stop(id); });
EM_JS(void, web_audio_pause, (int id), { Module.webAudio.pause(id); });
EM_JS(void, web_audio_resume, (int id), { Module.webAudio.resume(id); });
EM_JS(void, web_audio_volume, (int id, float volume), { Module.webAudio.volume(id, volume); });
EM_JS(int, web_audio_ended, (int id), { return Module.webAudio.ended(id) ? 1 : 0; });
// clang-format on
} // namespace

bool available() {
    return web_audio_available() != 0;
}
void play(int id, const std::string& file, bool loop, float volume, bool stream) {
    web_audio_play(id, file.c_str(), loop ? 1 : 0, volume, stream ? 1 : 0);
}
void stop(int id) {
    web_audio_stop(id);
}
void pause(int id) {
    web_audio_pause(id);
}
void resume(int id) {
    web_audio_resume(id);
}
void volume(int id, float v) {
    web_audio_volume(id, v);
}
bool ended(int id) {
    return web_audio_ended(id) != 0;
}

} // namespace eng::webaudio
#endif
