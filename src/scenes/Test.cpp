/*
 * Leaves the scene's start-up hook and per-frame handler empty.
 */
#include "scenes/Test.h"

void Test::InitGui() {}

void Test::Update() {}
