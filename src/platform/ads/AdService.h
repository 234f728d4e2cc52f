#pragma once
// The advertising service that the game is written against: initialise under a game
// identifier, ask whether an advertisement is showing or a placement is ready, show one.
//
// One service is installed at a time; the game installs its own when none is (see ads/), and
// tests install fakes. Without a service installed, service() is null.
#include <memory>
#include <string>

namespace eng {

class AdService {
  public:
    virtual ~AdService() = default;
    /// Starts the service under `gameId`; `testMode` asks for test advertisements only.
    virtual void initialise(const std::string& gameId, bool testMode) = 0;
    virtual bool isInitialized() const = 0;
    /// True while an advertisement covers the game.
    virtual bool isShowing() const = 0;
    /// True when `placement` can be shown now.
    virtual bool isReady(const std::string& placement) const = 0;
    /// Shows `placement`; a placement that is not ready is refused (and logged).
    virtual void show(const std::string& placement) = 0;
};

namespace ads {
/// Installs `service` (null uninstalls) and returns the one installed before.
std::unique_ptr<AdService> setService(std::unique_ptr<AdService> service);
/// The installed service, or null.
AdService* service();
} // namespace ads

} // namespace eng
