/*
 * Switches a control between its scene alignment and a portrait one by overwriting the alignment
 * and padding of the MUIComponent beside it, ahead of the layout pass.
 */
#include "game/OrientationLayout.h"

#include "platform/core/Object.h"

void OrientationLayout::reflect(eng::Reflector& r) {
    r.enumeration("portraitAligment", portraitAligment, MUIComponent::aligmentNames());
    r.field("portraitPadding", portraitPadding);
    r.field("useMirroredPadding", useMirroredPadding);
    r.field("mirroredPortraitPadding", mirroredPortraitPadding);
}

void OrientationLayout::apply(bool landscape, float columnScale, bool mirrored) {
    auto* ui = gameObject().getComponent<MUIComponent>();
    if (!ui) return;
    // Captured once, before the first overwrite; a later capture would pick up portrait values or
    // a padding already scaled.
    if (!captured_) {
        landscapeAligment_ = ui->aligment;
        landscapePadding_ = ui->aligmentPadding;
        captured_ = true;
    }
    // Set directly: the layout pass that follows does the placing.
    ui->aligment = landscape ? landscapeAligment_ : portraitAligment;
    ui->aligmentPadding = landscape                        ? landscapePadding_
                          : mirrored && useMirroredPadding ? mirroredPortraitPadding
                                                           : portraitPadding;
    // The padding was just reset from a stored value, so repeated calls don't compound: y = 2 at
    // scale 0.5 gives 1 each time.
    if (ui->aligment == MUIComponent::LEFT_CENTER || ui->aligment == MUIComponent::RIGHT_CENTER)
        ui->aligmentPadding.y *= columnScale;
}
