#pragma once
/// Registers the UI components (sprites, alignment, buttons, labels, sliders, animation).
void registerUiComponents();
