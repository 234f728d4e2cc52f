#include "game/OrientationLayout.h"

#include "platform/core/Object.h"

void OrientationLayout::reflect(eng::Reflector& r) {
    r.enumeration("portraitAligment", portraitAligment, MUIComponent::aligmentNames());
    r.field("portraitPadding", portraitPadding);
}

void OrientationLayout::apply(bool landscape, float columnScale) {
    auto* ui = gameObject().getComponent<MUIComponent>();
    if (!ui) return;
    if (!captured_) {
        landscapeAligment_ = ui->aligment;
        landscapePadding_ = ui->aligmentPadding;
        captured_ = true;
    }
    // Set directly: the layout pass that follows does the placing.
    ui->aligment = landscape ? landscapeAligment_ : portraitAligment;
    ui->aligmentPadding = landscape ? landscapePadding_ : portraitPadding;
    if (ui->aligment == MUIComponent::LEFT_CENTER || ui->aligment == MUIComponent::RIGHT_CENTER)
        ui->aligmentPadding.y *= columnScale;
}

// The slots lie along a row (portrait) or a column (landscape) of paddings; the first `offered`
// move together by the distance between the middle of all the slots and the middle of theirs.
void OrientationLayout::centreOffered(const std::vector<eng::GameObject*>& slots, int offered,
                                      bool landscape) {
    std::vector<MUIComponent*> ui;
    for (eng::GameObject* o : slots)
        if (auto* u = o ? o->getComponent<MUIComponent>() : nullptr) ui.push_back(u);
    const int n = static_cast<int>(ui.size());
    if (offered <= 0 || offered >= n) return;
    auto along = [landscape](const MUIComponent* u) {
        return landscape ? u->aligmentPadding.y : u->aligmentPadding.x;
    };
    float all = 0, first = 0;
    for (int i = 0; i < n; ++i) {
        all += along(ui[static_cast<size_t>(i)]) / static_cast<float>(n);
        if (i < offered) first += along(ui[static_cast<size_t>(i)]) / static_cast<float>(offered);
    }
    for (int i = 0; i < offered; ++i) {
        eng::Vec2& p = ui[static_cast<size_t>(i)]->aligmentPadding;
        (landscape ? p.y : p.x) += all - first;
    }
}
