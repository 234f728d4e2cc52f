#pragma once
/// Registers the advertisement's components (the ad script, the house advertisement).
void registerAdsComponents();
