#include "game/DamagePlan.h"

#include <algorithm>

namespace damageplan {
namespace {

std::string sorted(std::string s) {
    std::sort(s.begin(), s.end());
    return s;
}

// The template with exactly the letters of a and b, or -1.
int mergedKind(const std::string& a, const std::string& b, const std::vector<std::string>& letters) {
    if (a.empty() || b.empty() || a.find_first_of(b) != std::string::npos) return -1;
    const std::string want = sorted(a + b);
    for (size_t k = 0; k < letters.size(); ++k)
        if (letters[k].size() == want.size() && sorted(letters[k]) == want) return static_cast<int>(k);
    return -1;
}

} // namespace

int mergeInto(std::vector<Injury>& plan, size_t room, const std::vector<std::string>& letters) {
    auto lettersOf = [&](const Injury& i) -> std::string {
        return i.kind >= 0 && static_cast<size_t>(i.kind) < letters.size()
                   ? letters[static_cast<size_t>(i.kind)]
                   : std::string();
    };
    int merges = 0;
    while (plan.size() > room) {
        size_t bi = 0, bj = 0, best = 0;
        int kind = -1;
        for (size_t i = 0; i < plan.size(); ++i)
            for (size_t j = i + 1; j < plan.size(); ++j) {
                const std::string a = lettersOf(plan[i]), b = lettersOf(plan[j]);
                const size_t n = a.size() + b.size();
                if (kind >= 0 && n >= best) continue;
                if (const int k = mergedKind(a, b, letters); k >= 0) bi = i, bj = j, best = n, kind = k;
            }
        if (kind < 0) break;
        plan[bi] = {kind, plan[bi].points + plan[bj].points};
        plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(bj));
        ++merges;
    }
    return merges;
}

} // namespace damageplan
