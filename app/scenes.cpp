// The two example scenes: fixed positions for a 640 x 480 picture, whatever
// size the screen reports.
#include "scenes.h"

void build_base_scene(GradientSourceList* list) {
    source_list_init(list);
    // Yellow from the top-left corner, green from the bottom-right corner,
    // blue from the centre.
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 0, 0, 255, 255, 0, 500);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 639, 479, 0, 255, 0, 500);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 320, 240, 0, 0, 255, 500);
    // White over the whole picture at level 40 (x carries the level).
    source_list_add(list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 40, 0, 255, 255, 255, 0);
}

void build_second_scene(GradientSourceList* list) {
    build_base_scene(list);
    source_list_add(list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 1.0f, 320, 240, 255, 255, 255, 200);
}
