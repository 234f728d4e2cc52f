#include "ui/MSortingLayer.h"

#include "platform/scene/Renderers.h"

void MSortingLayer::reflect(eng::Reflector& r) {
    r.field("layerID", layerID);
    r.field("orderInLayer", orderInLayer);
}

// Applied once from the first frame on; later changes by other code stay until reSort().
void MSortingLayer::Update() {
    if (once) return;
    if (auto* r = gameObject().getComponent<eng::RenderComponent>()) {
        r->setSortingLayerID(layerID);
        r->sortingOrder = orderInLayer;
        layerNameByID = r->sortingLayerName();
    }
    once = true;
}
