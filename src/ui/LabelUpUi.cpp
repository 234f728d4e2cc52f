#include "ui/LabelUpUi.h"

#include "data/Localization.h"
#include "platform/scene/Renderers.h"

void LabelUpUi::reflect(eng::Reflector& r) {
    MLabel::reflect(r);
    r.field("order", order);
    r.field("layer", layer);
    r.field("VocabuloryTextKey", VocabuloryTextKey);
}

// Replaces the aligning start-up of MUIComponent: the scene's layout pass aligns the label.
void LabelUpUi::Start() {
    if (eng::RenderComponent* r = renderer()) {
        r->sortingOrder = order;
        r->setSortingLayerName("ui");
    }
    if (!VocabuloryTextKey.empty()) setText(data::Localization::getText(VocabuloryTextKey));
}
