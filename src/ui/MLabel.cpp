/*
 * Each call looks up the text mesh on the same object afresh and reads or writes it directly, so
 * no copy of the text, size or colour is kept here. Without a mesh the lookup logs an error,
 * getters return an empty or zero default and setters do nothing.
 */
#include "ui/MLabel.h"

#include "platform/core/Log.h"
#include "platform/scene/Renderers.h"

MLabel::MLabel() {
    aligment = NONE;
}

eng::TextMesh* MLabel::textMesh() const {
    eng::TextMesh* t = gameObject().getComponent<eng::TextMesh>();
    if (!t) eng::log::error("MLabel " + name() + ": no text mesh");
    return t;
}

std::string MLabel::text() const {
    eng::TextMesh* t = textMesh();
    return t ? t->text : std::string();
}
void MLabel::setText(const std::string& s) {
    if (eng::TextMesh* t = textMesh()) t->text = s;
}
float MLabel::textSize() const {
    eng::TextMesh* t = textMesh();
    return t ? t->characterSize : 0.f;
}
void MLabel::setTextSize(float s) {
    if (eng::TextMesh* t = textMesh()) t->characterSize = s;
}
eng::Color MLabel::textColor() const {
    eng::TextMesh* t = textMesh();
    return t ? t->color : eng::Color{};
}
void MLabel::setTextColor(eng::Color c) {
    if (eng::TextMesh* t = textMesh()) t->color = c;
}
