#pragma once
// A level's injuries as the schedule asks for them, fitted to the room the children's bodies
// have. Injuries large enough for a child's eye and finger cannot lie as close as the schedule's
// counts would need, so where the bodies have too few spots the points go into the later stages
// of fewer injuries: two injuries whose instruments differ become one staged injury healed by
// both, in the order its template gives.
#include <cstddef>
#include <string>
#include <vector>

namespace damageplan {

struct Injury {
    int kind;   // template index
    int points; // heal points: one per stage
};

/// Merges injuries of `plan` until at most `room` are left or no two can merge, and returns how
/// many merges it made. Two merge when their letters (`letters[kind]`: a single injury's
/// instrument letter, a staged one's name) share none and a template has exactly the letters of
/// both; the pair with the fewest letters merges first, the earliest among equals.
int mergeInto(std::vector<Injury>& plan, size_t room, const std::vector<std::string>& letters);

} // namespace damageplan
