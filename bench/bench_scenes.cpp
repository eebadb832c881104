#include "bench_scenes.h"

#include "scenes.h"

void build_heavy_scene(GradientSourceList* list) {
    source_list_init(list);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 100, 80, 200, 40, 10, 300);
    source_list_add(list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 2.0f, 500, 400, 30, 60, 90, 250);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, -0.5f, 1.0f, 320, 240, 40, 40, 40, 400);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 0.5f, 600, 50, 10, 120, 200, 350);
    source_list_add(list, SOURCE_POINT, BLEND_ADD, 1.0f, 3.0f, 50, 450, 150, 150, 0, 180);
    source_list_add(list, SOURCE_POINT, BLEND_SUBTRACT, 1.0f, 1.0f, 250, 300, 0, 50, 100, 150);
    source_list_add(list, SOURCE_HORIZONTAL, BLEND_ADD, 1.0f, 1.0f, 0, 100, 60, 0, 80, 120);
    source_list_add(list, SOURCE_HORIZONTAL, BLEND_SUBTRACT, 2.0f, 1.2f, 0, 380, 20, 20, 0, 90);
    source_list_add(list, SOURCE_VERTICAL, BLEND_ADD, 1.0f, 2.0f, 160, 0, 0, 90, 40, 140);
    source_list_add(list, SOURCE_VERTICAL, BLEND_ADD, 0.5f, 0.8f, 480, 0, 90, 30, 0, 200);
    source_list_add(list, SOURCE_CONSTANT, BLEND_ADD, 1.0f, 1.0f, 25, 0, 80, 80, 80, 0);
    source_list_add(list, SOURCE_CONSTANT, BLEND_SUBTRACT, 1.0f, 3.0f, 10, 0, 10, 0, 30, 0);
}

bool build_named_scene(const std::string& name, GradientSourceList* list) {
    if (name == "first") {
        build_base_scene(list);
    } else if (name == "second") {
        build_second_scene(list);
    } else if (name == "heavy") {
        build_heavy_scene(list);
    } else {
        return false;
    }
    return true;
}
