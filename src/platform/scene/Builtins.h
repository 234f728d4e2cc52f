#pragma once
namespace eng {
/// Registers the engine's own components (camera, renderers, colliders, audio source,
/// overlay) for scene files and copies.
void registerBuiltinComponents();
} // namespace eng
