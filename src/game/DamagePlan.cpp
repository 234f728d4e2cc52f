/*
 * Shrinks an injury list greedily: the injuries with the most points take the spots, and each
 * later one is tried against every spot's letters. A merge changes the spot's kind, so the next
 * injury is matched against the grown set of letters.
 */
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
    // An out-of-range kind arrives here as an empty string and so never merges. Sorting makes
    // letter order irrelevant: "a" and "cb" match a template "bca".
    if (a.empty() || b.empty() || a.find_first_of(b) != std::string::npos) return -1;
    const std::string want = sorted(a + b);
    for (size_t k = 0; k < letters.size(); ++k)
        if (letters[k].size() == want.size() && sorted(letters[k]) == want) return static_cast<int>(k);
    return -1;
}

} // namespace

int mergeInto(std::vector<Injury>& plan, size_t room, const std::vector<std::string>& letters) {
    if (plan.size() <= room) return 0;
    auto lettersOf = [&](const Injury& i) -> std::string {
        return i.kind >= 0 && static_cast<size_t>(i.kind) < letters.size()
                   ? letters[static_cast<size_t>(i.kind)]
                   : std::string();
    };
    std::vector<Injury> order = plan;
    std::stable_sort(order.begin(), order.end(),
                     [](const Injury& a, const Injury& b) { return a.points > b.points; });
    std::vector<Injury> spots, left;
    int merges = 0;
    for (const Injury& i : order) {
        if (spots.size() < room) {
            spots.push_back(i);
            continue;
        }
        size_t best = spots.size(), fewest = 0;
        int kind = -1;
        for (size_t s = 0; s < spots.size(); ++s) {
            const std::string on = lettersOf(spots[s]);
            // Only a spot with fewer letters replaces the best so far, so ties go to the earlier
            // spot. With room 0 there are no spots, kind stays -1 and everything lands in left.
            if (best < spots.size() && on.size() >= fewest) continue;
            if (const int k = mergedKind(on, lettersOf(i), letters); k >= 0)
                best = s, fewest = on.size(), kind = k;
        }
        if (kind < 0) {
            left.push_back(i);
            continue;
        }
        spots[best] = {kind, spots[best].points + i.points};
        ++merges;
    }
    spots.insert(spots.end(), left.begin(), left.end());
    plan = std::move(spots);
    return merges;
}

} // namespace damageplan
