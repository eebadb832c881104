// From scene records to the engine's list, one call a record.
#include "scene_source.h"

int scene_list_add(GradientSourceList* list, const SceneSource* sources, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const SceneSource& s = sources[i];
        // Stops at the first record that source_list_add refuses, so the list keeps only the
        // records before it and the caller still clears it.
        if (source_list_add(list, s.kind, s.mode, s.scale, s.exponent, s.x, s.y, s.red, s.green, s.blue,
                            s.radius) != 0) {
            return -1;
        }
    }
    return 0;
}

int scene_source_record(const SceneSource* source, GradientSource* record) {
    const SceneSource& s = *source;
    // The ten fields in declaration order, with next null, as source_list_add would receive them.
    const GradientSource given{s.kind, s.mode, s.scale, s.exponent, s.x, s.y,
                               s.red, s.green, s.blue, s.radius, nullptr};
    return gradient_source_stored(&given, record);
}
