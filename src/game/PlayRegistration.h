#pragma once
/// Registers the treatment game's components (game controller, damages, instruments, camera,
/// touch components, carousel, advertisement).
void registerPlayComponents();
