/*
 * Builds a new layer with the fields of its kind's block at their start values. The visitor takes
 * one row of blockFields for each field visited, so rows and visit must keep the same order.
 */
#include "engine/layer_fields.h"

#include <cstring>

namespace kvl {

namespace {

// Sets every field to its start value.
struct Starter {
    const FieldMeaning* meaning;

    bool field(const char*, std::uint8_t& byte) { return set(byte), true; }
    bool word(const char*, std::uint16_t& word) { return set(word), true; }
    bool weights(const char*, std::int8_t (&kernel)[9]) {
        for (std::int8_t& weight : kernel) weight = static_cast<std::int8_t>(meaning->start);
        // One row covers all nine weights, so the step comes after the loop.
        ++meaning;
        return true;
    }
    template <typename T>
    void set(T& value) {
        value = static_cast<T>(meaning->start);
        ++meaning;
    }
};

}  // namespace

Layer newLayer(LayerKind kind) {
    Layer layer;
    layer.kind = kind;
    Starter starter{blockFields(kind).data()};
    visitBlockFields(layer, starter);
    if (kind == LayerKind::Text) {
        std::memcpy(layer.text.textString, NewTextString, sizeof NewTextString);
        // The length is cast to one byte: a 256-byte text would be stored as length 0.
        layer.text.textLength = static_cast<std::uint8_t>(sizeof NewTextString);
    }
    return layer;
}

}  // namespace kvl
