// From scene records to the engine's list, one call a record.
#include "scene_source.h"

int scene_list_add(GradientSourceList* list, const SceneSource* sources, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const SceneSource& s = sources[i];
        if (source_list_add(list, s.kind, s.mode, s.scale, s.exponent, s.x, s.y, s.red, s.green, s.blue,
                            s.radius) != 0) {
            return -1;
        }
    }
    return 0;
}

// Through a list of one, so that what a list stores is worked out by
// source_list_add alone.
int scene_source_record(const SceneSource* source, GradientSource* record) {
    GradientSourceList list;
    source_list_init(&list);
    if (scene_list_add(&list, source, 1) != 0) {
        return -1;
    }
    *record = *list.head;
    record->next = nullptr;
    source_list_clear(&list);
    return 0;
}
