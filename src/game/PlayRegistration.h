#pragma once
/// Registers the treatment game's components (game controller, damages, instruments, camera,
/// orientation layout).
void registerPlayComponents();
