/*
 * Keeps the one installed service in a function-local static, created on first use; setService
 * hands ownership of the previous one back to its caller.
 */
#include "platform/ads/AdService.h"

namespace eng::ads {
namespace {
std::unique_ptr<AdService>& installed() {
    static std::unique_ptr<AdService> s;
    return s;
}
} // namespace

std::unique_ptr<AdService> setService(std::unique_ptr<AdService> service) {
    std::unique_ptr<AdService> old = std::move(installed());
    installed() = std::move(service);
    return old;
}

AdService* service() {
    return installed().get();
}

} // namespace eng::ads
