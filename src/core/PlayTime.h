#pragma once
// The play-time reminder a parent may set: off, or a number of minutes of real time in play,
// after which the game asks the child to rest. The choice is a preference; the time played is
// counted in memory by the running screens (frames only run while the game is in front, and the
// run loop caps a frame's length, so time in the background does not count).
#include <array>

class PlayTime {
  public:
    /// The choices offered, in minutes; 0 is off, the default.
    static constexpr std::array<int, 4> kChoices{0, 15, 30, 45};
    /// The stored choice; anything but one of kChoices (an edited file) reads as off.
    static int limitMinutes();
    /// Stores a choice (one of kChoices; anything else is an error line and changes nothing) and
    /// starts counting afresh.
    void setLimitMinutes(int minutes);

    /// Adds real seconds in play.
    void tick(float realSeconds);
    float played() const { return played_; }
    /// True when a limit is set and it has been reached.
    bool due() const;
    /// The child has rested (a parent said so): counting starts afresh.
    void rested() { played_ = 0; }

  private:
    float played_ = 0;
};
