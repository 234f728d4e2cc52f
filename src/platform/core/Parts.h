#pragma once
// Resources that arrive after the start. In the browser the page fetches some data packages
// after the first frame (the music); a resource of such a part is "coming": asking for it is no
// error, and whoever keeps its path asks again when the part has arrived. Elsewhere nothing comes
// later.
#include <functional>
#include <string_view>

namespace eng::parts {

/// True while the resource `path` ("snd/music/menu") belongs to a part still on its way.
bool coming(std::string_view path);
/// Replaces the page's answer to `coming` (the tests; null restores it).
void setComing(std::function<bool(std::string_view)> coming);
/// Calls `f` each time a part has arrived; the id is for `forget`.
int onArrival(std::function<void()> f);
void forget(int id);
/// A part's files are in place (the page calls it through game_part_arrived).
void arrived();

} // namespace eng::parts
