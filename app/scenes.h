// The two example scenes of the demo.
#ifndef APP_SCENES_H
#define APP_SCENES_H

#include "gradient.h"

// Empties nothing: list must hold no records. Makes it the first example:
// yellow, green and blue points from two corners and the centre over a white
// base at level 40.
void build_base_scene(GradientSourceList* list);

// The first example and then white taken away around the centre.
void build_second_scene(GradientSourceList* list);

#endif
