#pragma once
// The play-time reminder a parent may set: off, or a number of minutes of real time in play,
// after which the game asks the child to rest. The choice is a preference; the time played is
// counted by the running screens (frames only run while the game is in front, and the run loop
// caps a frame's length, so time in the background does not count).
//
// The count is kept in the preferences too, in steps of kStoreStep seconds, so that closing and
// opening the game neither ends a rest nor starts the count afresh: only a parent who passes the
// gate ends a rest. A break of kBreakMinutes or more before the time is up is a rest of its own
// and starts the count afresh.
#include <array>
#include <functional>

class PlayTime {
  public:
    /// The choices offered, in minutes; 0 is off, the default.
    static constexpr std::array<int, 4> kChoices{0, 15, 30, 45};
    static constexpr int kStoreStep = 15;
    static constexpr int kBreakMinutes = 60;
    /// The stored choice; anything but one of kChoices (an edited file) reads as off.
    static int limitMinutes();
    /// Stores a choice (one of kChoices; anything else is an error line and changes nothing) and
    /// starts counting afresh.
    void setLimitMinutes(int minutes);

    /// Adds real seconds in play.
    void tick(float realSeconds);
    float played() const;
    /// True when a limit is set and it has been reached.
    bool due() const;
    /// The child has rested (a parent said so): counting starts afresh.
    void rested();

    /// Minutes of the wall clock (since the epoch); tests set another clock.
    static inline std::function<long long()> clockMinutes;

  private:
    /// Reads the stored count on first use (the preferences open after this object is made).
    void load() const;
    void store(float seconds);
    mutable float played_ = 0;
    mutable bool loaded_ = false;
    int storedSteps_ = -1;
};
