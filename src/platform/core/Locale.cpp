/*
 * Copies SDL's locale list, which ends at an entry with a null language, into owned strings so
 * that the SDL allocation can be freed before returning.
 */
#include "platform/core/Locale.h"

#include <SDL.h>

namespace eng {

std::vector<std::string> preferredLocales() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    for (const SDL_Locale* l = locales; l->language; ++l) {
        std::string s = l->language;
        if (l->country && *l->country) s += std::string("_") + l->country;
        out.push_back(std::move(s));
    }
    SDL_free(locales);
    return out;
}

} // namespace eng
