#pragma once
// A level's injuries as the schedule asks for them, fitted to the room the children's bodies
// have. Injuries large enough for a child's eye and finger cannot lie as close as the schedule's
// counts would need, so where the bodies have too few spots the points go into the later stages
// of the injuries on them: injuries whose instruments differ become one staged injury healed by
// each, in the order its template gives.
#include <cstddef>
#include <string>
#include <vector>

namespace damageplan {

struct Injury {
    int kind;   // template index
    int points; // heal points: one per stage
};

/// Fits `plan` into `room` spots and returns how many merges it made: the injuries with the
/// most stages take a spot each, and every other injury becomes further stages of the one on a
/// spot that takes it with the fewest stages so far (so that spots grow to two stages, then to
/// three), where the letters (`letters[kind]`: a single injury's instrument letter, a staged
/// one's name) share none and a template has exactly the letters of both. What no spot takes
/// follows the `room` injuries, left for the caller to leave out.
int mergeInto(std::vector<Injury>& plan, size_t room, const std::vector<std::string>& letters);

} // namespace damageplan
